#include "report/clock.h"

#include "console/screen_writer.h"
#include "shell/planx.h"
#include "shell/startup.h"

namespace planx {

void RefreshClock(Planx& planx) {
  CheckTermination(planx);
  UpdateClock(planx);
}

void UpdateClock(Planx& planx) {
  HostTime now = planx.host.Now();
  ClockState& clock = planx.clock;
  if (now.second == clock.last_second) return;
  clock.last_second = now.second;
  clock.time = ClockTime{static_cast<uint16_t>(now.year), static_cast<uint8_t>(now.month),
                         static_cast<uint8_t>(now.day),  static_cast<uint8_t>(now.hour),
                         static_cast<uint8_t>(now.minute), static_cast<uint8_t>(now.second)};
  BuildClockText(clock.time, clock.text);
  uint8_t colour = planx.status.DateTimeColour();
  if ((colour & 0x0F) == 0) return;
  Screen& screen = planx.screen;
  WriteText(screen, colour, clock.text, 21, CellNumber(24, 59));
}

}  // namespace planx
