#include "host/tty.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/process.h"

namespace planx {
namespace {

constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?25l";
// Presses, releases and the wheel reported (1000) in the SGR form (1006);
// no motion tracking, so the terminal's own selection with Shift still works.
constexpr char kMouseOnSequence[] = "\x1b[?1000h\x1b[?1006h";
// Mouse reporting goes off whether or not it was on: a terminal left
// reporting would type its reports into the shell.
constexpr char kRestoreSequence[] = "\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1049l";

// Everything the signal handlers touch.
struct SignalRecord {
  volatile sig_atomic_t termination = 0;  // SIGTERM or SIGHUP, or 0
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t raw = 0;  // the terminal needs restoring
  int input_fd = -1;
  int output_fd = -1;
  struct termios saved = {};
};
SignalRecord g_signals;

// The signals that ask the program to end through its exit path.
constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
bool IsTerminationSignal(int signal_number) {
  for (int s : kTerminationSignals) {
    if (s == signal_number) return true;
  }
  return false;
}

// Async-signal-safe: write(), tcsetattr() and kill() only.
void RestoreFromSignal() {
  if (!g_signals.raw) return;
  g_signals.raw = 0;
  ssize_t ignored = write(g_signals.output_fd, kRestoreSequence, sizeof(kRestoreSequence) - 1);
  (void)ignored;
  tcsetattr(g_signals.input_fd, TCSANOW, &g_signals.saved);
}

void OnTermination(int signal_number) { g_signals.termination = signal_number; }

void OnResize(int) { g_signals.resized = 1; }

// SA_RESETHAND has put the default action back; the signal raised again is
// delivered when the handler returns and ends the process as it would have.
void OnFatal(int signal_number) {
  RestoreFromSignal();
  EndJobGroupsFromSignal();
  raise(signal_number);
}

}  // namespace

Tty::~Tty() { Restore(); }

bool Tty::Open(int input_fd, int output_fd, bool mouse) {
  if (open_ || g_signals.raw) return false;
  struct termios saved;
  if (tcgetattr(input_fd, &saved) != 0) return false;

  struct termios raw = saved;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~CSIZE) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  g_signals.input_fd = input_fd;
  g_signals.output_fd = output_fd;
  g_signals.saved = saved;
  g_signals.termination = 0;
  g_signals.resized = 0;
  auto handle = [this](int signal_number) {
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    if (IsTerminationSignal(signal_number)) {
      action.sa_handler = OnTermination;
    } else if (signal_number == SIGWINCH) {
      action.sa_handler = OnResize;
    } else {
      action.sa_handler = OnFatal;
      action.sa_flags = SA_RESETHAND;
    }
    struct sigaction& previous = previous_actions_[signal_number];
    if (sigaction(signal_number, nullptr, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN && !IsFault(signal_number)) return;
    handled_[signal_number] = sigaction(signal_number, &action, nullptr) == 0;
  };
  for (int signal_number : kTerminationSignals) handle(signal_number);
  handle(SIGWINCH);
  for (int signal_number : FatalSignals()) handle(signal_number);
  g_signals.raw = 1;
  if (tcsetattr(input_fd, TCSANOW, &raw) != 0) {
    g_signals.raw = 0;
    PutBackSignalActions();
    return false;
  }
  open_ = true;
  gone_ = false;
  input_fd_ = input_fd;
  output_fd_ = output_fd;
  // The terminal is ours now; a terminal that refuses these writes is gone,
  // which the first key read reports as a hang-up.
  (void)Write(kEnterSequence);
  if (mouse) (void)Write(kMouseOnSequence);
  return true;
}

bool Tty::IsTerminal(int fd) { return isatty(fd) == 1; }

int Tty::Read(uint8_t* buffer, int size, int timeout_ms, int also_fd) {
  struct pollfd fds[2] = {{input_fd_, POLLIN, 0}, {also_fd, POLLIN, 0}};
  if (!open_ || gone_) {
    poll(fds + 1, also_fd >= 0 ? 1 : 0, timeout_ms);
    return -1;
  }
  const int ready = poll(fds, also_fd >= 0 ? 2 : 1, timeout_ms);
  if (ready <= 0) return 0;  // time-out, or a signal
  struct pollfd& input = fds[0];
  if (input.revents == 0) return 0;  // only the other descriptor
  if (input.revents & POLLIN) {
    const ssize_t count = read(input_fd_, buffer, static_cast<size_t>(size));
    if (count > 0) return static_cast<int>(count);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    gone_ = true;  // end of file or EIO: the terminal was closed
    return -1;
  }
  gone_ = true;  // POLLHUP, POLLERR or POLLNVAL without data
  return -1;
}

bool Tty::Write(std::string_view bytes) {
  if (!open_ || gone_) return false;
  while (!bytes.empty()) {
    const ssize_t count = write(output_fd_, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<size_t>(count));
    } else if (count < 0 && errno == EAGAIN) {
      struct pollfd output = {output_fd_, POLLOUT, 0};
      poll(&output, 1, 1000);
    } else if (count < 0 && errno != EINTR) {
      if (errno == EIO) gone_ = true;
      return false;
    }
  }
  return true;
}

bool Tty::WindowSize(int* columns, int* rows) const {
  struct winsize size = {};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0 && ioctl(input_fd_, TIOCGWINSZ, &size) != 0) {
    return false;
  }
  if (size.ws_col == 0 || size.ws_row == 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

bool Tty::TakeResize() {
  if (!g_signals.resized) return false;
  g_signals.resized = 0;
  return true;
}

int Tty::TerminationSignal() const {
  if (g_signals.termination != 0) return g_signals.termination;
  return gone_ ? SIGHUP : 0;
}

void Tty::PutBackSignalActions() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!handled_[signal_number]) continue;
    sigaction(signal_number, &previous_actions_[signal_number], nullptr);
    handled_[signal_number] = false;
  }
}

void Tty::Restore() {
  if (!open_) return;
  // Nothing is left to do when the terminal refuses it: the settings below
  // are put back all the same.
  if (!gone_) (void)Write(kRestoreSequence);
  tcsetattr(input_fd_, TCSANOW, &g_signals.saved);
  g_signals.raw = 0;
  PutBackSignalActions();
  open_ = false;
}

}  // namespace planx
