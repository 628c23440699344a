/*
 * Checks the chart frame in three stages: activity times to bar columns, date texts and the choice
 * of a scale, then a drawn screen. The first two call plain functions on tables of cases and need
 * no program object. The column tests run each activity through both forms of CoveredColumns,
 * stepping from the rule and looking up in ColumnTimes, and expect equal results. The drawing
 * tests build a Planx on a fake host, set the chart state by hand, call Redraw directly and read
 * the result back from the screen cells, so the key loop, which does not return, is never entered.
 */
#include "charts/chart_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/fake_host.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"
#include "temp_dir.h"

namespace planx {
namespace {

// Takes the date in the order of the date texts, month first, and reorders it for ScheduleTime,
// whose first field is the year. The year is the short form, 87, because it must fit eight bits;
// ClockTime in the cases below takes 1987.
ScheduleTime At(int month, int day, int year, int hour, int minute) {
  return ScheduleTime{static_cast<uint8_t>(year), static_cast<uint8_t>(month),
                      static_cast<uint8_t>(day), static_cast<uint8_t>(hour),
                      static_cast<uint8_t>(minute)};
}

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// ---- The column rule

TEST(ChartFrameColumnRule, CoversTheColumnsFromStartToFinish) {
  // One hour per column from 03/01/87 00:00: bar column j is hour j.
  const ColumnRule rule{At(3, 1, 87, 0, 0), TimeStep{1, 0}, 49};
  // An over-due time rounds up to a column as a finish does: 04:30 ends at 5 and 06:00 at 6. With
  // 02:00, before the finish at 03:00, the end stays at 3.
  const ClockTime now_0430{1987, 3, 1, 4, 30, 0};
  const ClockTime now_0600{1987, 3, 1, 6, 0, 0};
  const ClockTime now_0200{1987, 3, 1, 2, 0, 0};
  // Both edges round up to a column time: 05:10 gives first 6, and 05:40 would end there too, so
  // the end becomes 7 to keep the bar one column wide. That minimum also holds for a finish
  // exactly at the graph start (0 to 1), but not for one before it (0 to 0). Ends are exclusive
  // and stop at the width, 49; a start beyond the window puts all three values there.
  const struct {
    const char* name;
    ScheduleTime start, finish;
    const ClockTime* overdue_until;
    int first, bar_end, overdue_end;
  } cases[] = {
      {"start equals finish", At(3, 1, 87, 5, 0), At(3, 1, 87, 5, 0), nullptr, 5, 6, 6},
      {"shorter than a column", At(3, 1, 87, 5, 10), At(3, 1, 87, 5, 40), nullptr, 6, 7, 7},
      {"starts inside a column", At(3, 1, 87, 5, 30), At(3, 1, 87, 8, 0), nullptr, 6, 8, 8},
      {"finish inside a column", At(3, 1, 87, 5, 0), At(3, 1, 87, 7, 1), nullptr, 5, 8, 8},
      {"started before graph start", At(2, 28, 87, 10, 0), At(3, 1, 87, 3, 0), nullptr, 0, 3, 3},
      {"finishes at graph start", At(2, 28, 87, 10, 0), At(3, 1, 87, 0, 0), nullptr, 0, 1, 1},
      {"finished before graph start", At(2, 27, 87, 0, 0), At(2, 28, 87, 23, 59), nullptr, 0, 0, 0},
      {"finished before, over-due", At(2, 27, 87, 0, 0), At(2, 28, 87, 23, 59), &now_0430, 0, 0, 5},
      {"over-due after the bar", At(3, 1, 87, 1, 0), At(3, 1, 87, 3, 0), &now_0600, 1, 3, 6},
      {"over-due, not yet due", At(3, 1, 87, 1, 0), At(3, 1, 87, 3, 0), &now_0200, 1, 3, 3},
      {"starts after the window", At(3, 3, 87, 2, 0), At(3, 4, 87, 0, 0), &now_0600, 49, 49, 49},
      {"starts at the last column", At(3, 3, 87, 0, 0), At(3, 4, 87, 0, 0), nullptr, 48, 49, 49},
      {"runs past the window", At(3, 1, 87, 10, 0), At(3, 9, 87, 0, 0), nullptr, 10, 49, 49},
  };
  ColumnTimes times;
  // The table has to be filled from the rule before the lookup form is used, since that form is
  // not given the rule.
  UpdateColumnTimes(rule, &times);
  for (const auto& c : cases) {
    for (const bool by_table : {false, true}) {
      const CoveredSpan span = by_table ? CoveredColumns(times, c.start, c.finish, c.overdue_until)
                                        : CoveredColumns(rule, c.start, c.finish, c.overdue_until);
      EXPECT_EQ(span.first, c.first) << c.name << (by_table ? " (table)" : "");
      EXPECT_EQ(span.bar_end, c.bar_end) << c.name << (by_table ? " (table)" : "");
      EXPECT_EQ(span.overdue_end, c.overdue_end) << c.name << (by_table ? " (table)" : "");
    }
  }
}

// The column times give the stepped columns for any rule and activity,
// month and year ends, leap days, over-due extensions and a rule changed
// between calls included.
TEST(ChartFrameColumnRule, ColumnTimesCoverWhatSteppingCovers) {
  // A fixed seed makes a failing round come up again on the next run with the same library.
  std::srand(11);
  const auto below = [](int n) { return std::rand() % n; };
  // The day runs to 31 in any month, so dates such as 02/31 occur, and the two forms must agree on
  // those as well.
  const auto some_time = [&] {
    return At(1 + below(12), 1 + below(31), 83 + below(4), below(24), below(60));
  };
  ColumnTimes times;
  for (int round = 0; round < 3000; ++round) {
    const TimeStep step = Scale(below(kScaleCount)).per_column;
    const ColumnRule rule{some_time(), step, 1 + below(kMaxBarWidth)};
    UpdateColumnTimes(rule, &times);
    for (int activity = 0; activity < 8; ++activity) {
      const ScheduleTime start = some_time();
      // About a third of the activities have no length. The others draw their finish
      // independently, so it may lie before the start.
      const ScheduleTime finish = below(3) == 0 ? start : some_time();
      const ClockTime until{
          static_cast<uint16_t>(1983 + below(5)), static_cast<uint8_t>(1 + below(12)),
          static_cast<uint8_t>(1 + below(28)),    static_cast<uint8_t>(below(24)),
          static_cast<uint8_t>(below(60)),        0};
      const ClockTime* overdue = below(2) == 0 ? &until : nullptr;
      const CoveredSpan stepped = CoveredColumns(rule, start, finish, overdue);
      const CoveredSpan looked_up = CoveredColumns(times, start, finish, overdue);
      ASSERT_EQ(looked_up.first, stepped.first) << round;
      ASSERT_EQ(looked_up.bar_end, stepped.bar_end) << round;
      ASSERT_EQ(looked_up.overdue_end, stepped.overdue_end) << round;
    }
  }
}

TEST(ChartFrameColumnRule, StepsAcrossMonthEnds) {
  // Four days per column from 02/20/84: column 2 is 02/28, column 3 03/03
  // (1984 has a February 29).
  const ColumnRule rule{At(2, 20, 84, 0, 0), TimeStep{96, 0}, 64};
  // 03/01 lies between column 2 (02/28) and column 3 (03/03), so the start rounds up to 3, and the
  // one-column minimum gives the end 4.
  const CoveredSpan span = CoveredColumns(rule, At(3, 1, 84, 0, 0), At(3, 1, 84, 0, 0), nullptr);
  EXPECT_EQ(span.first, 3);
  EXPECT_EQ(span.bar_end, 4);
}

TEST(ChartFrameBarState, MarkersAndColourOverrides) {
  // Column 8 holds the start marker and column 23 the finish marker: the first alone means in
  // process, both finished, the second alone special. Column 14 may hold a colour character, where
  // '1' gives 1, 'J' 10 and '@' 0. A '*' in column 29 gives the reference colour passed in, here
  // 12, unless column 14 has already set one. -1 means no override.
  const struct {
    const char* line;
    PlotIndex state;
    int colour;
  } cases[] = {
      {"03/01/87 08:00 03/02/87 17:00  Planned", kPlanned, -1},
      {"03/01/87*08:00 03/02/87 17:00  In process", kInProcess, -1},
      {"03/01/87*08:00 03/02/87*17:00  Finished", kFinished, -1},
      {"03/01/87 08:00 03/02/87*17:00  Special", kSpecial, -1},
      {"03/01/87 08:00103/02/87 17:00  Colour 1", kPlanned, 1},
      {"03/01/87 08:00J03/02/87 17:00*Colour column before flag", kPlanned, 10},
      {"03/01/87 08:00@03/02/87 17:00  Colour 0", kPlanned, 0},
      {"03/01/87 08:00 03/02/87 17:00*Reference flag", kPlanned, 12},
      {"03/01/87 08:00 03/02/87 17:00NOther flag", kPlanned, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BarStateOf(Bytes(c.line)), c.state) << c.line;
    EXPECT_EQ(BarColourOverride(Bytes(c.line), 12), c.colour) << c.line;
  }
}

// ---- The span texts

TEST(ChartFrameSpanTexts, YearThenMonthAndDayThenTime) {
  // The last two cases put the bytes 0xFF and 0x00 in the year, which must sort after and before
  // any digit, so bytes have to compare as unsigned. Their literals are split because a hex escape
  // would otherwise take in the "0" that follows.
  const struct {
    const char* a;
    const char* b;
    int order;
    // clang-format off
  } cases[] = {
      {"12/31/86 23:59", "01/01/87 00:00", -1},  // the year decides first
      {"03/01/87 10:00", "02/28/87 23:00", 1},   // then month and day
      {"03/01/87 10:00", "03/01/87 09:59", 1},   // then hour and minute
      {"03/01/87*10:00", "03/01/87 10:00", 0},   // the marker column is not compared
      {"03/01/87 10:00", "00/00/\xFF" "0 00:00", -1},
      {"03/01/87 10:00", "00/00/\x00" "0 00:00", 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Copied by length, since one case has a zero byte inside the text where a string copy would
    // stop.
    uint8_t a[14], b[14];
    std::memcpy(a, c.a, 14);
    std::memcpy(b, c.b, 14);
    EXPECT_EQ(CompareSpanTexts(a, b), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, so each case tests both directions.
    EXPECT_EQ(CompareSpanTexts(b, a), -c.order) << c.b << " vs " << c.a;
  }
}

TEST(ChartFrameSpanTexts, GraphStartGetsABlankBetweenDateAndTime) {
  uint8_t graph_start[14];
  CopyDateTimeText(Bytes("03/01/87*10:00"), graph_start);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(graph_start), 14), "03/01/87 10:00");
}

// ---- The automatic scale

TEST(ChartFrameAutomaticScale, FinestScaleThatReachesTheSpanEnd) {
  const ScheduleTime start = At(3, 1, 87, 0, 0);
  // Index 34 is one minute per column, so 48 steps reach exactly 48 minutes: enough for "not
  // before", but "later than" has to go on to 33. Likewise index 26 is 15 minutes, and 48 of those
  // make exactly 12 hours.
  const struct {
    const char* name;
    ScheduleTime end;
    int steps;
    bool later_than;
    int index;
  } cases[] = {
      {"span end at the graph start", start, 48, false, 34},
      {"48 minutes, not before", At(3, 1, 87, 0, 48), 48, false, 34},
      {"48 minutes, later than", At(3, 1, 87, 0, 48), 48, true, 33},
      {"49 minutes, not before", At(3, 1, 87, 0, 49), 48, false, 33},
      {"59 minutes with 59 steps", At(3, 1, 87, 0, 59), 59, false, 34},
      {"12 hours", At(3, 1, 87, 12, 0), 48, false, 26},
      {"12 hours, later than", At(3, 1, 87, 12, 0), 48, true, 25},
      {"twelve years", At(3, 1, 99, 0, 0), 48, false, 3},
      {"out of reach", At(1, 1, 250, 0, 0), 48, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseScale(start, c.end, c.steps, c.later_than), c.index) << c.name;
}

// ---- Redraw: label rows, fixed rows and the heading row count

// The hooks of the test chart mark the first cell of the row they get.
int OneFixedRow(Planx& planx, const ChartKind&, int first_row) {
  WriteText(planx.screen, 0x07, "F", first_row, 0);
  // The count moves the data rows down: with the fixed row at 6, the "D" lands on row 7.
  return 1;
}
void MarkDataRows(Planx& planx, const ChartKind&, int first_row) {
  WriteText(planx.screen, 0x07, "D", first_row, 0);
}
// These three fill hooks that the table requires but Redraw does not call.
void NoRestart(Planx&, const ChartKind&) {}
bool NoRow(Planx&, const ChartKind&) { return false; }
void NoDraw(Planx&, const ChartKind&, int) {}

// Members are built in the order they are declared: the host needs the directory's path and the
// Planx needs the host, so that order must stay.
class ChartFrameRedraw : public ::testing::Test {
 protected:
  ChartFrameRedraw() : host(directory_.path() + "/"), planx(host) {
    std::memcpy(planx.chart.graph_start, "03/30/87 00:00", 14);
    std::memcpy(planx.chart.latest_finish, "05/15/87 00:00", 14);
  }
  std::string Text(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c)
      text += static_cast<char>(ReadCell(planx.screen, CellNumber(row, c)).ch);
    return text;
  }
  // The label column serves as the axis column too. With 30, the 49 bar columns take screen
  // columns 31 to 79, up to the right edge.
  ChartKind Kind(int label_column, int label_count) const {
    return ChartKind{0x3E,   "TEST       : ", label_column, label_count, label_column, 49,
                     48,     false,           NoRestart,    OneFixedRow, MarkDataRows, NoRow,
                     NoDraw, nullptr};
  }

  TempDir directory_{"planx-chart"};
  FakeHost host;
  Planx planx;
};

TEST_F(ChartFrameRedraw, ChoosesTheScaleAndDrawsOneLabelRowPerFlag) {
  // No scale is chosen yet, so this call also goes through the automatic choice, which the later
  // tests bypass by setting scale_chosen.
  Redraw(planx, Kind(30, 13), DrawnAfter::kScan);
  // 46 days need 48 columns of 24 hours: "4 Days  ", month and day rows.
  EXPECT_EQ(Text(2, 68, 8), "4 Days  ");
  EXPECT_EQ(Text(4, 23, 57), "MONTH  03  04  04  04  04  04  04  04  05  05  05  05  05");
  EXPECT_EQ(Text(5, 23, 57), "DAY    30  03  07  11  15  19  23  27  01  05  09  13  17");
  EXPECT_EQ(Text(6, 0, 1), "F");
  EXPECT_EQ(Text(7, 0, 1), "D");
  // Rows 0 to 6 stay above the data: label rows 4 and 5 and the fixed row 6 are included.
  EXPECT_EQ(planx.output.heading_row_count, 7);
}

TEST_F(ChartFrameRedraw, ScheduleSlipShiftsTheLabelsOnly) {
  planx.chart.scale_chosen = true;
  planx.chart.scale_index = 13;
  // A slip of 24 hours turns the first label from 03/30 into 03/31, while the rule that places the
  // bars still starts at 03/30.
  planx.config.schedule_slip = TimeStep{24, 0};
  const ChartKind kind = Kind(30, 13);
  Redraw(planx, kind, DrawnAfter::kScan);
  EXPECT_EQ(Text(5, 23, 57), "DAY    31  04  08  12  16  20  24  28  02  06  10  14  18");
  EXPECT_EQ(RuleOf(planx.chart, kind).graph_start, At(3, 30, 87, 0, 0));
}

TEST_F(ChartFrameRedraw, LabelsStopAtTheRightEdge) {
  planx.chart.scale_chosen = true;
  planx.chart.scale_index = 13;
  // Label 15, the last, stands at 18 + 4 * 15 = 78 and so fills columns 78 and 79, leaving no room
  // for blanks after it.
  Redraw(planx, Kind(18, 16), DrawnAfter::kScan);
  EXPECT_EQ(Text(4, 11, 5), "MONTH");
  EXPECT_EQ(Text(4, 76, 4), "  05");
  // Nothing of the last label's blanks spills into the next row.
  EXPECT_EQ(ReadCell(planx.screen, CellNumber(5, 0)).attr, planx.DataBaseColour());
}

TEST_F(ChartFrameRedraw, ThreeLabelRowsForEightyMinutes) {
  planx.chart.scale_chosen = true;
  planx.chart.scale_index = 25;  // "80 Mins ": day, hour and minute
  Redraw(planx, Kind(15, 16), DrawnAfter::kScan);
  EXPECT_EQ(Text(4, 8, 3), "DAY");
  EXPECT_EQ(Text(5, 8, 4), "HOUR");
  // Labels are four columns of 20 minutes apart, so the minutes run 00, 80 (20), 160 (40), 240
  // (00) and 320 (20).
  EXPECT_EQ(Text(6, 8, 25), "MINUTE 00  20  40  00  20");
  EXPECT_EQ(Text(7, 0, 1), "F");
  EXPECT_EQ(planx.output.heading_row_count, 8);
}

}  // namespace
}  // namespace planx
