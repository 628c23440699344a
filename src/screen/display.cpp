/*
 * Puts the shared screen buffer on the host and keeps the clock in it up to date. RefreshClock
 * changes the buffer alone, so the new time appears with the next Present.
 */
#include "screen/display.h"

namespace planx {

void Display::Present() {
  host_.Show(screen_.cells, screen_.cursor);
  quiet_since_ms_ = host_.Milliseconds();
}

void Display::RefreshClock() {
  if (!TickClock(&clock_, host_.Now())) return;
  uint8_t colour = status_.DateTimeColour();
  if ((colour & 0x0F) == 0) return;
  WriteText(screen_, colour, clock_.text, 21, CellNumber(24, 59));
}

void Display::ShowProgress() {
  if (host_.Milliseconds() - quiet_since_ms_ < kProgressIntervalMs) return;
  RefreshClock();
  Present();
}

void Display::KeyTaken() { quiet_since_ms_ = host_.Milliseconds(); }

}  // namespace planx
