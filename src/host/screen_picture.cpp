#include "host/screen_picture.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "host/ansi_renderer.h"
#include "host/cp437.h"

namespace planx {
namespace {

constexpr Rgb kCga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
constexpr Rgb kMonoNormal{0xAA, 0xAA, 0xAA};
constexpr Rgb kMonoIntense{0xFF, 0xFF, 0xFF};
constexpr Rgb kBlack{0, 0, 0};

// The box line characters B3h to DAh: the weight of the line that leaves
// the cell's centre up, down, left and right (0 none, 1 single, 2 double).
constexpr const char* kBoxArms[] = {
    "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200", "0220", "2020",  // B3-BC
    "2010", "1020", "0110", "1001", "1011", "0111", "1101", "0011", "1111", "1102",  // BD-C6
    "2201", "2002", "0202", "2022", "0222", "2202", "0022", "2222", "1022", "2011",  // C7-D0
    "0122", "0211", "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101",  // D1-DA
};
constexpr uint8_t kFirstBox = 0xB3;
constexpr uint8_t kLastBox = 0xDA;

// A line's thickness, and the distance of either line of a double line
// from the cell's centre line.
constexpr double kLine = 2;
constexpr double kGap = 2;
constexpr double kCentreX = kPictureCellWidth / 2.0;
constexpr double kCentreY = kPictureCellHeight / 2.0;

enum Arm { kUp, kDown, kLeft, kRight };

// How far from the centre the double lines of an arm of weight `weight` lie.
constexpr double Half(int weight) { return weight == 2 ? kGap : 0; }

// How far past the centre a line of an arm reaches, towards the other
// side: the line at `offset` from the centre line, of an arm of `weight`,
// that crosses the arms `before` (on the side of a negative offset) and
// `after`. A line of a double arm stops at the nearer line of an arm on its
// own side, and without one runs on to the farther line of the arm on the
// other side, so that corners and junctions close. A single line runs to
// the farther line of what it meets, or stops at the nearer one of a double
// line that goes straight through. Every line reaches half its thickness
// further, so that lines overlap where they meet.
double Reach(int weight, double offset, int before, int after) {
  double reach;
  if (weight == 2) {
    const int near = offset < 0 ? before : after;
    const int far = offset < 0 ? after : before;
    reach = near != 0 ? -Half(near) : Half(far);
  } else {
    reach = before == 2 && after == 2 ? -kGap : std::max(Half(before), Half(after));
  }
  return reach + kLine / 2;
}

void AddBoxLines(uint8_t ch, std::vector<Shape>* shapes) {
  const char* arms = kBoxArms[ch - kFirstBox];
  int weight[4];
  for (int arm = 0; arm < 4; ++arm) weight[arm] = arms[arm] - '0';
  for (int arm = 0; arm < 4; ++arm) {
    const int w = weight[arm];
    if (w == 0) continue;
    const bool vertical = arm == kUp || arm == kDown;
    const int before = vertical ? weight[kLeft] : weight[kUp];
    const int after = vertical ? weight[kRight] : weight[kDown];
    for (double offset : {-Half(w), Half(w)}) {
      const double reach = Reach(w, offset, before, after);
      switch (arm) {
        case kUp:
          shapes->push_back({kCentreX + offset - kLine / 2, 0, kLine, kCentreY + reach, 1});
          break;
        case kDown:
          shapes->push_back({kCentreX + offset - kLine / 2, kCentreY - reach, kLine,
                             kPictureCellHeight - kCentreY + reach, 1});
          break;
        case kLeft:
          shapes->push_back({0, kCentreY + offset - kLine / 2, kCentreX + reach, kLine, 1});
          break;
        case kRight:
          shapes->push_back({kCentreX - reach, kCentreY + offset - kLine / 2,
                             kPictureCellWidth - kCentreX + reach, kLine, 1});
          break;
      }
      if (w == 1) break;  // one line, at the centre
    }
  }
}

void AddBlock(uint8_t ch, std::vector<Shape>* shapes) {
  constexpr double w = kPictureCellWidth, h = kPictureCellHeight;
  switch (ch) {
    case 0xB0: shapes->push_back({0, 0, w, h, 0.25}); break;
    case 0xB1: shapes->push_back({0, 0, w, h, 0.5}); break;
    case 0xB2: shapes->push_back({0, 0, w, h, 0.75}); break;
    case 0xDB: shapes->push_back({0, 0, w, h, 1}); break;
    case 0xDC: shapes->push_back({0, h / 2, w, h / 2, 1}); break;
    case 0xDD: shapes->push_back({0, 0, w / 2, h, 1}); break;
    case 0xDE: shapes->push_back({w / 2, 0, w / 2, h, 1}); break;
    case 0xDF: shapes->push_back({0, 0, w, h / 2, 1}); break;
    default: break;
  }
}

}  // namespace

CellLook LookOfCell(uint8_t ch, uint8_t attribute, bool mono) {
  CellLook look;
  look.ch = ch;
  if (!mono) {
    look.foreground = kCga[attribute & 0x0F];
    look.background = kCga[(attribute >> 4) & 0x07];
    return look;
  }
  if (InvisibleInMono(attribute)) look.ch = ' ';
  look.foreground = (attribute & 0x08) != 0 ? kMonoIntense : kMonoNormal;
  look.background = kBlack;
  if ((attribute & 0x70) == 0x70) {
    look.background = look.foreground;
    look.foreground = kBlack;
  } else {
    look.underline = (attribute & 0x07) == 1;
  }
  return look;
}

CellLook LookOfPageCell(const PrintedPage& page, int row, int column, bool mono) {
  uint8_t ch = ' ', attribute = 0x07;
  if (static_cast<size_t>(row) < page.lines.size() &&
      static_cast<size_t>(column) < page.lines[row].size())
    ch = static_cast<uint8_t>(page.lines[row][column]);
  if (static_cast<size_t>(row) < page.attributes.size() &&
      static_cast<size_t>(column) < page.attributes[row].size())
    attribute = static_cast<uint8_t>(page.attributes[row][column]);
  return LookOfCell(ch, attribute, mono);
}

bool DrawnAsShapes(uint8_t ch) { return ch >= 0xB0 && ch <= 0xDF; }

std::vector<Shape> ShapesOfCell(const CellLook& look) {
  std::vector<Shape> shapes;
  if (look.ch >= kFirstBox && look.ch <= kLastBox) {
    AddBoxLines(look.ch, &shapes);
  } else {
    AddBlock(look.ch, &shapes);
  }
  if (look.underline) shapes.push_back({0, kPictureCellHeight - 3.0, kPictureCellWidth, 2, 1});
  return shapes;
}

namespace {

std::string Hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
  return text;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void AppendRect(std::string* out, double x, double y, double width, double height, Rgb colour,
                double opacity) {
  *out += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
          "\" height=\"" + Number(height) + "\" fill=\"" + Hex(colour) + "\"";
  if (opacity < 1) *out += " fill-opacity=\"" + Number(opacity) + "\"";
  *out += "/>\n";
}

void AppendXmlCharacter(std::string* out, uint8_t ch) {
  const char32_t u = Cp437ToUnicode(ch);
  switch (u) {
    case U'&': *out += "&amp;"; return;
    case U'<': *out += "&lt;"; return;
    case U'>': *out += "&gt;"; return;
    default: AppendUtf8(out, u);
  }
}

bool WriteAll(int fd, const std::string& bytes, int* error) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The backgrounds of a row, one rectangle for each run of one colour.
void AppendBackgrounds(std::string* out, const CellLook* row, int y) {
  int column = 0;
  while (column < PrintedPage::kColumns) {
    const int start = column;
    while (column < PrintedPage::kColumns && row[column].background == row[start].background)
      ++column;
    AppendRect(out, start * kPictureCellWidth, y, (column - start) * kPictureCellWidth,
               kPictureCellHeight, row[start].background, 1);
  }
}

// The text of a row: one span for each run of one foreground colour, each
// character at its cell. Characters drawn as shapes are in spans of their
// own that are not painted.
void AppendText(std::string* out, const CellLook* row, int y) {
  *out += "<text y=\"" + Number(y + kPictureBaseline) +
          "\" xml:space=\"preserve\" style=\"white-space:pre\">";
  int column = 0;
  while (column < PrintedPage::kColumns) {
    const int start = column;
    const bool shapes = DrawnAsShapes(row[start].ch);
    while (column < PrintedPage::kColumns && DrawnAsShapes(row[column].ch) == shapes &&
           row[column].foreground == row[start].foreground)
      ++column;
    *out += "<tspan x=\"";
    for (int c = start; c < column; ++c)
      *out += (c > start ? " " : "") + Number(c * kPictureCellWidth);
    *out += "\" fill=\"" + Hex(row[start].foreground) + "\"" +
            (shapes ? " fill-opacity=\"0\"" : "") + ">";
    for (int c = start; c < column; ++c) AppendXmlCharacter(out, row[c].ch);
    *out += "</tspan>";
  }
  *out += "</text>\n";
}

class SvgWriter : public DocumentWriter {
 public:
  SvgWriter(bool mono, int fd) : mono_(mono), fd_(fd) {}

  bool AddPage(const PrintedPage& page) override {
    if (pages_++ > 0) return false;
    const std::string size =
        "width=\"" + Number(kPictureWidth) + "\" height=\"" + Number(kPictureHeight) + "\"";
    svg_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" " +
        size + " viewBox=\"0 0 " + Number(kPictureWidth) + " " + Number(kPictureHeight) + "\">\n";
    std::string shapes, text;
    CellLook row[PrintedPage::kColumns];
    for (int r = 0; r < kPictureRows; ++r) {
      const int y = r * kPictureCellHeight;
      for (int c = 0; c < PrintedPage::kColumns; ++c) {
        row[c] = LookOfPageCell(page, r, c, mono_);
        for (const Shape& s : ShapesOfCell(row[c]))
          AppendRect(&shapes, c * kPictureCellWidth + s.x, y + s.y, s.width, s.height,
                     row[c].foreground, s.opacity);
      }
      AppendBackgrounds(&svg_, row, y);
      AppendText(&text, row, y);
    }
    svg_ += shapes;
    svg_ += "<g font-family=\"" + std::string(kPictureFontFamily) + ", monospace\" font-size=\"" +
            Number(kPictureFontSize) + "\">\n" + text + "</g>\n</svg>\n";
    return true;
  }

  bool Finish() override { return pages_ == 1 && WriteAll(fd_, svg_, &error_); }
  int error() const override { return error_; }

 private:
  const bool mono_;
  const int fd_;
  int pages_ = 0;
  int error_ = 0;
  std::string svg_;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakeSvgWriter(bool mono, int fd) {
  return std::make_unique<SvgWriter>(mono, fd);
}

}  // namespace planx
