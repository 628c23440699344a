// The terminal itself: raw mode, the alternate screen, waiting for input
// with a time-out, the window size, and giving the terminal back as it was
// on every way out, signals included.
//
// Signal handlers can only reach static storage, so the signal flags and
// what the fatal-signal handler needs to restore the terminal live in one
// file-local record: only one Tty can be open at a time.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string_view>

namespace planx {

class Tty {
 public:
  // SIGTERM, SIGHUP, SIGINT and SIGQUIT ask the program to end through its
  // exit path, SIGWINCH reports a new window size. Every other signal whose
  // default action ends the process (faults such as SIGSEGV and SIGABRT,
  // and SIGUSR1, SIGALRM, the real-time signals and the like) restores the
  // terminal, ends the print jobs' process groups and goes on to end the
  // process as it would have. A signal ignored when the terminal is taken
  // over stays ignored; SIGPIPE and SIGXFSZ are left to the process
  // settings (host/process.h).
  Tty() = default;
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  // Takes over the terminal read from `input_fd` and written to `output_fd`:
  // raw mode (no echo, no line editing, no signals from keys, no flow
  // control), the alternate screen, the cursor hidden, with `mouse` the
  // reports of mouse buttons and wheel; installs the signal handlers. False,
  // with nothing changed, when `input_fd` is not a terminal or another Tty
  // is open.
  [[nodiscard]] bool Open(int input_fd, int output_fd, bool mouse);
  // True when `fd` is a terminal.
  static bool IsTerminal(int fd);
  bool IsOpen() const { return open_; }

  // Waits up to `timeout_ms` for input and reads up to `size` bytes.
  // Returns the number read; 0 when nothing came in time, a signal
  // interrupted the wait, or `also_fd` (when not -1) became readable; -1
  // when the terminal is gone (closed under the program), after waiting out
  // the time-out so that callers do not spin.
  int Read(uint8_t* buffer, int size, int timeout_ms, int also_fd = -1);

  // Writes all of `bytes`. False when the terminal is gone or refuses them.
  [[nodiscard]] bool Write(std::string_view bytes);

  // The window size in cells; false when the terminal does not tell.
  bool WindowSize(int* columns, int* rows) const;

  // True once after each change of the window size (SIGWINCH).
  bool TakeResize();

  // SIGTERM, SIGHUP, SIGINT or SIGQUIT when one has arrived since Open()
  // (the last one), SIGHUP when the
  // terminal was closed, otherwise 0.
  int TerminationSignal() const;

  // Gives the terminal back: mouse reports off, attributes reset, cursor
  // shown in its default shape, alternate screen left, terminal modes as
  // they were; the signal
  // handlers are removed. Safe to call more than once.
  void Restore();

 private:
  void PutBackSignalActions();

  bool open_ = false;
  bool gone_ = false;
  int input_fd_ = -1;
  int output_fd_ = -1;
  // By signal number: the action before Open(), for the signals it handled.
  struct sigaction previous_actions_[NSIG] = {};
  bool handled_[NSIG] = {};
};

}  // namespace planx
