// Printing to a PDF with the real program: the text that pdftotext reads
// back from the pages is the text of the printed rows, box lines and blocks
// included, and the pages follow the lines-per-page setting. Each job makes
// a file of its own, which appears whole or not at all; a target that
// cannot be written is refused at the start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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
  const CommandResult text =
      RunCommand("pdftotext -fixed " + std::string(width) + " '" + path + "' -");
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
    const CommandResult run = Run(printer, settings);
    ASSERT_EQ(run.code, 0) << printer;
  }

  // The same run as `as` (AsNobody()): the final screen, with what the run
  // wrote on standard error in Stderr().
  CommandResult Run(const std::string& printer, const std::string& settings,
                    const std::string& as = "") {
    return RunCommand(
        "cd '" + s.directory() + "' && timeout -s KILL 20 " + as +
        PLANX_BINARY " --batch --clock '1987-03-15 09:30:00' --printer '0=" + printer +
        "' --keys 'x" + settings + "\\0>\\0<' DEMO 2>'" + s.directory() + "/stderr' </dev/null");
  }
  std::string Stderr() const { return s.ReadFile("stderr"); }

  // The names in the scenario's folder, sorted.
  std::vector<std::string> Names() const { return NamesIn(s.directory()); }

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

// Every print job of the run that puts something on paper makes a file of
// its own, numbered from the second on; a page eject alone makes none.
TEST_F(PdfPrintTest, EveryJobOfTheRunMakesAFileOfItsOwn) {
  const std::string pdf = s.directory() + "/chart.pdf";
  Print("pdf:" + pdf, "\\0>\\0<\\0DE\\0>\\0<");
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.GKB", "DEMO.GPT", "DEMO.PRT", "chart-2.pdf",
                                               "chart-3.pdf", "chart.pdf", "stderr"}));
  const std::vector<Page> pages = PagesOfPdf(pdf);
  ASSERT_EQ(pages.size(), 2u);
  for (const char* later : {"/chart-2.pdf", "/chart-3.pdf"}) {
    EXPECT_EQ(PageCount(s.directory() + later), 2) << later;
    EXPECT_EQ(PagesOfPdf(s.directory() + later), pages) << later;
  }
  // A new run starts the numbering afresh.
  Print("pdf-letter:" + pdf, "");
  EXPECT_EQ(PageCount(pdf), 2);
  const CommandResult size = RunCommand("pdfinfo '" + pdf + "' | grep -c 'Page size: *612 x 792'");
  EXPECT_EQ(size.output, "1\n") << "Letter pages";
}

// A PDF that cannot be written leaves the file it would have replaced as
// it was and no file of its own, shows its own message, and names the file
// and the reason on standard error at the end of the run.
TEST_F(PdfPrintTest, APdfThatCannotBeWrittenLeavesTheFileBeforeWholeAndSaysWhy) {
  const struct {
    const char* what;
    std::string in_the_way;  // a folder made before the run
    uint64_t size_limit;     // on the files of the run, 0 for none
    std::string message;     // row 24
    std::string note;        // on standard error
  } cases[] = {
      {"a size limit stops the writes", "", 8192, "PDF NOT WRITTEN (DISK FULL)",
       "planx: chart.pdf was not written: File too large\n"},
      {"a folder stands where the second job's file goes", "chart-2.pdf", 0,
       "PDF NOT WRITTEN (WRITE FAULT)", "planx: chart-2.pdf was not written: it is a folder\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Print("pdf:chart.pdf", "");
    const std::string first = s.ReadFile("chart.pdf");
    ASSERT_EQ(PageCount(s.directory() + "/chart.pdf"), 2);
    if (!c.in_the_way.empty()) s.MakeDirectory(c.in_the_way);
    const std::vector<std::string> names = Names();
    CommandResult run;
    if (c.size_limit != 0) {
      const FileSizeLimit limit(c.size_limit);
      run = Run("pdf:chart.pdf", "");
    } else {
      run = Run("pdf:chart.pdf", "\\0>\\0<");
    }
    EXPECT_EQ(run.code, 0);
    std::istringstream screen(run.output);
    std::string row;
    for (int i = 0; i <= 24; ++i) std::getline(screen, row);
    EXPECT_EQ(row.substr(0, c.message.size()), c.message) << run.output;
    EXPECT_EQ(Stderr(), c.note);
    EXPECT_EQ(Names(), names) << "no file is left behind";
    if (c.size_limit != 0) {
      EXPECT_TRUE(s.ReadFile("chart.pdf") == first) << "the file before is whole";
    } else {
      // The first job's file is made anew beside the one in the way.
      EXPECT_EQ(PageCount(s.directory() + "/chart.pdf"), 2);
      rmdir((s.directory() + "/" + c.in_the_way).c_str());
    }
  }
}

// A PDF target that cannot be written is a bad command line: return code 2
// and a line that names the target and the reason, before anything else.
TEST_F(PdfPrintTest, APdfTargetThatCannotBeWrittenIsRefusedAtTheStart) {
  const std::string locked = s.MakeDirectory("locked");
  chmod(locked.c_str(), 0555);
  chmod(s.directory().c_str(), 0755);
  s.MakeDirectory("folder");
  s.WriteFile("plain", "");
  const struct {
    std::string target;
    std::string as;
    std::string reason;
  } cases[] = {
      {"pdf:", "", "no file name is given"},
      {"pdf-letter:", "", "no file name is given"},
      {"pdf:missing/chart.pdf", "", "folder missing: No such file or directory"},
      {"pdf:plain/chart.pdf", "", "plain is not a folder"},
      {"pdf:folder", "", "it is a folder"},
      {"pdf:folder/", "", "it names a folder, not a file"},
      {"pdf:/dev/null", "", "it is not a regular file"},
      {"pdf:locked/chart.pdf", AsNobody(), "folder locked cannot be written: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const CommandResult run = Run(c.target, "", c.as);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(Stderr(), "planx: --printer 0=" + c.target + ": " + c.reason + "\n");
    EXPECT_FALSE(s.Exists("DEMO.GPT"));
  }
  chmod(locked.c_str(), 0755);
}

}  // namespace
}  // namespace planx
