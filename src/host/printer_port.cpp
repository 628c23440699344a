#include "host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/host.h"

namespace planx {
namespace {

constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
constexpr unsigned kUsbPrinterMajor = 180;

// True when the byte shows a condition the printer driver treats as failure
// whatever it is doing: time-out, I/O error, out of paper or not selected.
bool ShowsFailure(uint8_t status) {
  return (status & (printer_status::kTimeOut | printer_status::kIoError |
                    printer_status::kOutOfPaper)) != 0 ||
         (status & printer_status::kSelected) == 0;
}

bool WriteByte(int fd, uint8_t byte) {
  for (;;) {
    const ssize_t n = write(fd, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

uint8_t ParallelStatusToPc(int raw) { return static_cast<uint8_t>((raw & 0xF8) ^ 0x48); }

uint8_t UsbStatusToPc(int raw) {
  return static_cast<uint8_t>(((raw & 0x38) ^ printer_status::kIoError) | printer_status::kNotBusy);
}

PrinterTarget ParsePrinterTarget(std::string_view text, int port, bool lp_found) {
  PrinterTarget target;
  if (text.empty()) {
    if (port != 0 || !lp_found) return target;
    text = "lp:";
  }
  if (text == "none") return target;
  if (text.starts_with("lp:")) {
    target.kind = PrinterTarget::Kind::kPipe;
    target.argv = {"lp", "-s"};
    const std::string_view queue = text.substr(3);
    if (!queue.empty()) {
      target.argv.push_back("-d");
      target.argv.emplace_back(queue);
    }
    return target;
  }
  if (text.starts_with("|")) {
    target.kind = PrinterTarget::Kind::kPipe;
    target.argv = {"/bin/sh", "-c", std::string(text.substr(1))};
    return target;
  }
  target.kind = PrinterTarget::Kind::kPath;
  target.path = text;
  return target;
}

bool ExecutableOnPath(std::string_view name, std::string_view path_list) {
  if (path_list.empty()) return false;
  for (;;) {
    const size_t colon = path_list.find(':');
    const std::string_view dir = path_list.substr(0, colon);
    const std::string file = (dir.empty() ? std::string(".") : std::string(dir)) + "/" +
                             std::string(name);
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    path_list.remove_prefix(colon + 1);
  }
}

PrinterPort::PrinterPort(PrinterTarget target) : target_(std::move(target)) {}

PrinterPort::~PrinterPort() { Close(); }

uint8_t PrinterPort::Status() {
  switch (target_.kind) {
    case PrinterTarget::Kind::kNone:
      return printer_status::kPoweredOff;
    case PrinterTarget::Kind::kPath:
      if (!OpenPath()) return printer_status::kPoweredOff;
      return device_ ? DeviceStatus() : kReady;
    case PrinterTarget::Kind::kPipe:
      return broken_ ? printer_status::kPoweredOff : kReady;
  }
  return printer_status::kPoweredOff;
}

uint8_t PrinterPort::Write(uint8_t byte) {
  switch (target_.kind) {
    case PrinterTarget::Kind::kNone:
      return printer_status::kPoweredOff;
    case PrinterTarget::Kind::kPath:
      return WritePath(byte);
    case PrinterTarget::Kind::kPipe:
      return WritePipe(byte);
  }
  return printer_status::kPoweredOff;
}

void PrinterPort::JobEnd() {
  if (target_.kind == PrinterTarget::Kind::kPipe) EndJob();
}

void PrinterPort::Idle(Clock::time_point now) {
  if (child_ >= 0 && now - last_byte_ >= kIdleJobEnd) EndJob();
}

void PrinterPort::Close() {
  EndJob();
  ClosePath();
}

bool PrinterPort::OpenPath() {
  if (fd_ >= 0) return true;
  // A device node that is missing (a printer unplugged) must not turn into
  // a plain file, so nothing is created under /dev.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
  if (!target_.path.starts_with("/dev/")) flags |= O_CREAT;
  do {
    fd_ = open(target_.path.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return false;
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    ClosePath();
    return false;
  }
  device_ = S_ISCHR(st.st_mode);
  usb_ = device_ && (target_.path.find("usb") != std::string::npos ||
                     major(st.st_rdev) == kUsbPrinterMajor);
  return true;
}

void PrinterPort::ClosePath() {
  if (target_.kind == PrinterTarget::Kind::kPath && fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

uint8_t PrinterPort::DeviceStatus() {
  int raw = 0;
  if (ioctl(fd_, LPGETSTATUS, &raw) == 0) {
    return usb_ ? UsbStatusToPc(raw) : ParallelStatusToPc(raw);
  }
  // A character device that is no printer (/dev/null, a terminal) takes
  // every byte.
  if (errno == ENOTTY || errno == EINVAL) return kReady;
  // The printer has gone; open it afresh next time.
  ClosePath();
  return printer_status::kPoweredOff;
}

uint8_t PrinterPort::WritePath(uint8_t byte) {
  if (!OpenPath()) return printer_status::kPoweredOff;
  if (WriteByte(fd_, byte)) return device_ ? DeviceStatus() : kReady;
  const uint8_t status = device_ ? DeviceStatus() : kReady;
  ClosePath();
  return ShowsFailure(status) ? status : printer_status::kPoweredOff;
}

uint8_t PrinterPort::WritePipe(uint8_t byte) {
  if (broken_) return printer_status::kPoweredOff;
  if (child_ < 0 && !StartJob()) return printer_status::kPoweredOff;
  if (!WriteByte(fd_, byte)) {
    broken_ = true;
    return printer_status::kPoweredOff;
  }
  last_byte_ = Clock::now();
  return kReady;
}

bool PrinterPort::StartJob() {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;

  // The program reads the pipe; its own output would disturb the screen, so
  // it goes nowhere. It starts with SIGPIPE at its default and no signal
  // blocked, whatever this process has set for itself.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& argument : target_.argv) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipe_fds[0]);
  if (error != 0) {
    close(pipe_fds[1]);
    return false;
  }
  fd_ = pipe_fds[1];
  child_ = pid;
  broken_ = false;
  return true;
}

void PrinterPort::EndJob() {
  if (target_.kind != PrinterTarget::Kind::kPipe) return;
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (child_ >= 0) {
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
  }
  broken_ = false;
}

}  // namespace planx
