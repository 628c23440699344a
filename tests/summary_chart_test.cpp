// The project summary chart (F4) on small hand-made print files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "golden_screen.h"
#include "host/keys.h"
#include "report_builder.h"
#include "scenario.h"
#include "shell/planx.h"

namespace planx {
namespace {

using namespace report_builder;
constexpr char kBar = kRule;

std::string Project() {
  return Pages({
      Page("JOB ONE", {Activity("03/10/87 08:00", "03/10/87 10:00"),
                       Activity("03/10/87 09:00", "03/10/87 12:00", "**", '@')}),
      Page("Activities FOR CRANE", {Activity("03/10/87 10:00", "03/10/87 11:00", "* ", '1'),
                                    Activity("03/10/87 10:30", "03/10/87 11:30", " *", '2'),
                                    Activity("03/10/87 12:00", "03/10/87 20:00", "  ", ' ', '*')}),
      "HEADING ONLY",  // ends with the form feed itself
      Page("PAGE FOUR", {Activity("03/10/87 08:00", "03/10/87 08:30")}),
      Page("ACTIVITIESLIST PAGE 5", {"no work here\r\n"}),
  });
}

// Twenty pages of one planned hour each: 16 fit on the screen.
std::string TwentyPages() {
  std::vector<std::string> pages;
  for (int i = 1; i <= 20; ++i)
    pages.push_back(Page(PageName(i), {Activity("03/10/87 08:00", "03/10/87 09:00")}));
  return Pages(pages);
}

// The names of TwentyPages shown from page `first` on, blank below page 20.
std::vector<std::string> PagesFrom(int first) {
  std::vector<std::string> names;
  for (int page = first; page < first + 16; ++page)
    names.push_back(page <= 20 ? PageName(page) : std::string(7, ' '));
  return names;
}

// 49 bar columns with the dot grid, and bars laid over it.
std::string Grid() {
  std::string bars(49, ' ');
  for (int j = 0; j < 49; j += 4) bars[j] = '.';
  return bars;
}
std::string& Fill(std::string& bars, int first, int end, char c) {
  for (int j = first; j < end; ++j) bars[j] = c;
  return bars;
}

std::string PageRow(int name_column, const std::string& name, const std::string& bars) {
  return ScreenRow({{name_column, name}, {30, std::string(1, kBar) + bars}});
}

// One run of the program on a print file.
class ChartRun {
 public:
  // Runs the program on `report`: the sign-on key, F4, then `keys`.
  void RunOn(const std::string& report, const std::string& keys) {
    s.WriteFile("DEMO.PRT", report);
    s.host().Type("x" + Ext(key::kF4) + keys);
    s.Run("DEMO");
  }
  std::string Row(int row) { return s.Row(row); }
  std::string Text(int row, int column, int length) { return s.Text(row, column, length); }
  int Attribute(int row, int column) { return s.host().Attribute(row, column); }
  // The character of bar column `column` in `row`.
  char BarAt(int row, int column) { return Row(row)[31 + column]; }
  // The bar columns of `row`.
  std::string Bars(int row) { return Row(row).substr(31, 49); }
  // The names in the first seven columns of the data rows 7 to 22.
  std::vector<std::string> NamesShown() {
    std::vector<std::string> names;
    for (int row = 7; row <= 22; ++row) names.push_back(Text(row, 0, 7));
    return names;
  }
  // What printer port 0 received.
  const std::string& Printed() { return s.host().printed[0]; }

  Scenario s;
};

class SummaryChartTest : public ::testing::Test, public ChartRun {};

TEST_F(SummaryChartTest, DrawsHeadingsAxisTopLineAndOneRowPerPage) {
  RunOn(Project(), "");
  const std::string header = std::string(26, ' ') + "VELDT Schedule Systems" + std::string(30, ' ');
  std::vector<std::string> screen = {
      " " + header + " ",
      ScreenRow({{0, "PROJECT    : DEMO"}, {61, "03/15/87 09:30"}}),
      ScreenRow({{0, "GRAPH START: 03/10/87 08:00"}, {61, "SCALE: 1 Hour  "}}),
      std::string(80, ' '),
      ScreenRow({{23, "DAY    10  10  10  10  10  10  10  10  10  10  10  10  10"}}),
      ScreenRow({{23, "HOUR   08  09  10  11  12  13  14  15  16  17  18  19  20"}}),
      ScreenRow({{30, std::string(1, kBar) + std::string(48, kTopChar)}}),
  };

  std::string job_one = Grid();
  Fill(job_one, 0, 8, kPlannedChar);
  Fill(job_one, 8, 16, kFinishedChar);  // finished work shows where nothing else is
  screen.push_back(PageRow(0, "JOB ONE", job_one));

  std::string crane = Grid();
  Fill(crane, 8, 10, kInProcessChar);
  Fill(crane, 10, 14, kSpecialChar);
  Fill(crane, 16, 48, kPlannedChar);
  screen.push_back(PageRow(15, "CRANE", crane));  // the name from column 15

  std::string heading_only = Grid();
  Fill(heading_only, 0, 2, kPlannedChar);  // the next page's activity
  screen.push_back(PageRow(0, "HEADING ONLY", heading_only));
  screen.push_back(PageRow(0, "ACTIVITIESLIST PAGE 5", Grid()));
  while (screen.size() < 24) screen.push_back(std::string(80, ' '));
  EXPECT_TRUE(ScreenRowsAre(s.host(), 0, screen));
}

TEST_F(SummaryChartTest, HeadingColours) {
  RunOn(Project(), "");
  EXPECT_EQ(Attribute(0, 30), kFormatColour);
  EXPECT_EQ(Attribute(1, 0), kFormatColour);
  EXPECT_EQ(Attribute(1, 13), kDataBaseColour);
  EXPECT_EQ(Attribute(1, 61), 3);  // DATE/TIME
  EXPECT_EQ(Attribute(2, 0), kFormatColour);
  EXPECT_EQ(Attribute(2, 13), kDataBaseColour);
  EXPECT_EQ(Attribute(2, 61), kFormatColour);
  EXPECT_EQ(Attribute(2, 68), kDataBaseColour);  // the scale label after a scan
  EXPECT_EQ(Attribute(4, 23), kFormatColour);
  EXPECT_EQ(Attribute(5, 30), kFormatColour);
  EXPECT_EQ(Attribute(6, 30), kFormatColour);
  EXPECT_EQ(Attribute(7, 0), kDataBaseColour);  // the page name
  EXPECT_EQ(Attribute(7, 30), kFormatColour);   // the separator
  EXPECT_EQ(Attribute(10, 31), kFormatColour);  // a dot of the grid
}

TEST_F(SummaryChartTest, ColourOverridesCombineByOr) {
  RunOn(Project(), "");
  const struct {
    int row, bar_column, colour;
    const char* what;
  } cases[] = {
      {7, 8, kDataBaseColour, "colour column '@' has low bits 0: the state's colour"},
      {8, 8, 1, "in-process, colour 1"},
      {8, 10, 3, "special over in-process: colours 1 | 2"},
      {8, 12, 2, "special alone, colour 2"},
      {8, 16, kHelpColour, "reference flag '*': the HELP colour"},
      {8, 0, kFormatColour, "dot grid"},
  };
  for (const auto& c : cases) EXPECT_EQ(Attribute(c.row, 31 + c.bar_column), c.colour) << c.what;
}

TEST_F(SummaryChartTest, PriorityOfStatesInOneColumn) {
  const struct {
    const char* first;
    const char* second;
    char shown;
  } cases[] = {
      {"  ", "**", kPlannedChar},  {"* ", "  ", kInProcessChar}, {" *", "* ", kSpecialChar},
      {"**", "**", kFinishedChar}, {"**", " *", kSpecialChar},   {"  ", "* ", kInProcessChar},
  };
  std::vector<std::string> pages;
  for (const auto& c : cases)
    pages.push_back(Page("P", {Activity("03/10/87 08:00", "03/10/87 10:00", c.first),
                               Activity("03/10/87 08:00", "03/10/87 10:00", c.second)}));
  RunOn(Pages(pages), "");
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(BarAt(7 + static_cast<int>(i), 1), cases[i].shown)
        << cases[i].first << "|" << cases[i].second;
}

TEST_F(SummaryChartTest, FirstLineOfAPageCountsForTheSpanOnly) {
  RunOn(Pages({Page("03/09/87 06:00 03/09/87 07:00  heading with dates",
                    {Activity("03/10/87 08:00", "03/10/87 12:00")})}),
        "");
  EXPECT_EQ(Text(2, 13, 14), "03/09/87 06:00");
  EXPECT_EQ(Text(2, 68, 8), "3 Hours ");  // 45 minutes per column
  EXPECT_EQ(Text(7, 0, 30), "03/09/87 06:00 03/09/87 07:00 ");
  std::string bars = Grid();
  Fill(bars, 35, 40, kPlannedChar);  // 03/10/87 08:15 to 11:59; nothing at 06:00
  EXPECT_EQ(Bars(7), bars);
  EXPECT_EQ(Bars(6), std::string(40, kTopChar) + std::string(9, ' '));
}

TEST_F(SummaryChartTest, OverdueExtensionUpToThePresent) {
  // The clock stands at 03/15/87 09:30.
  const std::string report =
      Pages({Page("LATE", {Activity("03/15/87 08:00", "03/15/87 08:30", "* ")}),
             Page("SPAN", {Activity("03/15/87 08:00", "03/15/87 20:00")})});
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag ? "FlagOverdue on" : "FlagOverdue off");
    ChartRun r;
    // F on the configuration frame switches the flag on.
    r.RunOn(report, flag ? Ext(key::kF10) + "F" + Ext(key::kF4) : "");
    std::string bars = Grid();
    Fill(bars, 0, 2, kInProcessChar);
    if (flag) Fill(bars, 2, 6, kSpecialChar);  // 08:30 to 09:15
    EXPECT_EQ(r.Bars(7), bars);
  }
}

TEST_F(SummaryChartTest, ScaleKeysRedrawFinerOrCoarser) {
  const struct {
    std::string keys;
    const char* label;
    int heading_rows;
  } cases[] = {
      {"+", "48 Mins ", 7},
      {"=", "48 Mins ", 7},
      {"-", "80 Mins ", 8},
      {"--", "2 Hours ", 7},
      {"_", "80 Mins ", 8},
      {"+-", "1 Hour  ", 7},
      {std::string(40, '-'), "4 Years ", 6},
      {std::string(40, '-') + "+", "3 Years ", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ChartRun r;
    r.RunOn(Project(), c.keys);
    EXPECT_EQ(r.Text(2, 68, 8), c.label);
    EXPECT_EQ(r.Attribute(2, 68), kKeyboardColour);  // drawn after a key
    EXPECT_EQ(r.Text(c.heading_rows, 0, 7), "JOB ONE");
    EXPECT_EQ(r.Text(c.heading_rows - 1, 30, 2), std::string(1, kBar) + kTopChar);

    // The heading rows stay where they are when the data rows scroll.
    ChartRun before, after;
    before.RunOn(TwentyPages(), c.keys);
    after.RunOn(TwentyPages(), c.keys + Ext(key::kDown));
    std::vector<std::string> heading = ScreenRows(before.s.host());
    const auto first_page =
        std::find_if(heading.begin(), heading.end(),
                     [](const std::string& row) { return row.compare(0, 7, "PAGE 01") == 0; });
    ASSERT_NE(first_page, heading.end());
    const int heading_rows = static_cast<int>(first_page - heading.begin());
    heading.resize(heading_rows);
    EXPECT_TRUE(ScreenRowsAre(after.s.host(), 0, heading));
    EXPECT_EQ(after.Text(heading_rows, 0, 7), "PAGE 02");
  }
}

TEST_F(SummaryChartTest, FinerAtTheFinestScaleStillRedraws) {
  RunOn(Pages({Page("SHORT", {Activity("03/10/87 08:00", "03/10/87 08:30")})}), "+");
  EXPECT_EQ(Text(2, 68, 8), "4 Mins  ");
  EXPECT_EQ(Attribute(2, 68), kKeyboardColour);
  EXPECT_EQ(Text(4, 23, 14), "MINUTE 00  04 ");
}

TEST_F(SummaryChartTest, WindowMovesAlongTheAxis) {
  const std::string right = Ext(key::kRight);
  const struct {
    std::string keys;
    const char* graph_start;
    std::string top_line;
  } cases[] = {
      // 48 columns in all: the graph start reaches the latest finish, and the
      // TOP LINE covers exactly one column.
      {right + right + right + right + "\t", "03/10/87 20:00",
       std::string(1, kTopChar) + std::string(48, ' ')},
      {right + right + right + right + "\t" + right, "03/10/87 21:00", std::string(49, ' ')},
      {"\t", "03/10/87 16:00", std::string(16, kTopChar) + std::string(33, ' ')},
      {Ext(key::kLeft), "03/10/87 07:00", "    " + std::string(45, kTopChar)},
      {Ext(key::kShiftTab), "03/10/87 00:00", std::string(32, ' ') + std::string(17, kTopChar)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.graph_start);
    ChartRun r;
    r.RunOn(Project(), c.keys);
    EXPECT_EQ(r.Text(2, 13, 14), c.graph_start);
    EXPECT_EQ(r.Attribute(2, 13), kKeyboardColour);
    EXPECT_EQ(r.Text(2, 68, 8), "1 Hour  ");
    EXPECT_EQ(r.Row(6), ScreenRow({{30, std::string(1, kBar) + c.top_line}}));
  }
}

TEST_F(SummaryChartTest, WindowMoveKeepsTheScrollOffset) {
  RunOn(TwentyPages(), Ext(key::kDown) + Ext(key::kDown) + Ext(key::kRight));
  EXPECT_TRUE(RowsAre(NamesShown(), PagesFrom(3), 7));
}

TEST_F(SummaryChartTest, TypedMIsNotTheRightArrow) {
  RunOn(Project(), "M");
  EXPECT_EQ(Text(2, 13, 14), "03/10/87 08:00");
  EXPECT_EQ(Attribute(2, 68), kDataBaseColour);  // nothing redrawn
}

TEST_F(SummaryChartTest, GraphStartEdit) {
  const struct {
    std::string keys;
    const char* graph_start;
    bool invalid;
    const char* label;
  } cases[] = {
      {"G0230870800", "02/30/87 08:00", true, "1 Hour  "},
      {"g0230870800", "02/30/87 08:00", true, "1 Hour  "},
      {"G02308708000310871200", "03/10/87 12:00", false, "1 Hour  "},
      {"S0310871200", "03/10/87 12:00", false, "1 Hour  "},
      {"G" + Ext(key::kDown), "03/10/87 08:00", false, "1 Hour  "},
      // Backward from the edit rescans: the earliest start again, the scale kept.
      {"+" + Ext(key::kRight) + "G" + Ext(key::kUp), "03/10/87 08:00", false, "48 Mins "},
      {"G0230870800" + Ext(key::kUp), "03/10/87 08:00", false, "1 Hour  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ChartRun r;
    r.RunOn(Project(), c.keys);
    EXPECT_EQ(r.Text(2, 13, 14), c.graph_start);
    EXPECT_EQ(r.Text(3, 13, 7), c.invalid ? "INVALID" : "       ");
    if (c.invalid) {
      EXPECT_EQ(r.Attribute(3, 13), kHelpColour);
    }
    EXPECT_EQ(r.Text(2, 68, 8), c.label);
  }
}

TEST_F(SummaryChartTest, ValidGraphStartEditStartsAtTheTop) {
  RunOn(TwentyPages(), Ext(key::kDown) + Ext(key::kDown) + "G0310870830");
  EXPECT_TRUE(RowsAre(NamesShown(), PagesFrom(1), 7));
  // 08:30 is the graph start; the bars from 08:00 begin at bar column 0.
  EXPECT_EQ(BarAt(7, 0), kPlannedChar);
}

TEST_F(SummaryChartTest, FileWithoutActivitiesAsksForAGraphStart) {
  const std::string report =
      Pages({Page("FIRST PAGE", {"some text\r\n"}), Page("SECOND PAGE", {"more text\r\n"})});
  RunOn(report, "");
  EXPECT_EQ(Text(2, 13, 14), std::string("00/00/\xFF") + "0 00:00");
  EXPECT_EQ(Text(3, 13, 7), "INVALID");
  EXPECT_EQ(Text(7, 0, 10), std::string(10, ' '));  // nothing drawn yet

  ChartRun r;
  r.RunOn(report, "0310870800");
  EXPECT_EQ(r.Text(3, 13, 7), "       ");
  EXPECT_EQ(r.Text(2, 68, 8), "4 Mins  ");
  EXPECT_EQ(r.Row(5), ScreenRow({{30, std::string(1, kBar)}}));  // no TOP LINE
  EXPECT_EQ(r.Row(6), PageRow(0, "FIRST PAGE", Grid()));
  EXPECT_EQ(r.Row(7), PageRow(0, "SECOND PAGE", Grid()));
}

TEST_F(SummaryChartTest, ScrollingKeepsTheHeadingRows) {
  RunOn(TwentyPages(), "");
  std::vector<std::string> heading;
  for (int row = 0; row < 7; ++row) heading.push_back(Row(row));
  EXPECT_EQ(Text(22, 0, 7), "PAGE 16");

  const std::string down = Ext(key::kDown);
  const std::string pgdn = Ext(key::kPgDn);
  const struct {
    std::string keys;
    int offset;
    const char* first;
    const char* last;
  } cases[] = {
      {down, 1, "PAGE 02", "PAGE 17"},
      {"\r", 1, "PAGE 02", "PAGE 17"},
      {pgdn, 4, "PAGE 05", "PAGE 20"},  // as far as the data goes
      {pgdn + pgdn, 4, "PAGE 05", "PAGE 20"},
      {pgdn + Ext(key::kUp), 3, "PAGE 04", "PAGE 19"},
      {pgdn + Ext(key::kPgUp), 0, "PAGE 01", "PAGE 16"},
      {pgdn + Ext(key::kHome), 0, "PAGE 01", "PAGE 16"},
      {Ext(key::kUp), 0, "PAGE 01", "PAGE 16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size());
    ChartRun r;
    r.RunOn(TwentyPages(), c.keys);
    EXPECT_TRUE(RowsAre(r.NamesShown(), PagesFrom(c.offset + 1), 7));
    EXPECT_EQ(r.Text(7, 0, 7), c.first);
    EXPECT_EQ(r.Text(22, 0, 7), c.last);
    EXPECT_TRUE(ScreenRowsAre(r.s.host(), 0, heading));
  }
}

TEST_F(SummaryChartTest, UpAtTheTopDoesNothing) {
  RunOn(TwentyPages(), Ext(key::kUp) + Ext(key::kPgUp));
  EXPECT_EQ(Attribute(2, 68), kDataBaseColour);  // not redrawn
}

TEST_F(SummaryChartTest, DownDrawsTheRowThatARedrawWouldShow) {
  const std::string down = Ext(key::kDown);
  RunOn(TwentyPages(), down + down + down);
  std::vector<std::string> scrolled;
  for (int row = 7; row <= 22; ++row) scrolled.push_back(Row(row));
  ChartRun r;
  r.RunOn(TwentyPages(), down + down + down + down + Ext(key::kUp));
  EXPECT_TRUE(RowsAre(r.NamesShown(), PagesFrom(4), 7));
  EXPECT_TRUE(ScreenRowsAre(r.s.host(), 7, scrolled));
}

TEST_F(SummaryChartTest, HeaderLineEditKeepsTheChart) {
  RunOn(Project(), "HNEW HEADER" + Ext(key::kDown));
  EXPECT_EQ(Text(0, 1, 12), "NEW HEADER  ");
  EXPECT_EQ(Attribute(2, 68), kDataBaseColour);  // no redraw
  EXPECT_EQ(Text(7, 0, 7), "JOB ONE");

  ChartRun r;
  r.RunOn(Project(), "HNEW HEADER" + Ext(key::kDown) + Ext(key::kF4));
  EXPECT_EQ(r.Text(0, 1, 12), "NEW HEADER  ");
  EXPECT_EQ(r.Attribute(0, 1), kFormatColour);
}

TEST_F(SummaryChartTest, PrintContinuationRunsToTheLastPage) {
  RunOn(TwentyPages(), Ext(key::kF2));
  EXPECT_TRUE(RowsAre(NamesShown(), PagesFrom(5), 7));
  EXPECT_EQ(s.host().printer_jobs_ended[0], 1);
  // Rows 0 to 22 of the screen, then each page that scrolled in, once.
  std::vector<std::string> names;
  for (const std::string& row : PrintedRows(s.host().printed[0]))
    if (row.compare(0, 5, "PAGE ") == 0) names.push_back(row.substr(0, 7));
  ASSERT_EQ(names.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(names[i], PageName(i + 1));

  // The continuation is over: a key after it prints nothing more.
  ChartRun more;
  more.RunOn(TwentyPages(), Ext(key::kF2) + Ext(key::kUp));
  EXPECT_EQ(more.Printed(), Printed());
  EXPECT_EQ(more.s.host().printer_jobs_ended[0], 1);
  EXPECT_EQ(more.Text(7, 0, 7), "PAGE 04");
}

// Pages of every kind of line that the rows read ahead for a print must
// read as the reader does: activity lines of each state, colour and flag,
// in-process work that is over-due, lines with TABs, lines past 160
// columns, NUL bytes, backslash and 02h as page ends, form feeds that end
// a long line (no piece can begin after them), pages without lines, and
// pages of a heading alone, whose row reads on into the next page.
std::string MixedPages(int count, const std::string& line_end) {
  static const char* const kMarkers[] = {"  ", "* ", " *", "**"};
  static const char kColours[] = {' ', '1', '@', 'C'};
  std::string file;
  for (int i = 0; i < count; ++i) {
    std::string page = (i % 5 == 0 ? "Activities FOR R" : "JOB ") + std::to_string(i) + line_end;
    for (int j = 0; j < i % 7; ++j) {
      const int day = 10 + (i + j) % 9;
      std::string line =
          Activity("03/" + std::to_string(day) + "/87 08:00",
                   "03/" + std::to_string(day + j % 3) + "/87 1" + std::to_string(j % 10) + ":30",
                   kMarkers[(i + j) % 4], kColours[j % 4], j % 5 == 0 ? '*' : ' ');
      line.replace(line.size() - 2, 2, line_end);
      page += line;
    }
    if (i % 3 == 0) page += "\tindented\t\ttext" + line_end;
    if (i % 4 == 1) page += std::string(170 + i % 11, 'x') + line_end;
    if (i % 6 == 2) page += std::string("nul\0byte", 8) + line_end;
    if (i % 8 == 3) page += std::string(20, '\t') + "after the cut" + line_end;
    if (i % 10 == 7) page = "HEADING ONLY " + std::to_string(i);  // ends with its form feed
    file += page;
    if (i + 1 < count) {
      const char* ends[] = {"\f", "\\", "\x02", "\f"};
      if (i % 9 == 4) file += std::string(40, 'y');  // a long line ends the page
      file += ends[i % 4];
    }
  }
  return file;
}

TEST_F(SummaryChartTest, PrintContinuationWithRowsReadAheadPrintsWhatTheReaderReads) {
  const struct {
    const char* name;
    std::string report;
  } cases[] = {
      {"CR LF", MixedPages(400, "\r\n")},
      {"Unix line ends", MixedPages(400, "\n")},
      {"a last page with no line end", MixedPages(150, "\r\n") + "LAST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same print with the rows read by the reader alone, and read ahead
    // in pieces of about 64 bytes on other threads.
    ChartRun alone, ahead;
    size_t rows_ahead = 0;
    for (ChartRun* run : {&alone, &ahead}) {
      run->s.WriteFile("DEMO.PRT", c.report);
      run->s.host().Type("x" + Ext(key::kF4) + "+++" + Ext(key::kF2) + Ext(key::kHome));
      run->s.Run("DEMO", [&](Planx& planx) {
        planx.config.flag_overdue = true;
        if (run == &alone) {
          planx.rows_ahead.SetPieces(PageRowsAhead::kPieceBytes, UINT64_MAX);
        } else {
          planx.rows_ahead.SetPieces(64, 0);
        }
      });
      if (run == &ahead) rows_ahead = run->s.program().rows_ahead.RowsGiven();
    }
    EXPECT_GT(rows_ahead, 100u);
    ASSERT_GT(alone.Printed().size(), 100u * 82);
    EXPECT_EQ(ahead.Printed(), alone.Printed());
    for (int row = 0; row < 25; ++row) EXPECT_EQ(ahead.Row(row), alone.Row(row)) << row;
  }
}

TEST_F(SummaryChartTest, PrintContinuationEndsAtOnceWhenAllRowsAreShown) {
  RunOn(Project(), Ext(key::kF2));
  EXPECT_EQ(Text(7, 0, 7), "JOB ONE");
  EXPECT_EQ(s.host().printer_jobs_ended[0], 1);
  const std::vector<std::string> rows = PrintedRows(s.host().printed[0]);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().substr(0, 20), std::string(20, ' '));  // row 22, empty
  EXPECT_EQ(Text(10, 0, 10), "ACTIVITIES");

  // The continuation is over: a key after it prints nothing more.
  ChartRun more;
  more.RunOn(Project(), Ext(key::kF2) + Ext(key::kDown));
  EXPECT_EQ(more.Printed(), Printed());
  EXPECT_EQ(more.s.host().printer_jobs_ended[0], 1);
}

TEST_F(SummaryChartTest, DownAtTheEndEndsNoPrintJob) {
  RunOn(Project(), Ext(key::kDown));
  EXPECT_EQ(Text(7, 0, 7), "JOB ONE");
  EXPECT_EQ(Printed(), "");
  EXPECT_EQ(s.host().printer_jobs_ended[0], 0);
}

TEST_F(SummaryChartTest, F1ShowsTheCommandLineWhileTheChartWaits) {
  RunOn(Project(), Ext(key::kF1));
  EXPECT_EQ(Text(23, 0, 8), "F2=Print");
  EXPECT_EQ(Text(1, 0, 13), "PROJECT    : ");
}

}  // namespace
}  // namespace planx
