// The clock on row 24, refreshed whenever the program waits or scans. Its
// time is also "now" for over-due activities.
#pragma once

#include <cstdint>

#include "report/schedule_time.h"

namespace planx {

class Planx;

struct ClockState {
  ClockTime time{};
  uint8_t text[21];
  int last_second = 255;

  ClockState() { InitialClockText(text); }
};

// Reads the host clock; when the second has changed, rebuilds the clock text
// and shows it at row 24, column 59 in the DATE/TIME colour (hidden when that
// colour's low four bits are 0). Never leaves the program, so that the print
// file reader's page callback can use it in the middle of a scan.
void UpdateClock(Planx& planx);

// UpdateClock, after taking the exit path when a termination signal has
// arrived.
void RefreshClock(Planx& planx);

}  // namespace planx
