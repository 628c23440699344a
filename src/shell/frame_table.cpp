#include "shell/frame_table.h"

#include <cstddef>
#include <iterator>

#include "charts/allocation_chart.h"
#include "charts/job_chart.h"
#include "charts/job_notes.h"
#include "charts/level_chart.h"
#include "charts/summary_chart.h"
#include "config/config_frame.h"
#include "help/help_frame.h"
#include "host/keys.h"

namespace planx {

namespace {

// F2 prints and F3 starts a fixup where a chart or the notes wait; the help
// frame may be fixed up but not printed. No frame waits with F3, but a
// current_frame_key of F3 counts with the charts (F3 to F9).
// clang-format off
constexpr FrameRow kRows[] = {
    {key::kF1, HelpFrame, "F1 ", "=HELP", 0, 1,
     {"This is HELP HELP          ", "               "},
     FrameHelp::kKeyDescriptions, false, true},
    {key::kF2, nullptr, "F2 ", "=PRINT             ", 40, 1,
     {"Prints the screen plus the", "lines below"},
     FrameHelp::kNone, false, false},
    {key::kF3, nullptr, "F3 ", "=FIXUP ", 0, 5,
     {"Used to alter the frame", "before printing"},
     FrameHelp::kNone, true, true},
    {key::kF4, SummaryChart, "F4 ", "=PROJECT", 40, 5,
     {"Summary schedule of the", "entire project"},
     FrameHelp::kChartCommands, true, true},
    {key::kF5, AllocationChart, "F5 ", "=RESOURCE ALLOCATION", 0, 9,
     {"Number of resources allocated", nullptr},
     FrameHelp::kChartCommands, true, true},
    {key::kF6, LevelChart, "F6 ", "=RESOURCE LEVEL", 40, 9,
     {"Highest level within each period", nullptr},
     FrameHelp::kChartCommands, true, true},
    // The job chart waits with F7 also when it was entered with F8.
    {key::kF7, SelectJobChart, "F7 ", "=SELECT JOB", 0, 13,
     {"Schedule by Job   ", "Names are listed"},
     FrameHelp::kNamedChartCommands, true, true},
    {key::kF8, ReselectJobChart, "F8 ", "=RE-SELECT JOB", 40, 13,
     {"Re-selects the last Job displayed", nullptr},
     FrameHelp::kNamedChartCommands, true, true},
    {key::kF9, JobNotes, "F9 ", "=JOB NOTES", 0, 17,
     {"Referenced notes from the last", "Job selected"},
     FrameHelp::kNamedChartCommands, true, true},
    {key::kF10, ConfigFrame, "F10", "=CONFIGURATION CONTROL", 40, 17,
     {"Sets optional parameters", nullptr},
     FrameHelp::kConfiguration, false, false},
};
// clang-format on

// Each key has one row, which FrameRowOf finds.
constexpr bool KeysUnique() {
  for (size_t i = 0; i < std::size(kRows); ++i)
    for (size_t j = i + 1; j < std::size(kRows); ++j)
      if (kRows[i].key == kRows[j].key) return false;
  return true;
}
static_assert(KeysUnique(), "one row a key");

}  // namespace

std::span<const FrameRow> FrameTable() { return kRows; }

const FrameRow* FrameRowOf(int key) {
  for (const FrameRow& row : kRows)
    if (row.key == key) return &row;
  return nullptr;
}

bool PrintsWhere(int frame_key) {
  const FrameRow* row = FrameRowOf(frame_key);
  return row != nullptr && row->prints;
}

bool FixupWhere(int frame_key) {
  const FrameRow* row = FrameRowOf(frame_key);
  return row != nullptr && row->fixup;
}

}  // namespace planx
