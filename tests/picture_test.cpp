// The real binary's pictures of the batch screen: --svg and --png on
// standard output, read back, and a picture that cannot be written.
#include <cairo.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace planx {
namespace {

// Runs the real binary in batch mode on a one-job print file in a scenario folder and reads its
// pictures back. The SVG is checked by taking the text out of its markup and comparing it with the
// plain text run of the same screen, the PNG by loading it through cairo and counting pixels of
// one colour. The last test sends both forms to a full device and expects a failed run.
const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";
const char kClock[] = "--clock '1987-06-15 08:00:00' ";

// The arguments reach the shell unquoted, so a test can put redirections of its own in them.
CommandResult RunBinary(const std::string& directory, const std::string& arguments) {
  return RunCommand("cd '" + directory + "' && " PLANX_BINARY " " + arguments + " </dev/null");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows of an SVG picture: the character data of its text elements.
std::vector<std::string> SvgRows(const std::string& svg) {
  std::vector<std::string> rows;
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    std::string row;
    bool in_tag = false;
    // The scan starts on the "<" of the text element itself, so in_tag is set at once and its
    // attributes are skipped; tags nested inside are dropped the same way.
    for (size_t i = at; i < svg.size() && svg.compare(i, 7, "</text>") != 0; ++i) {
      if (in_tag || svg[i] == '<') {
        in_tag = svg[i] != '>';
      } else if (svg.compare(i, 5, "&amp;") == 0 || svg.compare(i, 4, "&lt;") == 0 ||
                 svg.compare(i, 4, "&gt;") == 0) {
        row += svg[i + 1] == 'a' ? '&' : svg[i + 1] == 'l' ? '<' : '>';
        // Stops on the semicolon, so that the loop's ++i goes on behind the entity: "&lt;" adds
        // one "<".
        i = svg.find(';', i);
      } else {
        row += svg[i];
      }
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(PictureTest, SvgOnStandardOutputHasTheScreensRows) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  const CommandResult text = RunBinary(s.directory(), std::string("--batch ") + kClock + "DEMO");
  const CommandResult svg =
      RunBinary(s.directory(), std::string("--batch --svg ") + kClock + "DEMO");
  ASSERT_EQ(svg.code, 0);
  ASSERT_EQ(svg.output.rfind("<?xml", 0), 0u);
  const std::vector<std::string> rows = Lines(text.output), svg_rows = SvgRows(svg.output);
  ASSERT_EQ(rows.size(), 25u);
  ASSERT_EQ(svg_rows.size(), 25u);
  // The last row holds the running clock's seconds, which may differ.
  for (int row = 0; row < 24; ++row) EXPECT_EQ(svg_rows[row], rows[row]) << "row " << row;
  // Two blank screens would also compare equal, so one row must show something.
  EXPECT_NE(rows[1].find_first_not_of(' '), std::string::npos);
}

// The pixels of the row of the clock that have its cyan, in colour and
// with --mono.
TEST(PictureTest, PngOnStandardOutputInTheColoursOfTheScreen) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  for (const bool mono : {false, true}) {
    const std::string png = s.directory() + "/screen.png";
    const CommandResult run =
        RunBinary(s.directory(), std::string("--batch --png ") + (mono ? "--mono " : "") + kClock +
                                     "DEMO >'" + png + "'");
    ASSERT_EQ(run.code, 0);
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    // Cairo hands back a surface in an error state, not null, when loading fails.
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_GE(cairo_image_surface_get_width(image), 640);
    EXPECT_GE(cairo_image_surface_get_height(image), 400);
    const int height = cairo_image_surface_get_height(image);
    const int width = cairo_image_surface_get_width(image);
    int cyan = 0;
    for (int y = height * 24 / 25; y < height; ++y) {
      const auto* line = reinterpret_cast<const uint32_t*>(
          cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
      // The mask drops the top byte, which holds alpha or nothing, and leaves red, green and blue.
      for (int x = 0; x < width; ++x) cyan += (line[x] & 0xFFFFFF) == 0x00AAAA;
    }
    cairo_surface_destroy(image);
    if (mono) {
      EXPECT_EQ(cyan, 0);
    } else {
      EXPECT_GT(cyan, 20);
    }
  }
}

TEST(PictureTest, APictureThatCannotBeWrittenFailsTheRun) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  for (const char* form : {"--svg", "--png"}) {
    // The order of the redirections matters: standard error first joins the captured output, then
    // standard output alone goes to /dev/full, where writes fail for lack of space.
    const CommandResult run =
        RunBinary(s.directory(), std::string("--batch ") + form + " DEMO 2>&1 >/dev/full");
    EXPECT_EQ(run.code, 1) << form;
    EXPECT_NE(run.output.find("picture could not be written: No space left on device"),
              std::string::npos)
        << run.output;
  }
}

}  // namespace
}  // namespace planx
