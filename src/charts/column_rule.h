// The column rule of the bar charts: which bar columns an activity covers
// under a graph start, a time per column and a bar width, found by stepping
// or by the column times of one rule; and what an activity line's markers
// and colour columns make of its bar.
#pragma once

#include <algorithm>
#include <cstdint>

#include "report/schedule_time.h"
#include "settings/configuration.h"

namespace planx {

// What the column rule needs: bar column 0's time, the time per column and
// the chart's bar width.
struct ColumnRule {
  ScheduleTime graph_start;
  TimeStep step;
  int width;
};

// Bar columns [first, bar_end) carry the bar; [bar_end, overdue_end) are the
// over-due extension, drawn as SPECIAL.
struct CoveredSpan {
  int first = 0;
  int bar_end = 0;
  int overdue_end = 0;
};

bool SameRule(const ColumnRule& a, const ColumnRule& b);

// Which bar columns an activity from `start` to `finish` covers. Columns are
// found by stepping from the graph start: the first column is the first
// whose time is not before the start; it is covered when the graph start is
// not after the finish, and so is each following column whose time is
// before the finish. With `overdue_until` (an in-process activity with
// over-due flagging on), the columns after that, or from the first column
// when there is no bar, are covered while their time is before that clock
// time. Nothing lies beyond the width.
CoveredSpan CoveredColumns(const ColumnRule& rule, const ScheduleTime& start,
                           const ScheduleTime& finish, const ClockTime* overdue_until);

constexpr int kMaxBarWidth = 80;

// The time of every bar column under one rule, stepped from the graph start
// once, for charts that place many bars under the same rule: `key` holds
// each time as its OrderKey, and kPastTheWidth past the width. When the keys
// never fall from one column to the next (true unless the year runs past
// 255 and wraps: `ordered`), the columns before a time are as many as the
// keys below it, counted without a walk by blocks of kBlock keys:
// `block_last` holds the last key of each.
struct ColumnTimes {
  static constexpr uint64_t kPastTheWidth = INT64_MAX;  // above every OrderKey
  static constexpr int kBlock = 8;
  static constexpr int kBlocks = (kMaxBarWidth + kBlock - 1) / kBlock;
  static constexpr int kKeys = (kBlocks + 1) * kBlock;  // a block past the last
  ColumnRule rule{};
  bool filled = false;
  bool ordered = false;
  uint64_t block_last[kBlocks];
  uint64_t key[kKeys];
};

// Makes `times` hold the column times of `rule`; steps only when they are
// not that rule's already.
void UpdateColumnTimes(const ColumnRule& rule, ColumnTimes* times);

// CoveredColumns by the column times: the same columns, without stepping.
CoveredSpan CoveredColumns(const ColumnTimes& times, const ScheduleTime& start,
                           const ScheduleTime& finish, const ClockTime* overdue_until);

// CoveredKeyColumns by walking the keys, for any column times.
CoveredSpan WalkKeyColumns(const ColumnTimes& times, uint64_t start, uint64_t finish,
                           const uint64_t* overdue_until);

// How many of the ordered keys are below `key`: the blocks of kBlock keys
// whose last key is below it, then the keys below it in the next block,
// each counted without a branch and each compare independent of the others
// (the keys past the width, and the last keys of the blocks past it, are
// above any time).
inline int CountKeysBelow(const ColumnTimes& times, uint64_t key) {
  int blocks_below = 0;
#pragma GCC unroll 16
  for (int b = 0; b < ColumnTimes::kBlocks; ++b) blocks_below += times.block_last[b] < key ? 1 : 0;
  const uint64_t* block = times.key + ColumnTimes::kBlock * blocks_below;
  int below = ColumnTimes::kBlock * blocks_below;
#pragma GCC unroll 16
  for (int i = 0; i < ColumnTimes::kBlock; ++i) below += block[i] < key ? 1 : 0;
  return below;
}

// CoveredColumns by order keys: OrderKey of the start and finish,
// NowOrderKey of the clock time an over-due bar runs to. Inline: it runs
// for every activity line of a printout.
inline CoveredSpan CoveredKeyColumns(const ColumnTimes& times, uint64_t start, uint64_t finish,
                                     const uint64_t* overdue_until) {
  if (!times.ordered) return WalkKeyColumns(times, start, finish, overdue_until);
  // With ordered keys the first column not before a time is the number of
  // columns before it, and each walk of the stepping ends there or where
  // it began.
  const int width = times.rule.width;
  const int first = CountKeysBelow(times, start);
  if (first >= width) return CoveredSpan{width, width, width};
  // Most bars end in the column they begin in: the finish is not after the
  // next column's time.
  const int bar_end = times.key[0] > finish            ? first
                      : finish <= times.key[first + 1] ? first + 1
                                                       : CountKeysBelow(times, finish);
  const int overdue_end =
      overdue_until != nullptr ? std::max(bar_end, CountKeysBelow(times, *overdue_until)) : bar_end;
  return CoveredSpan{first, bar_end, overdue_end};
}

// The bar state of an activity line by its markers (column 8 start, column
// 23 finish): kPlanned, kInProcess, kFinished or kSpecial.
PlotIndex BarStateOf(const uint8_t* line);

// The colour that an activity line's colour column (14) or reference flag
// (29) sets for its bar: the low four bits of a non-blank column 14; else
// `help_colour` when column 29 is "*"; else -1 (none).
int BarColourOverride(const uint8_t* line, uint8_t help_colour);

}  // namespace planx
