#include "host/screen_text.h"

#include <gtest/gtest.h>

#include <string>

namespace planx {
namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A screen of blanks in attribute 07h with the letters "AB" at the top left
// in the attribute of each case.
TEST(ScreenTextTest, MonochromeAttributes) {
  const struct {
    uint8_t attr;
    const char* sgr;   // the SGR of the two letters in the ANSI text
    const char* html;  // the style of their span in the HTML page
    const char* shown;
  } cases[] = {
      {0x07, "\x1b[0m", "color:#AAAAAA;background:#000000\"", "AB"},
      {0x0F, "\x1b[0;1m", "color:#FFFFFF;background:#000000\"", "AB"},
      {0x01, "\x1b[0;4m", "color:#AAAAAA;background:#000000;text-decoration:underline\"", "AB"},
      {0x70, "\x1b[0;7m", "color:#000000;background:#AAAAAA\"", "AB"},
      {0x87, "\x1b[0;5m", "class=\"b\" style=\"color:#AAAAAA;background:#000000\"", "AB"},
      {0x00, "\x1b[0m", "color:#AAAAAA;background:#000000\"", "  "},  // hidden
  };
  for (const auto& c : cases) {
    Cell cells[kVisibleCells];
    for (Cell& cell : cells) cell = Cell{' ', 0x07};
    cells[0] = Cell{'A', c.attr};
    cells[1] = Cell{'B', c.attr};
    const std::string ansi = FirstLine(ScreenToAnsiText(cells, true));
    EXPECT_EQ(ansi.substr(0, std::string(c.sgr).size() + 2), std::string(c.sgr) + c.shown)
        << int{c.attr};
    const std::string html = ScreenToHtml(cells, true, "PLANX");
    const size_t span = html.find("<span", html.find("<pre"));
    EXPECT_EQ(html.substr(html.find('>', span) + 1, 2), c.shown) << int{c.attr};
    EXPECT_NE(html.substr(span, 120).find(c.html), std::string::npos)
        << int{c.attr} << html.substr(span, 120);
  }
}

TEST(ScreenTextTest, ColoursWithoutMono) {
  Cell cells[kVisibleCells];
  for (Cell& cell : cells) cell = Cell{' ', 0x1E};  // yellow on blue
  EXPECT_EQ(ScreenToAnsiText(cells, false).substr(0, 11), "\x1b[0;93;44m ");
  EXPECT_NE(ScreenToHtml(cells, false, "PLANX").find("color:#FFFF55;background:#0000AA\""),
            std::string::npos);
}

}  // namespace
}  // namespace planx
