// The pictures of the batch screen, read back: the SVG's text elements are
// the screen's rows with each character at its cell, the PNG's pixels have
// the cells' colours, box lines and blocks join from cell to cell, and the
// monochrome look uses its own palette only.
#include "host/screen_picture.h"

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/batch_host.h"
#include "host/screen_text.h"
#include "temp_dir.h"

namespace planx {
namespace {

using Screen = std::array<Cell, kVisibleCells>;

void Put(Screen* screen, int row, int column, uint8_t ch, uint8_t attr) {
  (*screen)[row * kScreenColumns + column] = Cell{ch, attr};
}

// Every character of the code page in the first rows, each in an attribute
// of its own, and below them the cells whose pixels the tests look at.
Screen FixtureScreen() {
  Screen screen{};
  for (int i = 0; i < 256; ++i) Put(&screen, i / kScreenColumns, i % kScreenColumns, i, 255 - i);
  Put(&screen, 10, 0, 0xC4, 0x1E);  // single line across, yellow on blue
  Put(&screen, 10, 1, 0xBA, 0x4F);  // double line down, white on red
  Put(&screen, 10, 2, 0xDB, 0x02);  // full block, green
  Put(&screen, 10, 3, 0xDC, 0x3C);  // lower half block, light red on cyan
  Put(&screen, 10, 4, 0xB1, 0x70);  // medium shade, black on grey
  Put(&screen, 10, 5, 'A', 0x9F);   // blinking: the background is blue
  Put(&screen, 10, 6, ' ', 0x60);   // a brown blank
  Put(&screen, 10, 7, 'M', 0x0E);   // a glyph from the font, yellow
  for (int column = 10; column < 15; ++column) Put(&screen, 12, column, 0xCD, 0x0B);
  for (int row = 12; row < 15; ++row) Put(&screen, row, 20, 0xBA, 0x0D);
  Put(&screen, 16, 30, 0xC9, 0x0A);  // a double corner, with a line right and one down
  Put(&screen, 16, 31, 0xCD, 0x0A);
  Put(&screen, 17, 30, 0xBA, 0x0A);
  Put(&screen, 20, 0, 0xDB, 0x07);  // mono: grey
  Put(&screen, 20, 1, 0xDB, 0x0F);  // mono: white
  Put(&screen, 20, 2, 'X', 0x70);   // mono: reversed
  Put(&screen, 20, 3, 'u', 0x01);   // mono: underlined
  return screen;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  char buffer[65536];
  ssize_t n;
  while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
  if (fd >= 0) close(fd);
  return bytes;
}

// The picture of `screen` in `form`, as the batch host writes it to a file.
std::string Picture(const Screen& screen, BatchOutput form, bool mono, const TempDir& dir,
                    std::string* text = nullptr) {
  BatchHost host(SystemHostOptions{}, "", mono);
  host.Show(screen.data(), CursorState{});
  if (text != nullptr) *text = host.Output(BatchOutput::kText, "");
  const std::string path = dir / "picture";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string problem;
  EXPECT_TRUE(host.WritePicture(form, fd, &problem)) << problem;
  close(fd);
  return path;
}

// The contents of every element `name` (from its start tag to its end tag).
std::vector<std::string> Elements(const std::string& svg, const std::string& name) {
  std::vector<std::string> found;
  const std::string open = "<" + name, close = "</" + name + ">";
  for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const size_t end = svg.find(close, at);
    if (end == std::string::npos) break;
    found.push_back(svg.substr(at, end - at));
  }
  return found;
}

// The character data of an element: its tags dropped, its entities read.
std::string CharacterData(const std::string& element) {
  std::string data;
  bool in_tag = false;
  for (size_t i = 0; i < element.size(); ++i) {
    const char c = element[i];
    if (in_tag) {
      in_tag = c != '>';
    } else if (c == '<') {
      in_tag = true;
    } else if (c == '&') {
      const size_t semicolon = element.find(';', i);
      const std::string entity = element.substr(i, semicolon - i + 1);
      data += entity == "&amp;" ? "&" : entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : "?";
      i = semicolon;
    } else {
      data += c;
    }
  }
  return data;
}

// Every value of the attribute `name` in `svg`.
std::vector<std::string> AttributeValues(const std::string& svg, const std::string& name) {
  std::vector<std::string> values;
  const std::string key = " " + name + "=\"";
  for (size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1)) {
    const size_t start = at + key.size();
    values.push_back(svg.substr(start, svg.find('"', start) - start));
  }
  return values;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ScreenPictureTest, SvgTextIsTheScreenRowsWithEveryCharacterInItsCell) {
  TempDir dir;
  std::string text;
  const std::string svg = ReadAll(Picture(FixtureScreen(), BatchOutput::kSvg, false, dir, &text));
  const std::vector<std::string> rows = Lines(text);
  const std::vector<std::string> elements = Elements(svg, "text");
  ASSERT_EQ(rows.size(), 25u);
  ASSERT_EQ(elements.size(), 25u);
  std::string positions;
  for (int c = 0; c < kScreenColumns; ++c) positions += (c > 0 ? " " : "") + std::to_string(c * 10);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(CharacterData(elements[row]), rows[row]) << "row " << row;
    // A viewer collapses runs of blanks, and moves the characters after
    // them out of their cells, unless the text element itself keeps them.
    const std::string start_tag = elements[row].substr(0, elements[row].find('>'));
    EXPECT_NE(start_tag.find("xml:space=\"preserve\""), std::string::npos) << start_tag;
    EXPECT_NE(start_tag.find("white-space:pre"), std::string::npos) << start_tag;
    std::string xs;
    for (const std::string& x : AttributeValues(elements[row], "x"))
      xs += (xs.empty() ? "" : " ") + x;
    EXPECT_EQ(xs, positions) << "row " << row;
  }
  EXPECT_EQ(svg.find("<path"), std::string::npos);
  EXPECT_NE(svg.find("font-family=\"DejaVu Sans Mono"), std::string::npos);
}

// The colours of an image read back from a PNG file.
class Png {
 public:
  explicit Png(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str())) {
    cairo_surface_flush(surface_);
  }
  ~Png() { cairo_surface_destroy(surface_); }
  bool good() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  // The pixel as 0xRRGGBB.
  uint32_t At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // A pixel of the cell at `row`, `column`, `x` and `y` within it.
  uint32_t Cell(int row, int column, int x, int y) const {
    return At(column * 10 + x, row * 20 + y);
  }

 private:
  cairo_surface_t* surface_;
};

TEST(ScreenPictureTest, PngCellsHaveTheirColours) {
  TempDir dir;
  const Png png(Picture(FixtureScreen(), BatchOutput::kPng, false, dir));
  ASSERT_TRUE(png.good());
  EXPECT_EQ(png.width(), 800);
  EXPECT_EQ(png.height(), 500);
  const struct {
    int row, column, x, y;
    uint32_t colour;
    const char* what;
  } cases[] = {
      {10, 0, 0, 10, 0xFFFF55, "single line at the left edge"},
      {10, 0, 9, 10, 0xFFFF55, "single line at the right edge"},
      {10, 0, 5, 2, 0x0000AA, "above the single line"},
      {10, 1, 3, 0, 0xFFFFFF, "left line of the double line at the top"},
      {10, 1, 7, 19, 0xFFFFFF, "right line of the double line at the bottom"},
      {10, 1, 5, 10, 0xAA0000, "between the double lines"},
      {10, 2, 0, 0, 0x00AA00, "full block, corner"},
      {10, 2, 9, 19, 0x00AA00, "full block, other corner"},
      {10, 3, 5, 2, 0x00AAAA, "lower half block, top"},
      {10, 3, 5, 17, 0xFF5555, "lower half block, bottom"},
      {10, 4, 5, 10, 0x555555, "medium shade: half black on grey"},
      {10, 5, 0, 0, 0x0000AA, "blinking cell's background"},
      {10, 6, 5, 10, 0xAA5500, "brown blank"},
      {16, 30, 3, 8, 0x55FF55, "outer line of the corner"},
      {16, 30, 7, 12, 0x55FF55, "inner corner"},
      {16, 30, 5, 10, 0x000000, "inside the corner"},
      {16, 30, 1, 12, 0x000000, "outside the corner"},
  };
  for (const auto& c : cases) {
    const uint32_t pixel = png.Cell(c.row, c.column, c.x, c.y);
    EXPECT_NEAR(pixel >> 16, c.colour >> 16, 2) << c.what << std::hex << " " << pixel;
    EXPECT_NEAR((pixel >> 8) & 0xFF, (c.colour >> 8) & 0xFF, 2)
        << c.what << std::hex << " " << pixel;
    EXPECT_NEAR(pixel & 0xFF, c.colour & 0xFF, 2) << c.what << std::hex << " " << pixel;
  }
  // The glyph of M is drawn in yellow on black.
  int yellow = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) yellow += png.Cell(10, 7, x, y) == 0xFFFF55;
  EXPECT_GT(yellow, 5);
}

TEST(ScreenPictureTest, PngLinesJoinFromCellToCell) {
  TempDir dir;
  const Png png(Picture(FixtureScreen(), BatchOutput::kPng, false, dir));
  ASSERT_TRUE(png.good());
  // Both lines of the row of double lines, unbroken across five cells.
  for (int x = 100; x < 150; ++x) {
    EXPECT_EQ(png.At(x, 12 * 20 + 8), 0x55FFFFu) << x;
    EXPECT_EQ(png.At(x, 12 * 20 + 12), 0x55FFFFu) << x;
  }
  // Both lines of the column of double lines, unbroken down three rows.
  for (int y = 12 * 20; y < 15 * 20; ++y) {
    EXPECT_EQ(png.At(20 * 10 + 3, y), 0xFF55FFu) << y;
    EXPECT_EQ(png.At(20 * 10 + 7, y), 0xFF55FFu) << y;
  }
  // The corner's outer lines run on into the line right of it and the
  // one below it.
  for (int x = 30 * 10 + 3; x < 32 * 10; ++x) EXPECT_EQ(png.At(x, 16 * 20 + 8), 0x55FF55u) << x;
  for (int y = 16 * 20 + 8; y < 18 * 20; ++y) EXPECT_EQ(png.At(30 * 10 + 3, y), 0x55FF55u) << y;
}

TEST(ScreenPictureTest, MonoUsesTheMonochromePaletteOnly) {
  TempDir dir;
  const Png png(Picture(FixtureScreen(), BatchOutput::kPng, true, dir));
  ASSERT_TRUE(png.good());
  std::set<uint32_t> colours;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      const uint32_t p = png.At(x, y);
      colours.insert(p);
      ASSERT_TRUE((p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF))
          << std::hex << p << " at " << std::dec << x << "," << y;
    }
  EXPECT_EQ(png.Cell(20, 0, 5, 10), 0xAAAAAAu);
  EXPECT_EQ(png.Cell(20, 1, 5, 10), 0xFFFFFFu);
  EXPECT_EQ(png.Cell(20, 2, 0, 0), 0xAAAAAAu);   // reversed: the background is grey
  EXPECT_EQ(png.Cell(20, 3, 5, 18), 0xAAAAAAu);  // the underline
  EXPECT_EQ(png.Cell(10, 0, 0, 10), 0xFFFFFFu);  // yellow is intense: white
  EXPECT_EQ(png.Cell(10, 0, 5, 2), 0x000000u);   // a blue background is black

  const std::string svg = ReadAll(Picture(FixtureScreen(), BatchOutput::kSvg, true, dir));
  const std::set<std::string> palette = {"#000000", "#AAAAAA", "#FFFFFF"};
  for (const std::string& fill : AttributeValues(svg, "fill"))
    EXPECT_TRUE(palette.count(fill)) << fill;
  const std::string colour_svg = ReadAll(Picture(FixtureScreen(), BatchOutput::kSvg, false, dir));
  EXPECT_NE(colour_svg.find("fill=\"#0000AA\""), std::string::npos);
}

TEST(ScreenPictureTest, APictureThatCannotBeWrittenSaysWhy) {
  for (const BatchOutput form : {BatchOutput::kSvg, BatchOutput::kPng}) {
    BatchHost host(SystemHostOptions{}, "", false);
    const Screen screen = FixtureScreen();
    host.Show(screen.data(), CursorState{});
    const int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string problem;
    EXPECT_FALSE(host.WritePicture(form, fd, &problem));
    close(fd);
    EXPECT_NE(problem.find(std::strerror(ENOSPC)), std::string::npos) << problem;
    EXPECT_EQ(problem.rfind("planx: ", 0), 0u) << problem;
  }
}

TEST(ScreenPictureTest, APictureIsOnePage) {
  TempDir dir;
  const int fd = open((dir / "two").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::unique_ptr<DocumentWriter> svg = MakeSvgWriter(false, fd);
  PrintedPage page;
  page.lines = {"ONE"};
  EXPECT_TRUE(svg->AddPage(page));
  EXPECT_FALSE(svg->AddPage(page));
  EXPECT_FALSE(svg->Finish());
  close(fd);
}

}  // namespace
}  // namespace planx
