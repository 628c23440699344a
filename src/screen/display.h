// What the user sees: the screen buffer shown on the host, with the clock of
// row 24 kept up to date. The one place that draws the clock.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "report/clock.h"
#include "screen/screen_writer.h"
#include "settings/status_file.h"

namespace planx {

class Display {
 public:
  Display(Host& host, Screen& screen, ClockState& clock, StatusRecord& status)
      : host_(host), screen_(screen), clock_(clock), status_(status) {}

  // Shows the screen buffer on the host.
  void Present();
  // Reads the host clock; when the second has changed, shows the new clock
  // text at row 24, column 59 in the DATE/TIME colour (hidden when that
  // colour's low four bits are 0).
  void RefreshClock();
  // During long work: shows the screen, with the clock brought up to date,
  // once kProgressIntervalMs have passed since it was last shown or a key was
  // last taken. Work shorter than that shows nothing more.
  void ShowProgress();
  // A key has been taken: the work it starts counts its time from now.
  void KeyTaken();
  static constexpr uint64_t kProgressIntervalMs = 250;

 private:
  Host& host_;
  Screen& screen_;
  ClockState& clock_;
  StatusRecord& status_;
  // Host milliseconds when the screen was last shown or a key was last taken.
  uint64_t quiet_since_ms_ = 0;
};

}  // namespace planx
