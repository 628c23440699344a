// The highest level of one resource within each of the 16 periods of the
// resource charts, from the activities of the resource's page.
//
// The level at a time is the sum of the amounts of the activities that run
// then. The sweep goes through the distinct start times and the distinct end
// times in ascending order, with these rules:
// - an end and a start at the same time take the end first, so activities
//   that follow one another do not add up;
// - a start that falls exactly on a cell boundary counts in the later cell;
// - a cell's highest level starts from the level at its boundary before the
//   ends that fall exactly on the boundary are taken off, and grows with
//   each start inside the cell;
// - the level of the time before the first cell is carried into it;
// - a record whose end lies before its start adds nothing, as one that ends
//   where it starts adds nothing.
// Sums are unsigned 32-bit numbers (arithmetic modulo 2^32).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "report/schedule_time.h"

namespace planx {

// A resource row has one value per period of four bar columns.
constexpr int kCellCount = 16;
using CellValues = std::array<uint32_t, kCellCount>;

// One activity of a resource page.
struct IntervalRecord {
  ScheduleTime start;
  ScheduleTime end;
  uint32_t amount = 0;
};

// The records of one resource page in the order of its lines. It has no
// fixed capacity; the chart keeps one table and refills it page by page so
// that its memory is reused.
struct IntervalTable {
  std::vector<IntervalRecord> records;
};

// The highest level within each cell k, the period from `graph_start` +
// 4k steps up to, not including, `graph_start` + 4(k+1) steps; the cell
// boundaries are found by stepping. An empty table gives zeros. Sorts the
// start and end times once and merges them: n log n for n records.
CellValues LevelSweep(const IntervalTable& table, const ScheduleTime& graph_start,
                      const TimeStep& step);

}  // namespace planx
