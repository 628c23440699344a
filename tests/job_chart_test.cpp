// The job chart (F7, F8) on small hand-made print files: the search with
// its name list, the name entry, the job's span and activity rows, and
// scrolling to the end of the job's page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/keys.h"
#include "report_builder.h"
#include "scenario.h"

namespace planx {
namespace {

using namespace report_builder;

const std::string kBlankRow(80, ' ');
const std::string kMorePrompt = "\x11\xC4\xD9 FOR MORE";

std::string Down() { return Ext(key::kDown); }
std::string F7() { return Ext(key::kF7); }

// Three pages; the job "JoB ALPHA" runs from 03/10/87 08:00 to 20:00, which
// the automatic scale shows as "1 Hour  ", 15 minutes per column.
std::string Works() {
  return Pages({
      Page("PROJECT SUMMARY", {Activity("03/09/87 08:00", "03/09/87 09:00")}),
      Page("JoB ALPHA",
           {
               Activity("03/10/87 08:00", "03/10/87 10:00", "  ", ' ', ' ', "Survey site"),
               Activity("03/10/87 09:00", "03/10/87 12:00", "**", ' ', 'N', "Pour concrete"),
               "   remark without dates\r\n",
               Activity("03/10/87 10:00", "03/10/87 11:00", "* ", ' ', '*', "Inspect"),
               Activity("03/10/87 12:00", "03/10/87 20:00", " *", '1', ' ', "Cure slab for a week"),
           }),
      Page("JOB BETA", {Activity("03/11/87 08:00", "03/11/87 09:00", "  ", ' ', ' ', "Beta work")}),
  });
}

// A job of 17 activities "A01" to "A17"; rows 7 to 22 show 16 of them.
std::string LongJob() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 17; ++i) {
    std::string name = "A";
    name += static_cast<char>('0' + i / 10);
    name += static_cast<char>('0' + i % 10);
    lines.push_back(Activity("03/10/87 08:00", "03/10/87 20:00", "  ", ' ', ' ', name));
  }
  return Pages(
      {Page("LONG JOB", lines), Page("AFTER", {Activity("03/12/87 08:00", "03/12/87 09:00")})});
}

// 64 bar columns with the dot grid, and bars laid over it.
std::string Grid() {
  std::string bars(64, ' ');
  for (int j = 0; j < 64; j += 4) bars[j] = '.';
  return bars;
}
std::string Fill(std::string bars, int first, int end, char c) {
  for (int j = first; j < end; ++j) bars[j] = c;
  return bars;
}
std::string ActivityRow(const std::string& name, char separator, const std::string& bars) {
  return ScreenRow({{0, name}, {15, std::string(1, separator) + bars}});
}

// One run of the program: the sign-on key, then `keys`.
class JobRun {
 public:
  void RunOn(const std::string& report, const std::string& keys) {
    s.WriteFile("DEMO.PRT", report);
    s.host().Type("x" + keys);
    s.Run("DEMO");
  }
  std::string Row(int row) { return s.Row(row); }
  std::string Text(int row, int column, int length) { return s.Text(row, column, length); }
  int Attribute(int row, int column) { return s.host().Attribute(row, column); }
  // The rows printed on port 0, without their line ends.
  std::vector<std::string> Printed() { return PrintedRows(s.host().printed[0]); }

  Scenario s;
};

// The job that F8 charts after `keys` and a visit to the summary: the name
// field of the job chart, or "" when F8 asks for a name (no job selected).
std::string Reselected(const std::string& report, const std::string& keys) {
  JobRun r;
  r.RunOn(report, keys + Ext(key::kF4) + Ext(key::kF8));
  return r.Text(1, 65, 12) == "ENTER A NAME" ? "" : r.Text(1, 13, 30);
}

// F1 in a job chart or in job notes shows the command line of a chart with
// its N command; elsewhere it opens the help frame or shows other help.
bool ShowsJobContextHelp(const std::string& report, const std::string& keys) {
  JobRun r;
  r.RunOn(report, keys + Ext(key::kF1));
  return r.Text(23, 70, 10) == "N=Set name";
}

class JobChartTest : public ::testing::Test, public JobRun {};

TEST_F(JobChartTest, SelectsTheJobAndDrawsItsActivities) {
  RunOn(Works(), F7() + "job\r");
  EXPECT_EQ(Row(0), ScreenRow({{27, "VELDT Schedule Systems"}}));  // the header line
  EXPECT_EQ(Row(1), ScreenRow({{0, "NAME       : JoB ALPHA"}, {61, "03/15/87 09:30"}}));
  EXPECT_EQ(Row(2), ScreenRow({{0, "GRAPH START: 03/10/87 08:00"}, {61, "SCALE: 1 Hour  "}}));
  EXPECT_EQ(Row(3), kBlankRow);
  EXPECT_EQ(Row(4),
            ScreenRow({{8, "DAY"},
                       {15, "10  10  10  10  10  10  10  10  10  10  10  10  10  10  10  10"}}));
  EXPECT_EQ(Row(5),
            ScreenRow({{8, "HOUR"},
                       {15, "08  09  10  11  12  13  14  15  16  17  18  19  20  21  22  23"}}));
  // The span line: 08:00 to 20:00, 48 columns.
  EXPECT_EQ(Row(6), ScreenRow({{15, std::string(1, kRule) + std::string(48, kTopChar)}}));
  EXPECT_EQ(Row(7), ActivityRow("Survey site", kRule, Fill(Grid(), 0, 8, kPlannedChar)));
  EXPECT_EQ(Row(8), ActivityRow("Pour concrete", 'N', Fill(Grid(), 4, 16, kFinishedChar)));
  // The remark without dates is passed over.
  EXPECT_EQ(Row(9), ActivityRow("Inspect", '*', Fill(Grid(), 8, 12, kInProcessChar)));
  EXPECT_EQ(Row(10), ActivityRow("Cure slab for a", kRule, Fill(Grid(), 16, 48, kSpecialChar)));
  for (int row = 11; row <= 23; ++row) EXPECT_EQ(Row(row), kBlankRow) << row;

  EXPECT_EQ(Reselected(Works(), F7() + "job\r"), "JoB ALPHA" + std::string(21, ' '));
  EXPECT_TRUE(ShowsJobContextHelp(Works(), F7() + "job\r"));
}

// A printed page after the first begins with the seven heading rows again.
TEST_F(JobChartTest, PrintedPagesRepeatTheHeadings) {
  // 16 lines a page: the first page ends after 11 rows (the headings count
  // as 5 lines), the second after 4 more below its headings.
  RunOn(LongJob(), Ext(key::kF10) + "L16" + F7() + "long\r" + Ext(key::kF2));
  const std::vector<std::string> printed = Printed();
  ASSERT_GE(printed.size(), 19u);
  EXPECT_EQ(printed[10].substr(0, 3), "A04");
  EXPECT_EQ(printed[11], std::string("\f") + '\0' + Row(0));
  for (int row = 1; row <= 6; ++row)
    EXPECT_EQ(printed[static_cast<size_t>(11 + row)], Row(row)) << row;
  EXPECT_EQ(printed[18].substr(0, 3), "A05");
}

TEST_F(JobChartTest, Colours) {
  RunOn(Works(), F7() + "job\r");
  const struct {
    int row, column, colour;
    const char* what;
  } cases[] = {
      {1, 0, kFormatColour, "title"},
      {1, 13, kDataBaseColour, "job name"},
      {6, 15, kFormatColour, "span line rule"},
      {6, 16, kDataBaseColour, "TOP LINE"},
      {7, 0, kDataBaseColour, "row name"},
      {7, 15, kFormatColour, "rule"},
      {7, 16, kDataBaseColour, "planned bar"},
      {7, 24, kFormatColour, "dot grid"},
      {8, 15, kFormatColour, "reference flag as separator"},
      {9, 24, kHelpColour, "reference flag '*' with a blank colour column"},
      {10, 32, 1, "colour column '1'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Attribute(c.row, c.column), c.colour) << c.what;
}

TEST_F(JobChartTest, OverdueExtensionOfAnInProcessActivity) {
  // The clock stands at 03/15/87 09:30, beyond the window.
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag ? "FlagOverdue on" : "FlagOverdue off");
    JobRun r;
    // F on the configuration frame switches the flag on.
    r.RunOn(Works(), (flag ? Ext(key::kF10) + "F" : "") + F7() + "job\r");
    std::string bars = Fill(Grid(), 8, 12, kInProcessChar);
    if (flag) bars = Fill(bars, 12, 64, kSpecialChar);
    EXPECT_EQ(r.Row(9), ActivityRow("Inspect", '*', bars));
    EXPECT_EQ(r.Attribute(9, 16 + 12), flag ? kDataBaseColour : kFormatColour);
  }
}

TEST_F(JobChartTest, TheSearchListsTheHeadingsAndAsksForAName) {
  for (const std::string& keys : {F7(), Ext(key::kF8)}) {  // F8 without a job acts as F7
    JobRun r;
    r.RunOn(Works(), keys);
    EXPECT_EQ(r.Row(1), ScreenRow({{0, "NAME       :["}, {43, "]"}, {65, "ENTER A NAME"}}));
    EXPECT_EQ(r.Attribute(1, 65), kHelpColour);
    EXPECT_EQ(r.Row(2), ScreenRow({{0, "GRAPH START: 00/00/00 00:00"}, {61, "SCALE: "}}));
    EXPECT_EQ(r.Row(3), kBlankRow);  // a list page not filled: no prompt
    EXPECT_EQ(r.Row(5), ScreenRow({{5, "PROJECT SUMMARY"}, {45, "JoB ALPHA"}}));
    EXPECT_EQ(r.Attribute(5, 45), kDataBaseColour);
    EXPECT_EQ(r.Row(6), ScreenRow({{5, "JOB BETA"}}));
    EXPECT_EQ(r.Row(7), kBlankRow);
    EXPECT_EQ(Reselected(Works(), keys), "");
    // While asking, F1 opens the help frame.
    EXPECT_FALSE(ShowsJobContextHelp(Works(), keys));
  }
}

TEST_F(JobChartTest, NameEntryOutcomes) {
  const std::string left = Ext(key::kLeft);
  const struct {
    std::string keys;
    const char* job;  // row 1 from column 13; "" while still asking
  } cases[] = {
      {"job\r", "JoB ALPHA"},
      {"JOB A\r", "JoB ALPHA"},
      {"JOB B\t", "JOB BETA"},         // Tab: the five characters typed
      {"job b" + Down(), "JOB BETA"},  // Down away from the first position
      {Down(), ""},                    // Down at the first position is ignored
      {Ext(key::kPgDn), ""},
      {Ext(key::kUp) + "job b\r", "JOB BETA"},
      {Ext(key::kPgUp) + "job b\r", "JOB BETA"},
      {"job b" + Ext(key::kHome) + "\r", ""},  // Enter at the first position matches nothing
      {"j" + left + Down() + Ext(key::kRight) + "ob b\r", "JOB BETA"},  // Down ignored
      {"JOB BX" + left + "\r", "JOB BETA"},  // only the characters left of the cursor
      {"JOB BX\r", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    JobRun r;
    r.RunOn(Works(), F7() + c.keys);
    if (*c.job == 0) {
      EXPECT_EQ(r.Text(1, 65, 12), "ENTER A NAME");
      EXPECT_EQ(Reselected(Works(), F7() + c.keys), "");
    } else {
      EXPECT_EQ(r.Text(1, 13, 30), c.job + std::string(30 - std::strlen(c.job), ' '));
      EXPECT_EQ(r.Text(1, 61, 14), "03/15/87 09:30");
    }
  }
}

TEST_F(JobChartTest, AFullNameFieldComparesAllThirtyCharacters) {
  const std::string name = "JOB BETA" + std::string(22, ' ');
  RunOn(Works(), F7() + name);
  EXPECT_EQ(Text(1, 13, 30), name);

  // The thirtieth character counts: a page whose name differs only there
  // is passed over.
  JobRun last;
  last.RunOn(Pages({Page("JOB BETA" + std::string(21, ' ') + "Z",
                         {Activity("03/10/87 08:00", "03/10/87 09:00")}),
                    Page("JOB BETA", {Activity("03/11/87 08:00", "03/11/87 09:00")})}),
             F7() + name);
  EXPECT_EQ(last.Text(1, 13, 30), name);
  EXPECT_EQ(last.Text(2, 13, 14), "03/11/87 08:00");

  JobRun r;
  r.RunOn(Works(), F7() + "JOB BETA" + std::string(21, ' ') + "X");
  EXPECT_EQ(r.Text(1, 65, 12), "ENTER A NAME");
}

TEST_F(JobChartTest, TheEarlierPageWins) {
  const std::string report =
      Pages({Page("OTHER", {}), Page("Job one", {Activity("03/10/87 08:00", "03/10/87 09:00")}),
             Page("JOB ONE LATER", {Activity("03/11/87 08:00", "03/11/87 09:00")})});
  RunOn(report, F7() + "JOB\r");
  EXPECT_EQ(Text(1, 13, 13), "Job one      ");
  EXPECT_EQ(Text(2, 13, 14), "03/10/87 08:00");
}

// Past the list page the search goes straight to the job's page or to the
// last page; what it shows is what the page-by-page reading shows.
TEST_F(JobChartTest, SearchPastTheListPage) {
  std::vector<std::string> pages;
  pages.push_back(Page("\tTAB JOB", {Activity("03/01/87 08:00", "03/01/87 09:00")}));
  for (int i = 1; i <= 40; ++i) pages.push_back(Page(PageName(i), {}));
  pages.push_back(Page("Job one", {Activity("03/10/87 08:00", "03/10/87 09:00")}));
  pages.push_back(Page("JOB ONE LATER", {Activity("03/11/87 08:00", "03/11/87 09:00")}));
  pages.push_back(Page("LAST PAGE", {}));
  const std::string report = Pages(pages);

  // The first of two matching pages past the list page.
  RunOn(report, F7() + "job\r");
  EXPECT_EQ(Text(1, 13, 13), "Job one      ");
  EXPECT_EQ(Text(2, 13, 14), "03/10/87 08:00");

  // A search that finds nothing ends on the last page's heading: the first
  // heading of the next search is not the first line after a form feed, so
  // its TAB moves to column 8.
  JobRun r;
  r.RunOn(report, F7() + "ZZZ\r" + Ext(key::kHome) + std::string(8, ' ') + "TAB JOB\t");
  EXPECT_EQ(r.Text(1, 13, 15), "        TAB JOB");
  EXPECT_EQ(r.Text(2, 13, 14), "03/01/87 08:00");
}

TEST_F(JobChartTest, NameListPages) {
  // 40 pages: 35 names to a list page; the next list page is requested only
  // after one was filled completely.
  const struct {
    int pages;
    std::string keys;
    int first;  // the first name listed, 0 for none
    int count;
    bool prompt;
  } cases[] = {
      {40, "", 1, 35, true},
      {40, "\r", 36, 5, false},
      {40, "\r\r", 36, 5, false},
      {40, "PAGE" + Ext(key::kHome) + "\r", 36, 5, false},  // the cursor moved back: no match
      {40, Ext(key::kDown), 1, 35, true},                   // Down at the first position: no search
      {40, Ext(key::kPgDn), 1, 35, true},
      {40, "X" + Ext(key::kDown), 36, 5, false},  // a search for "X"
      {35, "", 1, 35, true},
      {35, "\r", 0, 0, false},
      {34, "\r", 1, 34, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages, " + std::to_string(c.keys.size()) + " keys");
    JobRun r;
    r.RunOn(NumberedPages(c.pages), F7() + c.keys);
    for (int slot = 0; slot < 36; ++slot) {
      const int row = 5 + slot / 2;
      const int column = slot % 2 == 0 ? 5 : 45;
      const std::string expected =
          slot < c.count ? PageName(c.first + slot) + std::string(23, ' ') : std::string(30, ' ');
      EXPECT_EQ(r.Text(row, column, 30), expected) << "slot " << slot;
    }
    EXPECT_EQ(r.Text(3, 65, 12), c.prompt ? kMorePrompt : std::string(12, ' '));
    if (c.prompt) {
      EXPECT_EQ(r.Attribute(3, 65), kHelpColour);
    }
    EXPECT_EQ(r.Text(1, 65, 12), "ENTER A NAME");
    EXPECT_EQ(Reselected(NumberedPages(c.pages), F7() + c.keys), "");
  }
}

TEST_F(JobChartTest, NameFromTheSecondListPage) {
  RunOn(NumberedPages(40), F7() + "\rpage 38\r");
  EXPECT_EQ(Text(1, 13, 7), "PAGE 38");
  EXPECT_EQ(Row(3), kBlankRow);
  EXPECT_EQ(Text(7, 0, 4), "Task");
}

TEST_F(JobChartTest, ReselectChartsTheJobSelectedLast) {
  RunOn(Works(), F7() + "job b\r" + Ext(key::kF4) + Ext(key::kF8));
  EXPECT_EQ(Text(1, 13, 8), "JOB BETA");
  EXPECT_EQ(Text(7, 0, 9), "Beta work");
  EXPECT_TRUE(ShowsJobContextHelp(Works(), F7() + "job b\r" + Ext(key::kF4) + Ext(key::kF8)));

  // F7 forgets the name in the field but not the job selected last.
  JobRun r;
  r.RunOn(Works(), F7() + "job b\r" + F7());
  EXPECT_EQ(r.Text(1, 65, 12), "ENTER A NAME");
  EXPECT_EQ(Reselected(Works(), F7() + "job b\r" + F7()), "JOB BETA" + std::string(22, ' '));
}

TEST_F(JobChartTest, ContextHelpAndPrintWhileCharting) {
  RunOn(Works(), F7() + "job b\r" + Ext(key::kF8) + Ext(key::kF1));
  EXPECT_EQ(Text(23, 70, 10), "N=Set name");
  EXPECT_EQ(Text(1, 13, 8), "JOB BETA");

  JobRun r;
  r.RunOn(Works(), F7() + "job b\r" + Ext(key::kF8) + Ext(key::kF2));
  EXPECT_EQ(r.Printed().size(), 23u);
  EXPECT_EQ(r.Printed()[1], r.Row(1));
}

TEST_F(JobChartTest, WhileAskingF2BeepsAndF1OpensTheHelpFrame) {
  RunOn(Works(), F7() + Ext(key::kF2));
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.host().printed[0], "");
  EXPECT_EQ(Text(1, 65, 12), "ENTER A NAME");

  JobRun r;
  r.RunOn(Works(), F7() + Ext(key::kF1));
  EXPECT_EQ(r.Text(0, 0, 7), "H E L P");
}

TEST_F(JobChartTest, NewNameKeepsTheScale) {
  // JOB BETA alone gets "8 Mins  "; after N it keeps the scale of JoB ALPHA.
  JobRun alone;
  alone.RunOn(Works(), F7() + "job b\r");
  EXPECT_EQ(alone.Text(2, 68, 8), "8 Mins  ");

  for (const char* letter : {"N", "n", "J"}) {
    SCOPED_TRACE(letter);
    JobRun r;
    r.RunOn(Works(), F7() + "job\r+" + letter + "JOB B\r");
    EXPECT_EQ(r.Text(1, 13, 30), "JOB BETA" + std::string(22, ' '));
    EXPECT_EQ(r.Text(2, 13, 14), "03/11/87 08:00");
    EXPECT_EQ(r.Text(2, 68, 8), "48 Mins ");
    EXPECT_EQ(r.Text(7, 0, 9), "Beta work");  // its first activity, not scrolled
  }
}

TEST_F(JobChartTest, GraphStartEditLeftBackwardAsksForANewName) {
  RunOn(Works(), F7() + "job\rG" + Ext(key::kUp) + "JOB B\r");
  EXPECT_EQ(Text(1, 13, 8), "JOB BETA");
  EXPECT_EQ(Text(2, 13, 14), "03/11/87 08:00");

  // A valid edit stays with the job.
  JobRun r;
  r.RunOn(Works(), F7() + "job\rG0310871000");
  EXPECT_EQ(r.Text(1, 13, 9), "JoB ALPHA");
  EXPECT_EQ(r.Text(2, 13, 14), "03/10/87 10:00");
  EXPECT_EQ(r.Row(7), ActivityRow("Survey site", kRule, Fill(Grid(), 0, 1, kPlannedChar)));
}

TEST_F(JobChartTest, ScrollingStopsAtTheEndOfTheJobsPage) {
  const std::string bars = Fill(Grid(), 0, 48, kPlannedChar);
  const struct {
    std::string keys;
    const char* first;  // row 7
    const char* last;   // row 22, "" for empty
  } cases[] = {
      {"", "A01", "A16"},
      {Down(), "A02", "A17"},
      {Down() + Down(), "A03", ""},  // the page ends: row 22 stays empty
      {Down() + Down() + Down(), "A03", ""},
      {Ext(key::kPgDn), "A03", ""},
      {Down() + Down() + Ext(key::kUp), "A02", "A17"},
      {Ext(key::kPgDn) + Ext(key::kPgUp), "A01", "A16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size());
    JobRun r;
    r.RunOn(LongJob(), F7() + "long\r" + c.keys);
    EXPECT_EQ(r.Row(7), ActivityRow(c.first, kRule, bars));
    EXPECT_EQ(r.Row(22), *c.last ? ActivityRow(c.last, kRule, bars) : kBlankRow);
    EXPECT_EQ(r.Row(6), ScreenRow({{15, std::string(1, kRule) + std::string(48, kTopChar)}}));
  }
}

TEST_F(JobChartTest, PrintContinuesToTheEndOfTheJobsPage) {
  // Up after the print scrolls back and prints no more.
  RunOn(LongJob(), F7() + "long\r" + Ext(key::kF2) + Ext(key::kUp));
  const std::vector<std::string> printed = Printed();
  ASSERT_EQ(printed.size(), 25u);  // rows 0 to 22, A17, the empty row
  EXPECT_EQ(printed[7].substr(0, 3), "A01");
  EXPECT_EQ(printed[23], ActivityRow("A17", kRule, Fill(Grid(), 0, 48, kPlannedChar)));
  EXPECT_EQ(printed[24], kBlankRow);
  EXPECT_EQ(s.host().printer_jobs_ended[0], 1);
  EXPECT_EQ(Text(7, 0, 3), "A02");
}

TEST_F(JobChartTest, JobsWithoutActivityLines) {
  const std::string next = Page("NEXT", {Activity("03/12/87 08:00", "03/12/87 10:00"),
                                         Activity("03/12/87 06:00", "03/12/87 07:00")});
  const struct {
    const char* what;
    std::string report;
    const char* graph_start;
    bool invalid;
  } cases[] = {
      // The span comes from the first activity line of a later page and the
      // rest of that page.
      {"remarks only", Pages({Page("EMPTY JOB", {"  a remark\r\n"}), next}), "03/12/87 06:00",
       false},
      {"heading only", Pages({"EMPTY JOB", next}), "03/12/87 06:00", false},
      {"last page", Pages({next, Page("EMPTY JOB", {"  a remark\r\n"})}), "00/00/00 00:00", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JobRun r;
    r.RunOn(c.report, F7() + "empty\r");
    EXPECT_EQ(r.Text(1, 13, 9), "EMPTY JOB");
    EXPECT_EQ(r.Text(2, 13, 14), c.graph_start);
    EXPECT_EQ(r.Text(3, 13, 7), c.invalid ? "INVALID" : "       ");
    if (!c.invalid) {
      // 06:00 to 10:00: 60 columns of 6 minutes are the first to reach later.
      EXPECT_EQ(r.Text(2, 68, 8), "24 Mins ");
      EXPECT_EQ(r.Row(6), ScreenRow({{15, std::string(1, kRule) + std::string(40, kTopChar)}}));
      EXPECT_EQ(r.Row(7), kBlankRow);  // no activity rows of its own
    }
  }
}

}  // namespace
}  // namespace planx
