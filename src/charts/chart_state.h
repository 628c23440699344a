// State shared by the chart frames and the job notes for one visit, and the
// job selection that lives for the whole run.
#pragma once

#include <cstdint>

#include "report/print_file_reader.h"
#include "report/schedule_time.h"

namespace planx {

struct ChartState {
  uint8_t GraphStart[14];
  // The span of the charted data, date and time with a blank between.
  uint8_t EarliestStart[14];
  uint8_t LatestFinish[14];
  int ScaleIndex = 0;
  bool ScaleChosen = false;
  int ScrollOffset = 0;
  ScheduleTime ColumnTime{};
  TimeStep Step{0, 1};

  ChartState();
};

struct JobState {
  uint8_t JobName[30];
  uint8_t RememberedJob[30];
  int ComparePrefix = 0;
  ReadMark JobPageMark{};

  JobState();
};

}  // namespace planx
