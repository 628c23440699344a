#include "charts/level_sweep.h"

#include <algorithm>

namespace planx {

namespace {

// A time as one number with the order of ScheduleTime: year, month, day,
// hour and minute, most significant first.
uint64_t TimeKey(const ScheduleTime& time) {
  return (uint64_t{time.year} << 32) | (uint64_t{time.month} << 24) | (uint64_t{time.day} << 16) |
         (uint64_t{time.hour} << 8) | time.minute;
}

// All the records that start (or end) at one time, with the sum of their
// amounts.
struct Event {
  uint64_t time;
  uint32_t sum;
};

// The distinct start times (or end times) of the table in ascending order,
// each with the sum of the amounts of the records at that time. A record
// that ends before it starts runs at no time and gives no event: its end
// would take its amount off the level before its start added it.
void CollectEvents(const IntervalTable& table, bool ends, std::vector<Event>* events) {
  events->clear();
  events->reserve(table.records.size());
  for (const IntervalRecord& record : table.records) {
    if (record.end < record.start) continue;
    events->push_back(Event{TimeKey(ends ? record.end : record.start), record.amount});
  }
  std::sort(events->begin(), events->end(),
            [](const Event& a, const Event& b) { return a.time < b.time; });
  size_t merged = 0;
  for (size_t i = 0; i < events->size(); ++i) {
    Event& event = (*events)[i];
    if (merged > 0 && (*events)[merged - 1].time == event.time) {
      (*events)[merged - 1].sum += event.sum;
    } else {
      (*events)[merged++] = event;
    }
  }
  events->resize(merged);
}

}  // namespace

CellValues LevelSweep(const IntervalTable& table, const ScheduleTime& graph_start,
                      const TimeStep& step) {
  std::vector<Event> starts;
  std::vector<Event> ends;
  CollectEvents(table, false, &starts);
  CollectEvents(table, true, &ends);

  CellValues cells{};
  uint32_t level = 0;
  uint32_t highest = 0;
  size_t next_start = 0;  // starts.size(): no further start
  size_t next_end = 0;    // ends.size(): the end lies after every date
  ScheduleTime boundary = graph_start;
  // The first pass covers the time before the graph start; pass k + 1 ends
  // at the end of cell k.
  for (int pass = 0; pass <= kCellCount; ++pass) {
    const uint64_t limit = TimeKey(boundary);
    for (;;) {
      while (next_start < starts.size() &&
             (next_end == ends.size() || starts[next_start].time < ends[next_end].time) &&
             starts[next_start].time < limit) {
        level += starts[next_start].sum;
        if (level >= highest) highest = level;
        ++next_start;
      }
      if (next_end == ends.size() || ends[next_end].time >= limit) break;
      level -= ends[next_end].sum;
      ++next_end;
    }
    AddSteps(&boundary, step, 4);
    if (pass > 0) cells[pass - 1] = highest;
    highest = level;
  }
  return cells;
}

}  // namespace planx
