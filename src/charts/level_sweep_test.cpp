// The level sweep: hand-computed cases, and a comparison with the sweep
// written plainly, whose every search runs over the whole table.
#include "charts/level_sweep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace planx {
namespace {

// ---- The sweep as the chart defines it, with its O(n^2) searches

// The result of a search: the earliest time found and the sum of the
// amounts of all the records at exactly that time.
struct Found {
  bool exists = false;
  ScheduleTime time;
  uint32_t sum = 0;
};

// The earliest start (or end) later than `*after` (`after` null: a time
// below every date).
Found NextAfter(const std::vector<IntervalRecord>& table, const ScheduleTime* after, bool ends) {
  Found found;
  for (const IntervalRecord& record : table) {
    const ScheduleTime& time = ends ? record.end : record.start;
    if (after != nullptr && !(time > *after)) continue;
    if (!found.exists || time < found.time) {
      found.exists = true;
      found.time = time;
    }
  }
  for (const IntervalRecord& record : table)
    if (found.exists && (ends ? record.end : record.start) == found.time)
      found.sum += record.amount;
  return found;
}

CellValues PlainSweep(std::vector<IntervalRecord> table, const ScheduleTime& graph_start,
                      const TimeStep& step) {
  // A record that ends before it starts is left out.
  std::erase_if(table, [](const IntervalRecord& r) { return r.end < r.start; });
  // 1. An empty page gets one record of zeros.
  if (table.empty()) table.push_back(IntervalRecord{});
  // 2. An end that does not exist lies after every date, with sum 0.
  uint32_t level = 0;
  uint32_t highest = 0;
  ScheduleTime boundary = graph_start;
  Found start = NextAfter(table, nullptr, false);
  Found end = NextAfter(table, nullptr, true);
  CellValues cells{};
  for (int pass = 0; pass < 17; ++pass) {
    // 3. The events before the boundary.
    for (;;) {
      while (start.exists && (!end.exists || start.time < end.time) && start.time < boundary) {
        level += start.sum;
        if (!(level < highest)) highest = level;
        start = NextAfter(table, &start.time, false);
      }
      if (end.exists && end.time < boundary) {
        level -= end.sum;
        end = NextAfter(table, &end.time, true);
        continue;
      }
      break;
    }
    for (int i = 0; i < 4; ++i) AddStep(&boundary, step);
    // 4. The first pass gives no cell; the others give cells 0 to 15.
    if (pass > 0) cells[pass - 1] = highest;
    highest = level;
  }
  return cells;
}

// ---- Hand-computed cases

ScheduleTime At(int month, int day, int hour, int minute) {
  return ScheduleTime{87, static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                      static_cast<uint8_t>(hour), static_cast<uint8_t>(minute)};
}
ScheduleTime At(int hour, int minute) { return At(3, 10, hour, minute); }

IntervalRecord Record(ScheduleTime start, ScheduleTime end, uint32_t amount) {
  return IntervalRecord{start, end, amount};
}

CellValues Cells(std::initializer_list<uint32_t> first) {
  CellValues cells{};
  int k = 0;
  for (uint32_t value : first) cells[k++] = value;
  return cells;
}

// One hour per column from 08:00: cell k runs from 08:00 + 4k hours.
const ScheduleTime kGraphStart = At(8, 0);
constexpr TimeStep kHour{1, 0};

CellValues Sweep(std::vector<IntervalRecord> records, TimeStep step = kHour) {
  return LevelSweep(IntervalTable{std::move(records)}, kGraphStart, step);
}

TEST(LevelSweepTest, HandComputedRows) {
  constexpr TimeStep kTwoHours{2, 0};  // cell 0 from 08:00 to 16:00
  const struct {
    const char* what;
    std::vector<IntervalRecord> records;
    TimeStep step;
    CellValues cells;
  } cases[] = {
      {"empty page", {}, kHour, Cells({})},
      {"3 + 3 overlapping in one cell",
       {Record(At(8, 0), At(12, 0), 3), Record(At(10, 0), At(14, 0), 3)},
       kTwoHours,
       Cells({6})},
      {"back to back: the end goes first",
       {Record(At(8, 0), At(12, 0), 3), Record(At(12, 0), At(16, 0), 3)},
       kTwoHours,
       // The second ends exactly at the start of cell 1 and still counts there.
       Cells({3, 3})},
      {"started before the graph start, ends inside cell 2",
       {Record(At(6, 0), At(17, 0), 5)},
       kHour,
       Cells({5, 5, 5})},
      {"ends exactly at the start of cell 3",
       {Record(At(9, 0), At(20, 0), 2)},
       kHour,
       Cells({2, 2, 2, 2})},
      {"starts exactly at the start of cell 1",
       {Record(At(12, 0), At(13, 0), 4)},
       kHour,
       Cells({0, 4})},
      {"ended before the graph start", {Record(At(5, 0), At(7, 59), 9)}, kHour, Cells({})},
      {"ends exactly at the graph start: counts in cell 0",
       {Record(At(5, 0), At(8, 0), 9)},
       kHour,
       Cells({9})},
      {"runs past the window",
       {Record(At(23, 0), At(3, 14, 0, 0), 1)},
       kHour,
       Cells({0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
      {"the peak, not the sum, of one cell",
       {Record(At(8, 0), At(9, 0), 4), Record(At(9, 0), At(10, 0), 5),
        Record(At(10, 0), At(11, 0), 2)},
       kHour,
       Cells({5})},
      {"zero amounts", {Record(At(8, 0), At(20, 0), 0)}, kHour, Cells({})},
      {"a finish before the start adds nothing, as a zero length adds nothing",
       {Record(At(8, 0), At(20, 0), 3), Record(At(13, 0), At(9, 0), 5),
        Record(At(14, 0), At(14, 0), 5), Record(At(10, 0), At(11, 0), 1)},
       kHour,
       Cells({4, 3, 3, 3})},
      {"the only record ends before it starts", {Record(At(12, 0), At(9, 0), 2)}, kHour, Cells({})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sweep(c.records, c.step), c.cells) << c.what;
    EXPECT_EQ(PlainSweep(c.records, kGraphStart, c.step), c.cells) << c.what << " (plain)";
  }
}

TEST(LevelSweepTest, LevelsAbove65535AreNotWrapped) {
  std::vector<IntervalRecord> records(7, Record(At(8, 0), At(9, 0), 10000));
  EXPECT_EQ(Sweep(records), Cells({70000}));
}

TEST(LevelSweepTest, EveryRecordOfALargePageCounts) {
  // More records than the 64 KB work area once held: none replaces another.
  std::vector<IntervalRecord> records(4805, Record(At(8, 0), At(9, 0), 1));
  records.push_back(Record(At(3, 11, 4, 0), At(3, 11, 5, 0), 7));  // cell 5
  records.push_back(Record(At(8, 30), At(8, 45), 2));
  EXPECT_EQ(Sweep(records), Cells({4807, 0, 0, 0, 0, 7}));
}

// ---- The sorted sweep against the plain one

class PageGenerator {
 public:
  explicit PageGenerator(uint32_t seed) : random_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // A time on or near the grid of steps around the graph start, so that
  // equal times, cell boundaries and times before the graph start are common.
  ScheduleTime TimeNear(const ScheduleTime& graph_start, const TimeStep& step) {
    ScheduleTime time = graph_start;
    const int steps = Below(84) - 12;
    for (int i = 0; i < steps; ++i) AddStep(&time, step);
    for (int i = 0; i > steps; --i) SubtractStep(&time, step);
    if (Below(4) == 0) AddStep(&time, TimeStep{0, static_cast<uint8_t>(Below(60))});
    return time;
  }

  uint32_t Amount() {
    switch (Below(10)) {
      case 0: return std::uniform_int_distribution<uint32_t>()(random_);  // any 32-bit value
      case 1:
      case 2: return static_cast<uint32_t>(Below(10666));
      default: return static_cast<uint32_t>(Below(10));
    }
  }

  std::vector<IntervalRecord> Page(int count, const ScheduleTime& graph_start,
                                   const TimeStep& step) {
    std::vector<IntervalRecord> records;
    for (int i = 0; i < count; ++i) {
      IntervalRecord record{TimeNear(graph_start, step), TimeNear(graph_start, step), Amount()};
      // Mostly well-formed; now and then an end before the start.
      if (Below(8) != 0 && record.end < record.start) std::swap(record.start, record.end);
      records.push_back(record);
    }
    return records;
  }

 private:
  std::mt19937 random_;
};

struct Window {
  ScheduleTime graph_start;
  TimeStep step;
};

const Window kWindows[] = {
    {At(8, 0), {0, 1}},
    {At(8, 0), {0, 15}},
    {ScheduleTime{88, 2, 27, 22, 30}, {1, 30}},  // across a leap day
    {ScheduleTime{99, 12, 31, 23, 0}, {6, 0}},   // into year 100
    {At(1, 1, 0, 0), {547, 52}},
};

TEST(LevelSweepTest, EqualsThePlainSweepOnGeneratedPages) {
  PageGenerator generator(19870315);
  for (int page = 0; page < 1500; ++page) {
    const Window& window = kWindows[page % (sizeof kWindows / sizeof kWindows[0])];
    const int count = generator.Below(10) == 0 ? generator.Below(400) : generator.Below(40);
    const std::vector<IntervalRecord> records =
        generator.Page(count, window.graph_start, window.step);
    ASSERT_EQ(LevelSweep(IntervalTable{records}, window.graph_start, window.step),
              PlainSweep(records, window.graph_start, window.step))
        << "page " << page << ", " << count << " records";
  }
}

TEST(LevelSweepTest, EqualsThePlainSweepOnFullPages) {
  PageGenerator generator(4805);
  for (const Window& window : {kWindows[1], kWindows[3]}) {
    const std::vector<IntervalRecord> records =
        generator.Page(4805, window.graph_start, window.step);
    EXPECT_EQ(LevelSweep(IntervalTable{records}, window.graph_start, window.step),
              PlainSweep(records, window.graph_start, window.step));
  }
}

}  // namespace
}  // namespace planx
