/*
 * Refreshes the clock's time and text from host time only when the seconds value differs from the
 * last one taken.
 */
#include "report/clock.h"

namespace planx {

bool TickClock(ClockState* clock, const HostTime& now) {
  // last_second starts at 255, which no real second equals, so the first call refreshes.
  if (now.second == clock->last_second) return false;
  clock->last_second = now.second;
  clock->time = ClockTime{static_cast<uint16_t>(now.year),  static_cast<uint8_t>(now.month),
                          static_cast<uint8_t>(now.day),    static_cast<uint8_t>(now.hour),
                          static_cast<uint8_t>(now.minute), static_cast<uint8_t>(now.second)};
  BuildClockText(clock->time, clock->text);
  return true;
}

}  // namespace planx
