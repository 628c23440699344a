// The resource allocation chart (F5) and the resource level chart (F6): the
// pieces they share, and both charts on small hand-made print files.
#include "charts/resource_chart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "golden_screen.h"
#include "host/keys.h"
#include "report_builder.h"
#include "scenario.h"

namespace planx {
namespace {

// The pointer reaches into `text` and owns nothing, so it can be used only while that string
// lives. A temporary, as in Bytes(Line(heading)), lasts to the end of its full expression;
// anything used longer needs a named string.
const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// A report line as the reader leaves it: blank-padded to 160 columns.
std::string Line(const std::string& text) {
  std::string line = text;
  // resize also cuts a longer text, so the result has the reader's fixed length whatever is passed
  // in.
  line.resize(kReportLineLength, ' ');
  return line;
}

// ---- The shared pieces

TEST(AllocationChartPieces, CellText) {
  // Up to 9999 the value is right-aligned in four columns and 0 shows as a dot. From 10000 on, an
  // x stands before the last three digits: 10234 gives "x234", and the leading digits are lost.
  const struct {
    uint32_t value;
    const char* text;
  } cases[] = {
      {0, "   ."},
      {1, "   1"},
      {12, "  12"},
      {305, " 305"},
      {9999, "9999"},
      {10000, "x000"},
      {10234, "x234"},
      {65535, "x535"},
      // not cut to 16 bits
      {65536, "x536"},
      {4294967295u, "x295"},
  };
  for (const auto& c : cases) {
    uint8_t text[4];
    CellText(c.value, text);
    // The four characters carry no terminating zero, so the string is built with an explicit
    // length.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 4), c.text) << c.value;
  }
}

// The match ignores case but not spacing: exactly one blank separates ACTIVITIES from the word
// after it, and that word must itself end in a blank. FORCE therefore does not pass for FOR, while
// a heading that stops right after FOR does.
TEST(AllocationChartPieces, ResourcePageByItsHeading) {
  const struct {
    const char* heading;
    ResourcePage page;
  } cases[] = {
      {"ACTIVITIES FOR CRANE", ResourcePage::kResource},
      {"activities for crane", ResourcePage::kResource},
      {"Activities For", ResourcePage::kResource},  // the blank after FOR from the padding
      {"ACTIVITIES FORCE MAJEURE", ResourcePage::kNone},
      {"ACTIVITIES SUB GROUP", ResourcePage::kSubtotal},
      {"ACTIVITIES TOT ALL", ResourcePage::kTotal},
      {"ACTIVITIES DRW TEXT", ResourcePage::kText},
      {"activities clr", ResourcePage::kClear},
      {"ACTIVITIES LIST", ResourcePage::kNone},
      {"ACTIVITIES  FOR CRANE", ResourcePage::kNone},
      {"ACTIVITIESFOR CRANE", ResourcePage::kNone},
      {"JOB ONE", ResourcePage::kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResourcePageOf(Bytes(Line(c.heading))), c.page) << c.heading;
}

// Each character adds a decimal digit taken from its low four bits, so a blank is 0 and "12  "
// reads as 1200. A minus sign in the first column makes the function return false, which is
// different from a blank field: that one counts, with amount 0.
TEST(AllocationChartPieces, AllocationAmount) {
  const struct {
    const char* field;  // columns 76 to 79
    bool counts;
    uint32_t amount;
  } cases[] = {
      {"   7", true, 7},    {"    ", true, 0},   {"  12", true, 12}, {"12  ", true, 1200},
      {"9999", true, 9999}, {"J123", true, 123},  // a first character above 9 counts 0
      {"  AB", true, 12},                         // letters count their low four bits
      {":999", true, 999},  {"-  5", false, 0},  {"----", false, 0},
  };
  for (const auto& c : cases) {
    // 76 blanks in front put the field at columns 76 to 79, counted from 0. The line is kept in a
    // variable because Bytes only points into it.
    const std::string line = Line(std::string(76, ' ') + c.field);
    uint32_t amount = 0;
    EXPECT_EQ(AllocationAmount(Bytes(line), &amount), c.counts) << c.field;
    // The amount has no expected value when the line does not count, so it is compared only for
    // lines that do.
    if (c.counts) {
      EXPECT_EQ(amount, c.amount) << c.field;
    }
  }
}

// A cell holds its first minute and not that of the next cell: 08:59 is still cell 0, 09:00 is
// cell 1. Sixteen cells of one hour reach from 08:00 to 23:59, and a time outside them gives -1.
// The 1986 case has a later month and day than the graph start, so the year has to weigh first.
TEST(AllocationChartPieces, CellOfATime) {
  // 15 minutes per column from 08:00: each cell is one hour.
  const CellBoundaries cells = CellBoundariesFrom(ScheduleTime{87, 3, 10, 8, 0}, TimeStep{0, 15});
  const struct {
    ScheduleTime time;
    int cell;
  } cases[] = {
      {{87, 3, 10, 7, 59}, -1}, {{87, 3, 10, 8, 0}, 0},    {{87, 3, 10, 8, 59}, 0},
      {{87, 3, 10, 9, 0}, 1},   {{87, 3, 10, 23, 59}, 15}, {{87, 3, 11, 0, 0}, -1},
      {{86, 12, 31, 9, 0}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CellOf(cells, c.time), c.cell) << int{c.time.hour} << ":" << int{c.time.minute};
}

// ---- Print files

using report_builder::kDataBaseColour;
using report_builder::kFormatColour;
using report_builder::kHelpColour;
using report_builder::kTopChar;
using report_builder::Page;
using report_builder::Pages;
constexpr char kBar = report_builder::kRule;

// "HH:MM" on 03/10/87, or a whole "MM/DD/YY HH:MM".
std::string At(const std::string& time) { return time.size() == 5 ? "03/10/87 " + time : time; }

// An activity line with its AllocationAmount in columns 76 to 79.
std::string Activity(const std::string& start, const std::string& finish,
                     const std::string& amount) {
  // The start fills columns 0 to 13 and the finish columns 15 to 28, both as "MM/DD/YY HH:MM".
  std::string line = At(start) + " " + At(finish) + " Work";
  // Padding to 76 fixes the place of the amount, so `amount` must be exactly four characters to
  // end at column 79.
  line.resize(76, ' ');
  return line + amount + "\r\n";
}

// A row page's expected screen row: the name, the separator and 16 cells,
// "   ." except those given.
using Cells = std::vector<std::pair<int, std::string>>;

// The name takes columns 0 to 14, the separator column 15, and 16 cells of four columns fill the
// row to 80. Cell k begins at column 16 + 4 * k, so cell 15 covers columns 76 to 79.
std::string CellRow(const std::string& name, const Cells& cells) {
  std::string row = name;
  row.resize(15, ' ');
  row += kBar;
  for (int k = 0; k < 16; ++k) row += "   .";
  // Each text must be four characters long; a shorter or longer one would shift the cells after it
  // and change the row's width.
  for (const auto& [k, text] : cells) row.replace(16 + 4 * k, 4, text);
  return row;
}

// Free text starts directly after the separator in column 16, and the row is padded to the full 80
// columns so that it can be compared with a screen row.
std::string TextRow(const std::string& name, const std::string& text) {
  std::string row = name;
  row.resize(15, ' ');
  row += kBar + text;
  row.resize(80, ' ');
  return row;
}

const std::string kBlankRow(80, ' ');

// Spans 03/10/87 08:00 to 20:00: the automatic scale is "1 Hour  ", 15
// minutes per column, so that cell k is the hour from 08:00 + k hours.
std::string AllocationReport() {
  // The order of the pages matters, since subtotals and totals add up what came before them. In
  // CRANE, cell 7 gets 2 * 9999 = 19998, shown as "x998", and cell 8 gets 6 * 9999 + 5542 = 65536,
  // shown as "x536"; a 16-bit sum would be 0 there and show a dot. The two starts after 20:00 do
  // not lengthen the span, because its end comes from the finishes.
  return Pages({
      Page("ACTIVITIES FOR CRANE",
           {"START          FINISH                                       UNITS\r\n",
            Activity("08:00", "20:00", "   7"),
            Activity("08:59", "20:00", "  12"),  // the same hour: 19
            Activity("09:00", "10:00", "   3"),  // graph_start + 4 steps: cell 1
            Activity("10:00", "11:00", "    "),  // blank: 0
            Activity("11:00", "12:00", "-  5"),  // passed over
            Activity("13:00", "14:00", "J123"), Activity("14:00", "15:00", "  AB"),
            Activity("15:00", "15:30", "9999"), Activity("15:30", "16:00", "9999"),
            Activity("16:00", "16:10", "9999"), Activity("16:10", "16:20", "9999"),
            Activity("16:20", "16:30", "9999"), Activity("16:30", "16:40", "9999"),
            Activity("16:40", "16:50", "9999"), Activity("16:50", "17:00", "9999"),
            Activity("16:55", "17:00", "5542"),  // 65536 in cell 8
            Activity("23:59", "20:00", "   1"),  // the last cell; the finish plays no part
            Activity("03/11/87 00:00", "20:00", "   1")}),  // after the last cell
      Page("Activities for HOIST", {Activity("09:30", "10:00", "   2")}),
      Page("activities sub GROUP A", {"  Subtotal\r\n"}),
      Page("ACTIVITIES DRW -- TEXT ROW ---Line of free text", {}),
      // Not a resource page: neither a row nor part of the span.
      Page("ACTIVITIES FORCE MAJEURE", {Activity("07:00", "23:00", "   8")}),
      Page("ACTIVITIES TOT ALL", {}),
      Page("ACTIVITIES FOR LOADER", {Activity("08:00", "09:00", "   4")}),
      Page("ACTIVITIES SUB AFTER TOTAL", {}),
      Page("ACTIVITIES CLR NEW TOTALS", {}),
      Page("ACTIVITIES SUB AFTER CLEAR", {}),
      Page("ACTIVITIES FOR EMPTY", {"no activities here\r\n"}),
      "ACTIVITIES FOR NO LINES",  // the heading ends with the form feed
      Page("ACTIVITIES FOR LAST", {Activity("08:00", "09:00", "   1")}),
  });
}

// The blank amount at 10:00 and the minus line at 11:00 both leave a dot, so cells 2 and 3 are not
// listed.
const Cells kCrane = {{0, "  19"}, {1, "   3"}, {5, " 123"}, {6, "  12"},
                      {7, "x998"}, {8, "x536"}, {15, "   1"}};
// CRANE and HOIST.
const Cells kGroupA = {{0, "  19"}, {1, "   5"}, {5, " 123"}, {6, "  12"},
                       {7, "x998"}, {8, "x536"}, {15, "   1"}};

// `value` right-aligned in four columns.
std::string Amount(int value) {
  std::string text = std::to_string(value);
  // `value` must have at most four digits; with five, the unsigned subtraction would wrap to a
  // huge length.
  return std::string(4 - text.size(), ' ') + text;
}

// Adding 100 and dropping the first digit keeps two digits for `i` from 0 to 99: 7 becomes 107,
// then "07", then "R07".
std::string ResourceName(int i) { return "R" + std::to_string(100 + i).substr(1); }

// 24 row pages, 16 of which fit on the screen: R01 to R20 with amounts 1 to
// 20 in cell 0, and subtotal and total rows between them.
std::string ScrollReport() {
  // A total also restarts the running subtotal. SUB REST follows TOT TEN, so it adds R11 to R20
  // only, which is 155, and not R06 to R10 as well, which would make 195.
  std::vector<std::string> pages;
  auto resource = [&pages](int i) {
    pages.push_back(
        Page("ACTIVITIES FOR " + ResourceName(i), {Activity("08:00", "20:00", Amount(i))}));
  };
  for (int i = 1; i <= 5; ++i) resource(i);
  pages.push_back(Page("ACTIVITIES SUB FIVE", {}));
  for (int i = 6; i <= 10; ++i) resource(i);
  pages.push_back(Page("ACTIVITIES TOT TEN", {}));
  for (int i = 11; i <= 20; ++i) resource(i);
  pages.push_back(Page("ACTIVITIES SUB REST", {}));
  pages.push_back(Page("ACTIVITIES TOT END", {}));
  return Pages(pages);
}

// The rows of ScrollReport in order, as the screen shows them, when each
// activity counts in the first `cells` cells.
std::vector<std::string> ScrollRows(int cells) {
  // These sums are written out by hand rather than computed, so they check the chart's adding up:
  // 1 to 5 make 15, 1 to 10 make 55, 11 to 20 make 155. REST and END agree because TOT TEN
  // restarted both sums.
  std::vector<std::string> rows;
  auto row = [&rows, cells](const std::string& name, int value) {
    Cells values;
    // The allocation chart needs one cell, the hour of the start. The level chart needs 13, since
    // an activity from 08:00 to 20:00 also counts in the hour beginning at 20:00.
    for (int k = 0; k < cells; ++k) values.push_back({k, Amount(value)});
    rows.push_back(CellRow(name, values));
  };
  auto resource = [&row](int i) { row(ResourceName(i), i); };
  for (int i = 1; i <= 5; ++i) resource(i);
  row("FIVE", 15);
  for (int i = 6; i <= 10; ++i) resource(i);
  row("TEN", 55);
  for (int i = 11; i <= 20; ++i) resource(i);
  row("REST", 155);
  row("END", 155);
  return rows;
}

// `count` rows of `rows` from `first` on.
std::vector<std::string> Slice(const std::vector<std::string>& rows, int first, int count) {
  // `first` + `count` must not exceed the number of rows; nothing here checks it.
  return std::vector<std::string>(rows.begin() + first, rows.begin() + first + count);
}

// One run of the program: the sign-on key, the chart's key, then `keys`.
class ResourceRun {
 public:
  // The file and the complete key sequence are in place before Run starts, so a test has to give
  // all its keys up front and can look only at the state the program ends in.
  void RunOn(const std::string& report, int chart_key, const std::string& keys) {
    s.WriteFile("DEMO.PRT", report);
    s.host().Type("x" + Ext(chart_key) + keys);
    s.Run("DEMO");
  }
  std::string Row(int row) { return s.Row(row); }
  std::string Text(int row, int column, int length) { return s.Text(row, column, length); }
  int Attribute(int row, int column) { return s.host().Attribute(row, column); }

  // Each run has its own scenario, and with it its own host and screen. Tests that go through a
  // table of cases therefore create a new ResourceRun per case instead of using the fixture's.
  Scenario s;
};

// ---- The allocation chart

class AllocationChartTest : public ::testing::Test, public ResourceRun {};

// Rows 1 and 2 hold title and scale, 4 and 5 the axis, 6 the span line, and the data begins in row
// 7. CLR and FORCE MAJEURE pages must leave no row, while a resource without activities still gets
// a row of dots.
TEST_F(AllocationChartTest, DrawsHeadingsAxisSpanLineAndRows) {
  RunOn(AllocationReport(), key::kF5, "");
  EXPECT_EQ(Row(1),
            ScreenRow({{0, "RESOURCE ALLOCATION FOR PROJECT: DEMO"}, {61, "03/15/87 09:30"}}));
  EXPECT_EQ(Row(2), ScreenRow({{0, "GRAPH START: 03/10/87 08:00"}, {61, "SCALE: 1 Hour  "}}));
  EXPECT_EQ(Row(3), kBlankRow);
  // The first label stands in columns 18 and 19, so its last digit is above the last column of
  // cell 0. The following labels are four columns apart, one for each cell.
  EXPECT_EQ(Row(4), ScreenRow({{11,
                                "DAY    10  10  10  10  10  10  10  10  10  10  10  10  10  "
                                "10  10  10"}}));
  EXPECT_EQ(Row(5), ScreenRow({{11,
                                "HOUR   08  09  10  11  12  13  14  15  16  17  18  19  20  "
                                "21  22  23"}}));
  // From 08:00 (column 19) up to and including the column of 20:00.
  EXPECT_EQ(Row(6), ScreenRow({{15, std::string(1, kBar)}, {19, std::string(49, kTopChar)}}));

  const std::string rows[] = {
      CellRow("CRANE", kCrane),
      CellRow("HOIST", {{1, "   2"}}),
      CellRow("GROUP A", kGroupA),
      TextRow("-- TEXT ROW ---", "Line of free text"),
      CellRow("ALL", kGroupA),
      CellRow("LOADER", {{0, "   4"}}),
      CellRow("AFTER TOTAL", {{0, "   4"}}),
      CellRow("AFTER CLEAR", {}),
      CellRow("EMPTY", {}),
      CellRow("NO LINES", {}),
      CellRow("LAST", {{0, "   1"}}),
  };
  std::vector<std::string> data(std::begin(rows), std::end(rows));
  // 17 rows from row 7 on reach row 23, so this also checks that nothing is drawn below the last
  // data row.
  data.resize(17, kBlankRow);
  EXPECT_TRUE(ScreenRowsAre(s.host(), 7, data));
}

// Each position is one character inside the part it names. Column 33 is where the project name
// begins, after the 33 characters of "RESOURCE ALLOCATION FOR PROJECT: ", and row 10 is the free
// text page, the fourth data row.
TEST_F(AllocationChartTest, Colours) {
  RunOn(AllocationReport(), key::kF5, "");
  const struct {
    int row, column, colour;
    const char* what;
  } cases[] = {
      {1, 0, kFormatColour, "title"},
      {1, 33, kDataBaseColour, "project name"},
      {1, 61, 3, "date and time"},
      {4, 18, kFormatColour, "label"},
      {6, 15, kFormatColour, "span separator"},
      {6, 19, kDataBaseColour, "TOP LINE colour"},
      {7, 0, kDataBaseColour, "row name"},
      {7, 15, kFormatColour, "row separator"},
      {7, 19, kDataBaseColour, "cell"},
      {10, 16, kDataBaseColour, "text row"},
  };
  for (const auto& c : cases) EXPECT_EQ(Attribute(c.row, c.column), c.colour) << c.what;
}

// G takes month, day, year, hour and minute as ten digits, so "G0310870801" sets 03/10/87 08:01.
// Cells are then counted from the new start, and an activity that began before it drops out even
// if it is still running.
TEST_F(AllocationChartTest, TimesAgainstAMovedGraphStart) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string keys;
    std::string row;
  } cases[] = {
      {"one minute before the graph start counts nowhere",
       {Activity("08:00", "20:00", "   7"), Activity("08:01", "09:00", "   2")},
       "G0310870801",
       CellRow("CREW", {{0, "   2"}})},
      {"the window moved one cell on",
       {Activity("08:00", "20:00", "   7"), Activity("09:00", "09:30", "   2"),
        Activity("10:00", "10:30", "   5")},
       Ext(key::kRight),
       CellRow("CREW", {{0, "   2"}, {1, "   5"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResourceRun r;
    r.RunOn(Pages({Page("ACTIVITIES FOR CREW", c.lines)}), key::kF5, c.keys);
    EXPECT_EQ(r.Text(2, 68, 8), "1 Hour  ");
    EXPECT_EQ(r.Row(7), c.row);
  }
}

// Rows scrolled off the top must still be added up. At offset 7 the first row shown is R07, yet
// TEN has to show 55, which includes R01 to R06.
TEST_F(AllocationChartTest, ScrollingKeepsSubtotalsAndTotals) {
  const std::vector<std::string> rows = ScrollRows(1);
  const std::string down = Ext(key::kDown);
  const struct {
    std::string keys;
    int offset;
  } cases[] = {
      {"", 0},
      {down, 1},
      {down + down + down + down + down + down, 6},
      {Ext(key::kPgDn), 8},  // as far as the data goes
      {Ext(key::kPgDn) + down, 8},
      {Ext(key::kPgDn) + Ext(key::kUp), 7},  // a Redraw that passes over seven rows
      {down + down + down + Ext(key::kUp), 2},
      {Ext(key::kPgDn) + Ext(key::kHome), 0},
      {Ext(key::kPgDn) + "+-", 8},  // rescaling keeps the scroll position
  };
  ResourceRun unscrolled;
  unscrolled.RunOn(ScrollReport(), key::kF5, "");
  std::vector<std::string> heading = ScreenRows(unscrolled.s.host());
  // Rows 0 to 6 lie above the first data row and are compared with those of a run that never
  // scrolled.
  heading.resize(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size());
    ResourceRun r;
    r.RunOn(ScrollReport(), key::kF5, c.keys);
    // The heading rows stay, the data rows show the rows from `offset` on.
    if (c.keys.find('+') == std::string::npos) {
      // The case with the rescaling keys is checked by its data rows alone.
      EXPECT_TRUE(ScreenRowsAre(r.s.host(), 0, heading));
    }
    EXPECT_TRUE(ScreenRowsAre(r.s.host(), 7, Slice(rows, c.offset, 16)));
  }
}

// The extra form feed lets the chart scroll one row further than the usual limit of 8. Ten Downs
// end at offset 9, not 10: rows 9 to 23 fill 15 lines, and the sixteenth, screen row 22, stays
// blank.
TEST_F(AllocationChartTest, DownPastAFinalFormFeedLeavesRow22Empty) {
  const std::vector<std::string> rows = ScrollRows(1);
  const std::string down = Ext(key::kDown);
  std::string keys;
  for (int i = 0; i < 8; ++i) keys += down;
  ResourceRun r;
  r.RunOn(ScrollReport() + "\f", key::kF5, keys + down + down);
  std::vector<std::string> shown = Slice(rows, 9, 15);
  shown.push_back(kBlankRow);
  EXPECT_TRUE(ScreenRowsAre(r.s.host(), 7, shown));
}

// Printing goes on past the screenful, so all 24 rows come out in one print job, and the screen is
// left at the last offset, 8.
TEST_F(AllocationChartTest, PrintContinuationRunsToTheEndOfTheFile) {
  RunOn(ScrollReport(), key::kF5, Ext(key::kF2));
  EXPECT_TRUE(ScreenRowsAre(s.host(), 7, Slice(ScrollRows(1), 8, 16)));
  EXPECT_EQ(s.host().printer_jobs_ended[0], 1);
  // The continuation is over: a key after it prints nothing more.
  ResourceRun more;
  more.RunOn(ScrollReport(), key::kF5, Ext(key::kF2) + Ext(key::kUp));
  // The first run's output serves as the reference: with an Up added after the print key, the
  // printed text must be identical.
  EXPECT_EQ(more.s.host().printed[0], s.host().printed[0]);
  EXPECT_EQ(more.s.host().printer_jobs_ended[0], 1);
  // A data row is recognised by the separator in column 15 and a name before it. The span line has
  // the same separator but a blank name, and so is left out; a row printed twice or skipped would
  // make the lists differ.
  std::vector<std::string> printed;
  for (const std::string& row : PrintedRows(s.host().printed[0]))
    if (row.size() > 15 && row[15] == kBar && row.compare(0, 15, std::string(15, ' ')) != 0)
      printed.push_back(row);
  EXPECT_EQ(printed, ScrollRows(1));
}

// JOB ONE has activities, but its page is no resource page and must not set the span. Text and
// subtotal pages are still drawn, though they do not count as resources either.
TEST_F(AllocationChartTest, WithoutResourcePagesTheChartStartsAtThePresent) {
  const std::string report = Pages({
      Page("JOB ONE", {Activity("08:00", "20:00", "   5")}),
      Page("ACTIVITIES DRW -- TEXT ROW ---no resources", {}),
      Page("ACTIVITIES SUB NONE", {}),
  });
  // Whatever span an earlier chart left behind: the graph start is the
  // clock's date and time, the scale the finest, and there is no span.
  const struct {
    const char* what;
    int first_key;
    std::string keys;
    const char* title;
  } cases[] = {
      {"F5 at the start", key::kF5, "", "RESOURCE ALLOCATION FOR PROJECT: "},
      {"F5 after the summary chart", key::kF4, Ext(key::kF5), "RESOURCE ALLOCATION FOR PROJECT: "},
      {"F6 after the summary chart", key::kF4, Ext(key::kF6), "RESOURCE LEVEL FOR PROJECT: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResourceRun r;
    r.RunOn(report, c.first_key, c.keys);
    // The comparison stops at the end of the title, so it tells the two charts apart without
    // checking the project name.
    EXPECT_EQ(r.Text(1, 0, static_cast<int>(std::strlen(c.title))), c.title);
    EXPECT_EQ(r.Row(2), ScreenRow({{0, "GRAPH START: 03/15/87 09:30"}, {61, "SCALE: 4 Mins  "}}));
    EXPECT_EQ(r.Row(3), kBlankRow);
    // At this scale a column is one minute and a cell four, so the labels run from 30 to 58 and on
    // to 30 in the next hour. There is one label row instead of two, which moves the span line up
    // to row 5 and the data to row 6.
    EXPECT_EQ(r.Row(4), ScreenRow({{11,
                                    "MINUTE 30  34  38  42  46  50  54  58  02  06  10  14  18  "
                                    "22  26  30"}}));
    EXPECT_EQ(r.Row(5), ScreenRow({{15, std::string(1, kBar)}}));
    EXPECT_EQ(r.Row(6), TextRow("-- TEXT ROW ---", "no resources"));
    EXPECT_EQ(r.Row(7), CellRow("NONE", {}));
    EXPECT_EQ(r.Row(8), kBlankRow);
  }
}

// ---- The level chart

class LevelChartTest : public ::testing::Test, public ResourceRun {};

std::string LevelReport() {
  // Seven equal activities overlap completely and add up to 7 * 9999 = 69993; cut to 16 bits that
  // would be 4457.
  std::vector<std::string> crew_b(7, Activity("10:00", "11:00", "9999"));
  return Pages({
      Page("ACTIVITIES FOR CREW A",
           {Activity("08:00", "10:00", "   3"), Activity("09:00", "11:00", "   3"),
            Activity("12:30", "13:30", "  10"), Activity("15:00", "16:00", "-  9"),
            Activity("19:00", "20:00", "   1")}),
      Page("ACTIVITIES FOR CREW B", crew_b),
      Page("ACTIVITIES TOT A AND B", {Activity("08:00", "20:00", "   7")}),
      Page("ACTIVITIES FOR CREW C", {Activity("08:30", "08:45", "   5")}),
      Page("ACTIVITIES FOR CREW D", {Activity("08:45", "08:50", "   5")}),
      Page("ACTIVITIES SUB C AND D", {}),
      Page("ACTIVITIES FOR STANDBY", {Activity("08:00", "20:00", "-  4")}),
      "ACTIVITIES FOR NOTHING",
      Page("ACTIVITIES DRW -- TEXT ROW ---free text", {}),
  });
}

// A cell shows the highest level reached in its hour, and an activity still counts at its finish.
// In CREW A the activity ending at 10:00 therefore meets the one that runs to 11:00 in cell 2,
// giving 6, and cell 3 keeps 3. The total adds its resources cell by cell, 6 + 69993 = 69999 in
// cell 2, and ignores the activity line on its own page.
TEST_F(LevelChartTest, HighestLevelWithinEachHour) {
  RunOn(LevelReport(), key::kF6, "");
  EXPECT_EQ(Row(1), ScreenRow({{0, "RESOURCE LEVEL FOR PROJECT: DEMO"}, {61, "03/15/87 09:30"}}));
  EXPECT_EQ(Attribute(1, 28), kDataBaseColour);
  EXPECT_EQ(Text(2, 68, 8), "1 Hour  ");
  EXPECT_EQ(Row(6), ScreenRow({{15, std::string(1, kBar)}, {19, std::string(49, kTopChar)}}));
  const std::string rows[] = {
      // Ends at 10:00, 11:00, 13:30 and 20:00 count in the hour they begin.
      CellRow("CREW A", {{0, "   3"},
                         {1, "   6"},
                         {2, "   6"},
                         {3, "   3"},
                         {4, "  10"},
                         {5, "  10"},
                         {11, "   1"},
                         {12, "   1"}}),
      CellRow("CREW B", {{2, "x993"}, {3, "x993"}}),  // 69993, not cut to 16 bits
      CellRow("A AND B", {{0, "   3"},
                          {1, "   6"},
                          {2, "x999"},
                          {3, "x996"},
                          {4, "  10"},
                          {5, "  10"},
                          {11, "   1"},
                          {12, "   1"}}),
      // The sum of the highest levels, not the highest level of the sum.
      CellRow("CREW C", {{0, "   5"}}),
      CellRow("CREW D", {{0, "   5"}}),
      CellRow("C AND D", {{0, "  10"}}),
      CellRow("STANDBY", {}),
      CellRow("NOTHING", {}),
      TextRow("-- TEXT ROW ---", "free text"),
  };
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Row(7 + i), rows[i]) << 7 + i;
  EXPECT_EQ(Row(16), kBlankRow);
}

// Entered from the level chart in the same run, the allocation chart must count each amount once,
// in the hour of its start: CREW B fills cell 2 but no longer cell 3.
TEST_F(LevelChartTest, TheAllocationChartOfTheSameFile) {
  RunOn(LevelReport(), key::kF6, Ext(key::kF5));
  EXPECT_EQ(Row(7), CellRow("CREW A", {{0, "   3"}, {1, "   3"}, {4, "  10"}, {11, "   1"}}));
  EXPECT_EQ(Row(8), CellRow("CREW B", {{2, "x993"}}));
  EXPECT_EQ(Row(12), CellRow("C AND D", {{0, "  10"}}));
}

// An activity that began before the window still adds to the level until it finishes. From 09:00
// on, 4 + 1 = 5 holds in cells 0 and 1, as the first ends at 10:30, and the second alone leaves 1
// up to cell 11, the hour of 20:00.
TEST_F(LevelChartTest, LevelCarriedInFromBeforeTheGraphStart) {
  const std::string report =
      Pages({Page("ACTIVITIES FOR CREW X",
                  {Activity("08:00", "10:30", "   4"), Activity("09:00", "20:00", "   1")})});
  Cells cells = {{0, "   5"}, {1, "   5"}};
  for (int k = 2; k <= 11; ++k) cells.push_back({k, "   1"});
  RunOn(report, key::kF6, "G0310870900");
  EXPECT_EQ(Text(2, 13, 14), "03/10/87 09:00");
  EXPECT_EQ(Row(7), CellRow("CREW X", cells));

  // The allocation chart counts only the activity that starts in the window.
  ResourceRun r;
  r.RunOn(report, key::kF5, "G0310870900");
  EXPECT_EQ(r.Row(7), CellRow("CREW X", {{0, "   1"}}));
}

// The line from 12:00 back to 09:00 must neither add its 5 nor take it away anywhere. The level
// stays 3 throughout, and 4 in cells 2 and 3, where the activity from 10:00 to 11:00 is added.
TEST_F(LevelChartTest, AFinishBeforeTheStartAddsNothing) {
  RunOn(Pages({Page("ACTIVITIES FOR CREW R",
                    {Activity("08:00", "20:00", "   3"), Activity("12:00", "09:00", "   5"),
                     Activity("10:00", "11:00", "   1")})}),
        key::kF6, "");
  // The span scan still takes the line's start and finish.
  EXPECT_EQ(Text(2, 13, 14), "03/10/87 08:00");
  EXPECT_EQ(Text(2, 68, 8), "1 Hour  ");
  Cells cells;
  for (int k = 0; k <= 12; ++k) cells.push_back({k, k == 2 || k == 3 ? "   4" : "   3"});
  EXPECT_EQ(Row(7), CellRow("CREW R", cells));
}

// The same rows and offsets as in the allocation chart, but with 13 cells filled per row, so the
// subtotals must survive scrolling in every one of those cells.
TEST_F(LevelChartTest, ScrollingKeepsSubtotalsAndTotals) {
  // Each activity runs from 08:00 to 20:00: cells 0 to 12.
  const std::vector<std::string> rows = ScrollRows(13);
  const struct {
    std::string keys;
    int offset;
  } cases[] = {{"", 0}, {Ext(key::kPgDn), 8}, {Ext(key::kPgDn) + Ext(key::kUp), 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size());
    ResourceRun r;
    r.RunOn(ScrollReport(), key::kF6, c.keys);
    EXPECT_TRUE(ScreenRowsAre(r.s.host(), 7, Slice(rows, c.offset, 16)));
  }
}

// The three groups fall into separate cells with different amounts, so a lost or overwritten
// activity would show: 4805 ones in cells 0 and 1, the 4806th line as 7 in cells 2 and 3, and the
// 4807th as 1 in cells 11 and 12.
TEST_F(LevelChartTest, PageWithMoreThan4805Activities) {
  std::vector<std::string> lines(4805, Activity("08:00", "09:00", "   1"));
  lines.push_back(Activity("10:00", "11:00", "   7"));  // once the record that replaced the last
  lines.push_back(Activity("19:00", "20:00", "   1"));
  RunOn(Pages({Page("ACTIVITIES FOR BIG CREW", lines)}), key::kF6, "");
  EXPECT_EQ(
      Row(7),
      CellRow("BIG CREW",
              {{0, "4805"}, {1, "4805"}, {2, "   7"}, {3, "   7"}, {11, "   1"}, {12, "   1"}}));
}

}  // namespace
}  // namespace planx
