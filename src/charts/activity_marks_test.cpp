// The columns that activity lines cover and mark, found by the column times'
// keys, against the stepping from the graph start over many random rules
// and lines: the dates of the lines as they come, good or not.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "charts/column_rule.h"
#include "charts/page_rows.h"
#include "report/activity_line.h"
#include "report/schedule_time.h"

namespace planx {
namespace {

class RandomLines {
 public:
  explicit RandomLines(unsigned seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  // A graph start: mostly a real date of any year of the century, the ends
  // of the century often; now and then any bytes at all.
  ScheduleTime GraphStart() {
    if (Below(10) == 0) {
      return ScheduleTime{Byte(), Byte(), Byte(), Byte(), Byte()};
    }
    const int years[] = {0, 1, 98, 99, Below(100)};
    const uint8_t year = static_cast<uint8_t>(years[Below(5)]);
    const uint8_t month = static_cast<uint8_t>(1 + Below(12));
    return ScheduleTime{year, month, static_cast<uint8_t>(1 + Below(DaysInMonth(month, year))),
                        static_cast<uint8_t>(Below(24)), static_cast<uint8_t>(Below(60))};
  }

  ColumnRule Rule(int width) {
    return ColumnRule{GraphStart(), Scale(Below(kScaleCount)).per_column, width};
  }

  // The text of a date near the rule's columns (before the graph start,
  // among the columns or after the last one), or of any date of the
  // century, with a field now and then out of its range, blank, or of odd
  // characters.
  void DateText(const ColumnRule& rule, uint8_t* text) {
    ScheduleTime time = rule.graph_start;
    switch (Below(4)) {
      case 0:
        for (int i = Below(4); i > 0; --i) SubtractStep(&time, rule.step);
        break;
      case 1: AddSteps(&time, rule.step, Below(rule.width + 4)); break;
      case 2: AddSteps(&time, TimeStep{0, static_cast<uint8_t>(Below(60))}, 1); break;
      default:
        time = ScheduleTime{static_cast<uint8_t>(Below(100)), static_cast<uint8_t>(Below(14)),
                            static_cast<uint8_t>(Below(33)), static_cast<uint8_t>(Below(25)),
                            static_cast<uint8_t>(Below(61))};
    }
    std::memcpy(text, "00/00/00 00:00", kGraphStartLength);
    TimeToGraphStart(time, text);
    static constexpr std::string_view kOdd = " :;<=>?*AZ";
    static constexpr int kDigits[] = {0, 1, 3, 4, 6, 7, 9, 10, 12, 13};
    for (int i = Below(4) == 0 ? Below(4) : 0; i > 0; --i) {
      const int at = kDigits[Below(10)];
      text[at] = Below(3) == 0 ? static_cast<uint8_t>('0' + Below(10)) : kOdd[Below(10)];
    }
  }

  // An activity line of 160 columns: its start and finish near the rule's
  // columns (the finish before the start now and then), the markers, the
  // colour column and the reference flag of any kind.
  std::string Line(const ColumnRule& rule) {
    std::string line(160, ' ');
    uint8_t* bytes = reinterpret_cast<uint8_t*>(line.data());
    DateText(rule, bytes + activity_line::kStart);
    if (Below(5) == 0) {
      std::memcpy(bytes + activity_line::kFinish, bytes + activity_line::kStart, kGraphStartLength);
    } else {
      DateText(rule, bytes + activity_line::kFinish);
    }
    static constexpr std::string_view kMarkers = "* *x";
    line[activity_line::kStartMarker] = kMarkers[Below(4)];
    line[activity_line::kFinishMarker] = kMarkers[Below(4)];
    static constexpr std::string_view kColours = "    0123AJ@o?";
    line[activity_line::kColour] = kColours[Below(static_cast<int>(kColours.size()))];
    line[activity_line::kReferenceFlag] = kMarkers[Below(4)];
    line.replace(activity_line::kName, 8, "ACTIVITY");
    return line;
  }

  ClockTime Now(const ColumnRule& rule) {
    ScheduleTime time = rule.graph_start;
    AddSteps(&time, rule.step, Below(rule.width + 8));
    if (Below(4) == 0) time = GraphStart();
    return ClockTime{static_cast<uint16_t>(1900 + time.year % 200),
                     time.month,
                     time.day,
                     time.hour,
                     time.minute,
                     static_cast<uint8_t>(Below(60))};
  }

 private:
  uint8_t Byte() { return static_cast<uint8_t>(random_()); }
  std::mt19937 random_;
};

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

std::string Show(const CoveredSpan& span) {
  return std::to_string(span.first) + "-" + std::to_string(span.bar_end) + "-" +
         std::to_string(span.overdue_end);
}

// By the keys of the lines' texts, searched or walked, the columns are those
// that stepping from the graph start finds for the times the texts read as.
TEST(ActivityColumns, KeysOfTheLinesCoverWhatSteppingCovers) {
  RandomLines random(2027);
  ColumnTimes times;
  int ordered_rules = 0, searched_lines = 0, spans_in_window = 0;
  for (int round = 0; round < 4000; ++round) {
    const ColumnRule rule = random.Rule(1 + random.Below(kMaxBarWidth));
    UpdateColumnTimes(rule, &times);
    ColumnTimes walked = times;
    walked.ordered = false;
    ordered_rules += times.ordered ? 1 : 0;
    for (int activity = 0; activity < 16; ++activity) {
      const std::string line = random.Line(rule);
      const ClockTime now = random.Now(rule);
      const bool overdue = random.Below(2) == 0;
      const CoveredSpan stepped = CoveredColumns(
          rule, ActivityStart(Bytes(line)), ActivityFinish(Bytes(line)), overdue ? &now : nullptr);
      const uint64_t now_key = NowOrderKey(now);
      const uint64_t start = TextOrderKey(Bytes(line) + activity_line::kStart);
      const uint64_t finish = TextOrderKey(Bytes(line) + activity_line::kFinish);
      const uint64_t* until = overdue ? &now_key : nullptr;
      for (const ColumnTimes* by : {&times, &walked}) {
        const CoveredSpan found = CoveredKeyColumns(*by, start, finish, until);
        ASSERT_EQ(Show(found), Show(stepped))
            << line.substr(0, 30) << " round " << round << (by->ordered ? " searched" : " walked");
      }
      searched_lines += times.ordered ? 1 : 0;
      spans_in_window += stepped.first < stepped.overdue_end ? 1 : 0;
    }
  }
  // Both ways of counting ran, over lines that marked columns.
  EXPECT_GT(ordered_rules, 3000);
  EXPECT_LT(ordered_rules, 4000);
  EXPECT_GT(spans_in_window, searched_lines / 4);
}

// The marks of an activity line as the program made them by stepping, one
// column at a time.
void StepMarks(const MarkRule& marks, const ColumnRule& rule, const uint8_t* line,
               uint8_t* states) {
  const PlotIndex state = BarStateOf(line);
  const int override_colour = BarColourOverride(line, marks.help_colour);
  const uint8_t state_bit = state == kFinished    ? column_state::kFinished
                            : state == kInProcess ? column_state::kInProcess
                            : state == kSpecial   ? column_state::kSpecial
                                                  : column_state::kPlanned;
  const uint8_t bits = static_cast<uint8_t>(
      state_bit | (override_colour < 0 ? 0 : override_colour & column_state::kColours));
  const bool overdue = marks.flag_overdue && state == kInProcess;
  const CoveredSpan span = CoveredColumns(rule, ActivityStart(line), ActivityFinish(line),
                                          overdue ? &marks.now : nullptr);
  for (int c = span.first; c < span.bar_end; ++c) states[c] |= bits;
  for (int c = span.bar_end; c < span.overdue_end; ++c) states[c] |= column_state::kSpecial;
}

// Pages of random lines: every column's states and colours after each line
// as the stepping marks them, under random rules, colours and clocks, with
// over-due flagging on and off.
TEST(ActivityColumns, MarkActivityMarksTheSteppedColumns) {
  RandomLines random(86);
  ColumnTimes times;
  int marked_columns = 0;
  for (int page = 0; page < 3000; ++page) {
    const ColumnRule rule = random.Rule(kSummaryBarWidth);
    UpdateColumnTimes(rule, &times);
    MarkRule marks;
    marks.help_colour = static_cast<uint8_t>(random.Below(256));
    marks.flag_overdue = random.Below(2) == 0;
    marks.now = random.Now(rule);
    uint8_t expected[kSummaryBarWidth] = {};
    uint8_t states[kSummaryBarWidth] = {};
    for (int i = random.Below(24); i >= 0; --i) {
      const std::string line = random.Line(rule);
      StepMarks(marks, rule, Bytes(line), expected);
      MarkActivity(marks, times, Bytes(line), states);
      ASSERT_EQ(std::string(states, states + kSummaryBarWidth),
                std::string(expected, expected + kSummaryBarWidth))
          << line.substr(0, 30) << " page " << page;
    }
    for (const uint8_t column : states) marked_columns += column != 0 ? 1 : 0;
  }
  EXPECT_GT(marked_columns, 3000 * kSummaryBarWidth / 8);
}

// The cells of a row as shown one column at a time: the dot grid, or the
// state shown first of those marked (SPECIAL, IN-PROCESS, PLANNED, then
// FINISHED) in the colour marked or else the state's own.
Cell StepCell(const MarkRule& marks, uint8_t states, int column) {
  if ((states & column_state::kStates) == 0)
    return Cell{static_cast<uint8_t>(column % 4 == 0 ? '.' : ' '), marks.grid_colour};
  const PlotIndex state = (states & column_state::kSpecial)     ? kSpecial
                          : (states & column_state::kInProcess) ? kInProcess
                          : (states & column_state::kPlanned)   ? kPlanned
                                                                : kFinished;
  const uint8_t colour = states & column_state::kColours;
  return Cell{marks.plot.character[state], colour != 0 ? colour : marks.plot.colour[state]};
}

TEST(ActivityColumns, ColumnCellsShowTheFirstStateInItsColour) {
  RandomLines random(3);
  for (int row = 0; row < 2000; ++row) {
    MarkRule marks;
    for (int i = 0; i < kPlotCount; ++i) {
      marks.plot.character[i] = static_cast<uint8_t>(random.Below(256));
      marks.plot.colour[i] = static_cast<uint8_t>(random.Below(256));
    }
    marks.grid_colour = static_cast<uint8_t>(random.Below(256));
    // Rows of every density, most of them with runs of columns that no
    // activity covers, as a summary's rows have.
    const int density = 1 << random.Below(6);
    uint8_t states[kSummaryBarWidth];
    for (uint8_t& column : states)
      column = random.Below(density) == 0 ? static_cast<uint8_t>(random.Below(256)) : 0;
    Cell cells[kSummaryBarWidth];
    ColumnCells(marks, states, cells);
    for (int c = 0; c < kSummaryBarWidth; ++c) {
      const Cell expected = StepCell(marks, states[c], c);
      ASSERT_EQ(cells[c].ch, expected.ch) << "row " << row << " column " << c;
      ASSERT_EQ(cells[c].attr, expected.attr) << "row " << row << " column " << c;
    }
  }
}

}  // namespace
}  // namespace planx
