// A request to end the program, made where the end cannot be carried out:
// deep inside a service (the critical-error handler's End, a termination
// signal seen by a printer wait or a replay, a replay taken for one without
// end).
//
// The request is recorded here, and the operation that met it returns its
// failure; every service returns normally. While a request is pending the
// DOS services, the printer driver and the replay do nothing more, so the
// work under way runs out quickly. The frame level (the key wait, the run
// loop, start-up) then takes the exit path (Leave), which starts from the
// screen as it stood when the end was requested: the user sees the program
// end where it was asked to. No service has an exception pass through it.
#pragma once

#include <string>

#include "dos/exit_code.h"
#include "host/host.h"
#include "screen/screen_writer.h"

namespace planx {

class EndRequest {
 public:
  explicit EndRequest(const Host& host) : host_(host) {}

  // Records a request to end. The screen of the first request is the one
  // the exit path starts from.
  void Request(const Screen& screen);
  // The same, with a flag for the return code.
  void Request(const Screen& screen, ExitFlag flag);
  // A critical error that no key was left to answer: `summary` is kept for
  // standard error.
  void RequestUnanswered(const Screen& screen, std::string summary);

  // Looks whether a termination signal has arrived or the host was asked to
  // end; the first of each seen is a request to end. True when an end is
  // pending, for whatever reason.
  bool SignalArrived(const Screen& screen);

  bool pending() const { return pending_; }

  // The exit path carries the request out: the screen becomes the one of
  // the request and nothing is pending any more (the exit path's own file
  // operations run). The flags and the signal stay for the return code.
  void CarryOut(Screen* screen);

  // What ended the run, for the return code and the note on standard error.
  const ExitCode& flags() const { return flags_; }
  int signal() const { return signal_; }
  const std::string& unanswered_error() const { return unanswered_error_; }

 private:
  const Host& host_;
  bool pending_ = false;
  bool has_screen_ = false;
  Screen screen_;
  ExitCode flags_;
  int signal_ = 0;
  bool end_asked_ = false;
  std::string unanswered_error_;
};

}  // namespace planx
