// Drives the real binary in a real terminal: a tmux server of its own (its
// own socket, so that parallel test runs do not meet) with one 80x25 window
// running bash, keys sent as tmux key names, the pane captured as text. The
// server and its socket file are gone with the driver.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "scenario.h"

namespace planx {

// The standard output of a shell command.
inline std::string Capture(const std::string& command) { return RunCommand(command).output; }

class Tmux {
 public:
  explicit Tmux(const std::string& directory)
      : socket_("planx-test-" + std::to_string(getpid()) + "-" + std::to_string(counter_++)) {
    Run("new-session -d -x 80 -y 25 -s t -c '" + directory +
        "' 'env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen-256color bash --norc --noprofile'");
    Run("set-option -t t status off");
    socket_path_ = Format("#{socket_path}");
    if (socket_path_.empty()) socket_path_ = DefaultSocketPath();
  }
  // tmux leaves the socket file of a server it kills behind.
  ~Tmux() {
    Run("kill-server");
    unlink(socket_path_.c_str());
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  void Run(const std::string& arguments) {
    std::string command = "tmux -L " + socket_ + " " + arguments + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
  }
  // Sends tmux key names ("F4", "Escape", "'text' Enter", "-l '+'").
  void Keys(const std::string& keys) { Run("send-keys -t t " + keys); }
  // Sends `bytes` to the pane as the terminal would (a mouse report).
  void Bytes(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes) {
      char pair[4];
      std::snprintf(pair, sizeof pair, " %02x", c);
      hex += pair;
    }
    Run("send-keys -t t -H" + hex);
  }
  // A tmux format of the pane ("#{mouse_sgr_flag}"), expanded.
  std::string Format(const std::string& format) {
    std::string text = Capture("tmux -L " + socket_ + " display-message -p -t t '" + format + "'");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // The pid of the pane's shell, or 0 when the pane is gone.
  pid_t ShellPid() {
    return ToPid(Capture("tmux -L " + socket_ + " list-panes -t t -F '#{pane_pid}' 2>/dev/null"));
  }
  // The pid of the planx program that the pane's shell runs, or 0.
  pid_t ProgramPid() {
    pid_t shell = ShellPid();
    if (shell == 0) return 0;
    return ToPid(Capture("pgrep -x -P " + std::to_string(shell) + " planx 2>/dev/null | head -1"));
  }
  // Waits up to five seconds for the shell to start planx; its pid or 0.
  pid_t WaitForProgram() {
    for (int i = 0; i < 100; ++i) {
      if (pid_t pid = ProgramPid(); pid != 0) return pid;
      Sleep(50);
    }
    return 0;
  }
  // Sends the signal named `signal` ("TERM", "HUP") to the program running
  // in the pane's shell; 0 when it was sent.
  int Signal(const std::string& signal) {
    pid_t pid = ProgramPid();
    if (pid == 0) return -1;
    return std::system(("kill -" + signal + " " + std::to_string(pid)).c_str());
  }

  std::string Screen(bool escapes = false) {
    return Capture("tmux -L " + socket_ + " capture-pane -p " + (escapes ? "-e " : "") + "-t t");
  }
  // One row of the screen, as text (empty when the screen is shorter).
  std::string Row(int row) {
    std::string screen = Screen();
    size_t start = 0;
    for (int i = 0; i < row; ++i) {
      start = screen.find('\n', start);
      if (start == std::string::npos) return {};
      ++start;
    }
    return screen.substr(start, screen.find('\n', start) - start);
  }
  // Waits up to `ms` milliseconds for `text` to appear on the screen.
  bool WaitFor(const std::string& text, bool escapes = false, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 50) {
      if (Screen(escapes).find(text) != std::string::npos) return true;
      Sleep(50);
    }
    return false;
  }

  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // The socket file of this driver's server.
  const std::string& SocketPath() const { return socket_path_; }

 private:
  static pid_t ToPid(const std::string& text) {
    return static_cast<pid_t>(std::atol(text.c_str()));
  }

  // Where tmux puts a socket named with -L when the server cannot say.
  std::string DefaultSocketPath() const {
    const char* folder = std::getenv("TMUX_TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/tmux-" +
           std::to_string(getuid()) + "/" + socket_;
  }

  static inline std::atomic<int> counter_{0};
  std::string socket_;
  std::string socket_path_;
};

// True while the process `pid` exists (kill -0) and is not a zombie that
// is only waiting to be reaped.
inline bool ProcessAlive(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  std::string stat = Capture("cat /proc/" + std::to_string(pid) + "/stat 2>/dev/null");
  size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || stat.compare(name_end + 2, 1, "Z") != 0;
}

}  // namespace planx
