/*
 * Turns a start, a finish and an optional over-due time into bar columns, either by stepping a
 * time along the rule or by comparing keys stored once per rule. UpdateColumnTimes has to fill a
 * ColumnTimes before the key versions read it; they leave it unchanged. The two functions at the
 * end read single bytes of an activity line to choose the bar's state and colour.
 */
#include "charts/column_rule.h"

#include <algorithm>
#include <cstdint>

#include "report/activity_line.h"

namespace planx {

namespace {

// How many of the first columns have a key below `key`, by the walk that
// the stepping does: for column times whose keys are not ordered.
int WalkBelow(const ColumnTimes& times, int column, uint64_t key) {
  while (column < times.rule.width && times.key[column] < key) ++column;
  return column;
}

}  // namespace

CoveredSpan CoveredColumns(const ColumnRule& rule, const ScheduleTime& start,
                           const ScheduleTime& finish, const ClockTime* overdue_until) {
  CoveredSpan span;
  ScheduleTime time = rule.graph_start;
  int column = 0;
  while (column < rule.width && time < start) {
    AddStep(&time, rule.step);
    ++column;
  }
  // The start lies past the last column, so all three bounds equal the width and both ranges are
  // empty.
  if (column == rule.width) return CoveredSpan{rule.width, rule.width, rule.width};
  span.first = column;
  if (!(rule.graph_start > finish)) {
    // The first column is taken before any comparison, so an activity whose start equals its
    // finish still gets one column.
    do {
      AddStep(&time, rule.step);
      ++column;
    } while (column < rule.width && time < finish);
  }
  span.bar_end = column;
  if (overdue_until != nullptr) {
    while (column < rule.width && CompareToNow(time, *overdue_until) < 0) {
      AddStep(&time, rule.step);
      ++column;
    }
  }
  span.overdue_end = column;
  return span;
}

bool SameRule(const ColumnRule& a, const ColumnRule& b) {
  return a.graph_start == b.graph_start && a.step.hours == b.step.hours &&
         a.step.minutes == b.step.minutes && a.width == b.width;
}

void UpdateColumnTimes(const ColumnRule& rule, ColumnTimes* times) {
  // The width is part of the comparison because it decides where the filler keys begin.
  if (times->filled && SameRule(times->rule, rule)) return;
  times->rule = rule;
  times->filled = true;
  const int width = rule.width;
  ScheduleTime time = rule.graph_start;
  bool ordered = true;
  for (int column = 0; column < width; ++column) {
    times->key[column] = OrderKey(time);
    // Equal neighbours still count as ordered; only a fall sends lookups to the walk.
    if (column > 0 && times->key[column] < times->key[column - 1]) ordered = false;
    AddStep(&time, rule.step);
  }
  times->ordered = ordered;
  // Counting reads whole blocks and the key after the first column, so the tail must hold high
  // keys: with width 64, keys 64 to 87. This comes before block_last, which copies from it.
  std::fill(times->key + width, times->key + ColumnTimes::kKeys, ColumnTimes::kPastTheWidth);
  for (int b = 0; b < ColumnTimes::kBlocks; ++b)
    times->block_last[b] = times->key[b * ColumnTimes::kBlock + ColumnTimes::kBlock - 1];
}

CoveredSpan WalkKeyColumns(const ColumnTimes& times, uint64_t start, uint64_t finish,
                           const uint64_t* overdue_until) {
  const int width = times.rule.width;
  CoveredSpan span;
  int column = WalkBelow(times, 0, start);
  if (column == width) return CoveredSpan{width, width, width};
  span.first = column;
  // With keys 10, 20, 30 and start and finish both 20, first is 1 and the walk begins at 2, giving
  // bar_end 2.
  if (times.key[0] <= finish) column = WalkBelow(times, column + 1, finish);
  span.bar_end = column;
  if (overdue_until != nullptr) column = WalkBelow(times, column, *overdue_until);
  span.overdue_end = column;
  return span;
}

CoveredSpan CoveredColumns(const ColumnTimes& times, const ScheduleTime& start,
                           const ScheduleTime& finish, const ClockTime* overdue_until) {
  // The 0 is never compared, since a null pointer is passed on in that case.
  const uint64_t now = overdue_until != nullptr ? NowOrderKey(*overdue_until) : 0;
  return CoveredKeyColumns(times, OrderKey(start), OrderKey(finish),
                           overdue_until != nullptr ? &now : nullptr);
}

PlotIndex BarStateOf(const uint8_t* line) {
  const bool started = line[activity_line::kStartMarker] == activity_line::kMarker;
  const bool finished = line[activity_line::kFinishMarker] == activity_line::kMarker;
  if (started) return finished ? kFinished : kInProcess;
  return finished ? kSpecial : kPlanned;
}

int BarColourOverride(const uint8_t* line, uint8_t help_colour) {
  const uint8_t colour = line[activity_line::kColour];
  // The digit '4' (0x34) gives 4; '0' gives colour 0, which still overrides because only -1 means
  // none.
  if (colour != ' ') return colour & 0x0F;
  if (line[activity_line::kReferenceFlag] == activity_line::kMarker) return help_colour;
  return -1;
}

}  // namespace planx
