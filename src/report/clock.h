// The clock on row 24, refreshed whenever the program waits or scans. Its
// time is also "now" for over-due activities. The clock only keeps the time
// and its text; the display shows it (Display::RefreshClock).
#pragma once

#include <cstdint>

#include "host/host.h"
#include "report/schedule_time.h"

namespace planx {

struct ClockState {
  ClockTime time{};
  uint8_t text[21];
  int last_second = 255;

  ClockState() { InitialClockText(text); }
};

// Brings the clock to `now`. True when the second has changed: the time and
// the text are new and want showing.
bool TickClock(ClockState* clock, const HostTime& now);

}  // namespace planx
