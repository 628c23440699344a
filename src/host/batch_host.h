// The host of a batch run: no terminal. Keys come from --keys (decoded by
// the caller); the screen that was shown when they ran out is printed at
// the end.
#pragma once

#include <signal.h>

#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "host/options.h"
#include "host/process.h"
#include "host/system_host.h"

namespace planx {

// SIGTERM, SIGHUP, SIGINT and SIGQUIT (those not ignored from the start) set a flag
// that TerminationSignal() reports,
// so that a batch run ends through the exit path (its print job's program
// ended too) from any wait; the other signals that end the process end the
// print job's program first. Only one BatchHost may exist at a time.
class BatchHost : public SystemHost {
 public:
  // `keys`: the key bytes, an extended key as 0 and its scan code.
  // `mono`: the printed screen shows the monochrome adapter's attributes.
  BatchHost(SystemHostOptions options, const std::string& keys, bool mono);
  ~BatchHost() override;

  int ReadKeyByte() override;
  bool InputExhausted() const override { return keys_.empty(); }
  bool KeysFollowReplay() const override { return true; }
  void InputEnded() override { frozen_ = true; }
  void Show(const Cell* cells, const CursorState& cursor) override;
  int TerminationSignal() const override;

  // The final screen in a text form (kText, kAnsi, kHtml); `title` names
  // the page of the HTML form.
  std::string Output(BatchOutput form, std::string_view title) const;
  // Writes the final screen as a picture (kSvg, kPng) to `fd`, in the same
  // colours as the text forms. False with `*problem` set to a line that says
  // why when the picture could not be made or written.
  bool WritePicture(BatchOutput form, int fd, std::string* problem);

 private:
  const bool mono_;
  std::deque<uint8_t> keys_;
  std::array<Cell, kVisibleCells> screen_{};
  bool frozen_ = false;
  struct sigaction previous_[4] = {};
  JobEndingSignals job_ending_signals_;
};

}  // namespace planx
