/*
 * Latches requests to end the run: both overloads with extra data funnel into the plain Request,
 * which keeps the first screen until CarryOut hands it over and clears the pending state.
 */
#include "dos/end_request.h"

#include <utility>

namespace planx {

void EndRequest::Request(const Screen& screen) {
  pending_ = true;
  if (has_screen_) return;
  has_screen_ = true;
  screen_ = screen;
}

void EndRequest::Request(const Screen& screen, ExitFlag flag) {
  flags_.Add(flag);
  Request(screen);
}

void EndRequest::RequestUnanswered(const Screen& screen, std::string summary) {
  unanswered_error_ = std::move(summary);
  Request(screen, ExitFlag::kCriticalError);
}

bool EndRequest::SignalArrived(const Screen& screen) {
  // Each source is asked until it first answers yes, so a signal already recorded does not make an
  // end pending again after CarryOut.
  if (signal_ == 0) {
    signal_ = host_.TerminationSignal();
    if (signal_ != 0) Request(screen);
  }
  if (!end_asked_ && host_.EndAsked()) {
    end_asked_ = true;
    Request(screen);
  }
  return pending_;
}

void EndRequest::CarryOut(Screen* screen) {
  if (has_screen_) *screen = screen_;
  has_screen_ = false;
  pending_ = false;
}

}  // namespace planx
