#include "host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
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

enum class Sent { kWritten, kWouldBlock, kFailed };

// One byte to a descriptor that does not block.
Sent WriteByte(int fd, uint8_t byte) {
  for (;;) {
    const ssize_t n = write(fd, &byte, 1);
    if (n == 1) return Sent::kWritten;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Sent::kWouldBlock;
    return Sent::kFailed;
  }
}

// How a program that waitpid() reported has ended.
PrintJobEnd EndOf(int wait_status) {
  PrintJobEnd end;
  if (WIFEXITED(wait_status)) end.exit_status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) end.signal = WTERMSIG(wait_status);
  return end;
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

PrinterPort::~PrinterPort() {
  Close();
  if (messages_ >= 0) close(messages_);
}

uint8_t PrinterPort::Status() {
  switch (target_.kind) {
    case PrinterTarget::Kind::kNone:
      return printer_status::kPoweredOff;
    case PrinterTarget::Kind::kPath:
      return PathStatus();
    case PrinterTarget::Kind::kPipe:
      return PipeStatus();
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

PrintJobEnd PrinterPort::JobEnd() {
  PrintJobEnd end;
  if (pending_ >= 0 && !broken_ && DrainPending() == Drain::kWaiting) {
    end.running = true;
    return end;
  }
  if (target_.kind != PrinterTarget::Kind::kPipe) return end;
  EndInput();
  if (child_ >= 0 && !Reap()) {
    end.running = true;
    return end;
  }
  // The program may have been reaped by a wait before this call.
  end = ended_;
  ended_ = PrintJobEnd{};
  broken_ = false;
  return end;
}

void PrinterPort::Idle(Clock::time_point now) {
  if (target_.kind != PrinterTarget::Kind::kPipe || child_ < 0) return;
  if (fd_ >= 0 && pending_ < 0 && now - last_byte_ >= kIdleJobEnd) EndInput();
  if (fd_ < 0 && child_ >= 0 && Reap()) broken_ = false;
}

void PrinterPort::Close() {
  if (target_.kind == PrinterTarget::Kind::kPipe) {
    EndInput();
    for (int waited = 0; child_ >= 0 && !Reap(); waited += 10) {
      if (waited >= kCloseGraceMs) {
        kill(-child_, SIGKILL);
        while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        break;
      }
      poll(nullptr, 0, 10);
    }
    broken_ = false;
  }
  ClosePath();
}

void PrinterPort::CopyMessages(int fd) const {
  if (messages_ < 0) return;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = pread(messages_, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    at += got;
    for (ssize_t done = 0; done < got;) {
      const ssize_t n = write(fd, buffer + done, static_cast<size_t>(got - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += n;
    }
  }
}

bool PrinterPort::OpenPath() {
  if (fd_ >= 0) return true;
  // A device node that is missing (a printer unplugged) must not turn into
  // a plain file, so nothing is created under /dev. Writes never block: a
  // printer that cannot take a byte reads busy instead.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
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
    pending_ = -1;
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

uint8_t PrinterPort::PathStatus() {
  if (!OpenPath()) return printer_status::kPoweredOff;
  switch (DrainPending()) {
    case Drain::kWaiting: return printer_status::kSelected;  // busy
    case Drain::kFailed: ClosePath(); return printer_status::kPoweredOff;
    case Drain::kDone: break;
  }
  return device_ ? DeviceStatus() : kReady;
}

uint8_t PrinterPort::PipeStatus() {
  if (broken_) return printer_status::kPoweredOff;
  // The program of the job before has its input but has not ended yet.
  if (child_ >= 0 && fd_ < 0 && !Reap()) return printer_status::kSelected;
  switch (DrainPending()) {
    case Drain::kWaiting: return printer_status::kSelected;
    case Drain::kFailed: broken_ = true; return printer_status::kPoweredOff;
    case Drain::kDone: break;
  }
  return kReady;
}

uint8_t PrinterPort::WritePath(uint8_t byte) {
  if (!OpenPath()) return printer_status::kPoweredOff;
  if (pending_ >= 0) return kNotTaken;
  switch (WriteByte(fd_, byte)) {
    case Sent::kWritten:
      return device_ ? DeviceStatus() : kReady;
    case Sent::kWouldBlock:
      pending_ = byte;
      return device_ ? DeviceStatus() : kReady;
    case Sent::kFailed:
      break;
  }
  const uint8_t status = device_ ? DeviceStatus() : kReady;
  ClosePath();
  return ShowsFailure(status) ? status : printer_status::kPoweredOff;
}

uint8_t PrinterPort::WritePipe(uint8_t byte) {
  if (broken_) return printer_status::kPoweredOff;
  if (pending_ >= 0 || (child_ >= 0 && fd_ < 0)) return kNotTaken;
  if (child_ < 0 && !StartJob()) return printer_status::kPoweredOff;
  switch (WriteByte(fd_, byte)) {
    case Sent::kWritten:
      break;
    case Sent::kWouldBlock:
      pending_ = byte;
      break;
    case Sent::kFailed:
      broken_ = true;
      return printer_status::kPoweredOff;
  }
  last_byte_ = Clock::now();
  return kReady;
}

PrinterPort::Drain PrinterPort::DrainPending() {
  if (pending_ < 0) return Drain::kDone;
  switch (WriteByte(fd_, static_cast<uint8_t>(pending_))) {
    case Sent::kWritten:
      pending_ = -1;
      last_byte_ = Clock::now();
      return Drain::kDone;
    case Sent::kWouldBlock:
      return Drain::kWaiting;
    case Sent::kFailed:
      break;
  }
  pending_ = -1;
  return Drain::kFailed;
}

bool PrinterPort::StartJob() {
  ended_ = PrintJobEnd{};
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  // Only our end: the program reads its input as usual.
  fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
  if (messages_ < 0) messages_ = memfd_create("planx-printer-messages", MFD_CLOEXEC);

  // The program reads the pipe; its output would disturb the screen, so it
  // goes nowhere, and what it says on standard error is kept for the end
  // of the run. It runs in a process group of its own, so that Close can
  // end whatever it started, with SIGPIPE at its default and no signal
  // blocked, whatever this process has set for itself.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (messages_ >= 0) {
    posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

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

void PrinterPort::EndInput() {
  if (target_.kind != PrinterTarget::Kind::kPipe || fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  pending_ = -1;
}

bool PrinterPort::Reap() {
  int wait_status = 0;
  pid_t got;
  do {
    got = waitpid(child_, &wait_status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  ended_ = got > 0 ? EndOf(wait_status) : PrintJobEnd{};
  child_ = -1;
  return true;
}

}  // namespace planx
