// Printing to a PDF with the real program: the text that pdftotext reads
// back from the pages is the text of the printed rows, box lines and blocks
// included, and the pages follow the lines-per-page setting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "scenario.h"

namespace planx {
namespace {

// DejaVu Sans Mono: ascent plus descent, and the advance of every glyph,
// in units of the em.
constexpr double kFontHeight = (1901.0 + 483.0) / 2048.0;
constexpr double kFontAdvance = 1233.0 / 2048.0;

using Page = std::vector<std::string>;

std::string TrimRight(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The pages of a raw printer stream as a printer with 66-line paper would
// put them out, as UTF-8 lines without trailing blanks (no line longer
// than 80 characters). ESC "C" n sets the page length.
std::vector<Page> PagesOfStream(const std::string& stream) {
  std::vector<Page> pages(1);
  std::string line;
  size_t page_length = 66;
  for (size_t i = 0; i < stream.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(stream[i]);
    if (byte == 0x1B && stream.compare(i + 1, 1, "C") == 0 && i + 2 < stream.size()) {
      page_length = static_cast<uint8_t>(stream[i + 2]);
      i += 2;
      continue;
    }
    if (byte == '\r' || byte == 0) continue;
    if (byte == '\f') {
      if (!pages.back().empty()) pages.emplace_back();
      continue;
    }
    if (byte == '\n') {
      pages.back().push_back(TrimRight(line));
      line.clear();
      if (pages.back().size() == page_length) pages.emplace_back();
      continue;
    }
    AppendUtf8(&line, Cp437ToUnicode(byte));
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

// The pages of a PDF as pdftotext reads them with the pitch of the font
// (on A4, 66 lines to the page), each page without its blank lines at the
// end and without the left margin.
std::vector<Page> PagesOfPdf(const std::string& path) {
  const double pitch = (841.89 - 72) / 66;
  char width[32];
  std::snprintf(width, sizeof width, "%.4f", pitch / kFontHeight * kFontAdvance);
  const CommandResult text = RunCommand("pdftotext -fixed " + std::string(width) + " '" + path +
                                        "' -");
  EXPECT_EQ(text.code, 0);
  std::vector<Page> pages(1);
  std::istringstream lines(text.output);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && line[0] == '\f') {
      pages.emplace_back();
      line.erase(0, 1);
    }
    pages.back().push_back(TrimRight(line));
  }
  size_t margin = std::string::npos;
  for (Page& page : pages) {
    while (!page.empty() && page.back().empty()) page.pop_back();
    for (const std::string& row : page)
      if (!row.empty()) margin = std::min(margin, row.find_first_not_of(' '));
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  for (Page& page : pages)
    for (std::string& row : page)
      if (!row.empty()) row.erase(0, margin);
  return pages;
}

int PageCount(const std::string& path) {
  const CommandResult info = RunCommand("pdfinfo '" + path + "' | sed -n 's/^Pages: *//p'");
  return std::atoi(info.output.c_str());
}

class PdfPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("command -v pdftotext && command -v pdfinfo").code != 0) {
      GTEST_SKIP() << "pdftotext and pdfinfo are missing: install the Debian package poppler-utils";
    }
    // 80 jobs: more rows than one page of 66 lines holds.
    std::string report;
    for (int i = 1; i <= 80; ++i) {
      char page[100];
      const int day = (i - 1) % 28 + 1;
      std::snprintf(page, sizeof page, "JOB %02d\r\n01/%02d/87 08:00 01/%02d/87 17:00  Task\r\n\f",
                    i, day, day);
      report += page;
    }
    s.WriteFile("DEMO.PRT", report);
  }

  // A batch run that prints the summary chart after `settings` (keys of
  // the configuration frame) to `printer`.
  void Print(const std::string& printer, const std::string& settings) {
    const CommandResult run = RunCommand(
        "cd '" + s.directory() + "' && timeout -s KILL 20 " PLANX_BINARY
        " --batch --clock '1987-03-15 09:30:00' --printer '0=" + printer + "' --keys 'x" +
        settings + "\\0>\\0<' DEMO >/dev/null </dev/null");
    ASSERT_EQ(run.code, 0) << printer;
  }

  Scenario s;
};

TEST_F(PdfPrintTest, PagesHoldThePrintedRowsAsTheLinesPerPageSettingPagesThem) {
  const struct {
    const char* what;
    std::string settings;
    int pages;
  } cases[] = {
      {"66 lines per page: 61 printed lines a page", "", 2},
      {"16 lines per page", "\\0DL16\r", 21},
      {"continuous paper: 66 lines a page", "\\0DL00\r", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((s.directory() + "/raw.prn").c_str());
    Print(s.directory() + "/raw.prn", c.settings);
    Print("pdf:" + s.directory() + "/chart.pdf", c.settings);
    const std::vector<Page> printed = PagesOfStream(s.ReadFile("raw.prn"));
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed[0][6].substr(30, 3), "│");  // the box line of the axis row
    EXPECT_EQ(PageCount(s.directory() + "/chart.pdf"), c.pages);
    if (c.settings.empty()) {
      EXPECT_EQ(printed[0].size(), 61u);
    }
    EXPECT_EQ(PagesOfPdf(s.directory() + "/chart.pdf"), printed);
  }
}

// Every print job of a run adds its pages to the file, from a new page on;
// a page eject alone adds none.
TEST_F(PdfPrintTest, EveryJobOfTheRunAddsItsPages) {
  const std::string pdf = s.directory() + "/chart.pdf";
  Print("pdf:" + pdf, "\\0>\\0<\\0DE");
  EXPECT_EQ(PageCount(pdf), 4);
  const std::vector<Page> pages = PagesOfPdf(pdf);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0], pages[2]);
  EXPECT_EQ(pages[1], pages[3]);
  // A new run starts the file afresh.
  Print("pdf-letter:" + pdf, "");
  EXPECT_EQ(PageCount(pdf), 2);
  const CommandResult size = RunCommand("pdfinfo '" + pdf + "' | grep -c 'Page size: *612 x 792'");
  EXPECT_EQ(size.output, "1\n") << "Letter pages";
}

}  // namespace
}  // namespace planx
