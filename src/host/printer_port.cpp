#include "host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

#include "host/host.h"
#include "host/posix_files.h"
#include "host/process.h"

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

// While it lives, a write to a pipe whose reader has gone (a printer program
// that stopped reading) fails with EPIPE instead of raising SIGPIPE, which
// would end the process: SIGPIPE is blocked in this thread, and one that the
// writes raised is taken back before the mask is restored. Nothing
// process-wide changes.
class BrokenPipeGuard {
 public:
  BrokenPipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending (blocked by the caller) is the caller's.
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_mask_);
  }
  ~BrokenPipeGuard() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec no_wait{};
      while (sigtimedwait(&pipe_, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  BrokenPipeGuard(const BrokenPipeGuard&) = delete;
  BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

 private:
  sigset_t pipe_;
  sigset_t saved_mask_;
  bool was_pending_ = false;
};

// Writes all of `text` to `fd` as far as it goes.
void WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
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

PrinterPort::PrinterPort(PrinterTarget target, CairoLibrary* cairo) : target_(std::move(target)) {
  if (target_.document == nullptr) return;
  auto writer = [cairo, make = target_.document->make_writer](Paper paper, int fd) {
    return cairo != nullptr ? make(*cairo, paper, fd) : nullptr;
  };
  // The spooler reads each document from a file in memory: it never waits
  // for this program, nor this program for it.
  const bool spooled = target_.kind == PrinterTarget::Kind::kSpooler;
  document_ = std::make_unique<DocumentPrinter>(spooled ? std::string() : target_.path,
                                                target_.paper, writer);
}

PrinterPort::~PrinterPort() {
  Close();
  if (messages_ >= 0) close(messages_);
  if (messages_input_ >= 0) close(messages_input_);
}

uint8_t PrinterPort::Status() {
  const uint8_t status = ReadStatus();
  const bool busy = (status & printer_status::kNotBusy) == 0 && !ShowsFailure(status);
  return TimeOutWhenBusy(busy) ? kTimedOut : status;
}

uint8_t PrinterPort::ReadStatus() {
  switch (target_.kind) {
    case PrinterTarget::Kind::kNone: return printer_status::kPoweredOff;
    case PrinterTarget::Kind::kPath: return PathStatus();
    case PrinterTarget::Kind::kPipe:
    case PrinterTarget::Kind::kSpooler: return PipeStatus();
    case PrinterTarget::Kind::kDocument: return kReady;
  }
  return printer_status::kPoweredOff;
}

uint8_t PrinterPort::Write(uint8_t byte) {
  switch (target_.kind) {
    case PrinterTarget::Kind::kNone: return printer_status::kPoweredOff;
    case PrinterTarget::Kind::kPath: return WritePath(byte);
    case PrinterTarget::Kind::kPipe: return WritePipe(byte);
    case PrinterTarget::Kind::kSpooler:
      // The spooler still takes the job before.
      if (child_ >= 0) return kNotTaken;
      document_->Take(&byte, 1);
      return kReady;
    case PrinterTarget::Kind::kDocument: document_->Take(&byte, 1); return kReady;
  }
  return printer_status::kPoweredOff;
}

size_t PrinterPort::WriteReady(const uint8_t* bytes, size_t count) {
  switch (target_.kind) {
    case PrinterTarget::Kind::kNone: return 0;
    case PrinterTarget::Kind::kPath:
      // A device takes bytes so while its status, asked at the end of
      // the block before, read ready.
      if (fd_ < 0 || (device_ && (!device_ready_ || held_))) return 0;
      break;
    case PrinterTarget::Kind::kPipe:
      if (broken_ || child_ < 0 || fd_ < 0) return 0;
      break;
    case PrinterTarget::Kind::kSpooler:
      if (broken_ || child_ >= 0 || BufferFull()) return 0;
      document_->Take(bytes, count);
      return count;
    case PrinterTarget::Kind::kDocument: document_->Take(bytes, count); return count;
  }
  // The byte that fills the buffer goes by itself: it writes the buffer out.
  if (buffer_.size() + 1 >= capacity_) return 0;
  const size_t taken = std::min(count, capacity_ - buffer_.size() - 1);
  buffer_.insert(buffer_.end(), bytes, bytes + taken);
  return taken;
}

PrintJobEnd PrinterPort::JobEnd() {
  const PrintJobEnd end = EndJob();
  if (!TimeOutWhenBusy(end.running)) return end;
  PrintJobEnd given_up;
  given_up.lost_status = kTimedOut;
  return given_up;
}

bool PrinterPort::TimeOutWhenBusy(bool busy) {
  if (!busy) {
    busy_since_.reset();
    return false;
  }
  // A byte taken since the port became busy starts the time anew.
  const Clock::time_point now = Clock::now();
  busy_since_ = std::max(busy_since_.value_or(now), last_byte_);
  if (timeout_ == Clock::duration::zero() || now - *busy_since_ < timeout_) return false;
  ++timeouts_;
  busy_since_.reset();
  buffer_.clear();
  held_ = false;
  if (target_.kind == PrinterTarget::Kind::kPipe || target_.kind == PrinterTarget::Kind::kSpooler) {
    EndInput();
    KillChild();
    ended_ = PrintJobEnd{};
    broken_ = false;
  }
  return true;
}

void PrinterPort::KillChild() {
  if (child_ < 0) return;
  kill(-child_, SIGKILL);
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
  }
  TakeMessages();
  ForgetChild();
}

PrintJobEnd PrinterPort::EndJob() {
  PrintJobEnd end;
  if (target_.kind == PrinterTarget::Kind::kDocument) {
    end.document_status = WriteDocument();
    return end;
  }
  if (target_.kind == PrinterTarget::Kind::kSpooler) {
    const bool spooled = SpoolPages();
    if (child_ >= 0 && !Reap()) {
      end.running = true;
      return end;
    }
    end = ended_;
    ended_ = PrintJobEnd{};
    if (!spooled) end.lost_status = printer_status::kPoweredOff;
    return end;
  }
  const bool pipe = target_.kind == PrinterTarget::Kind::kPipe;
  if (!broken_ && fd_ >= 0) {
    switch (DrainPending()) {
      case Drain::kWaiting: end.running = true; return end;
      case Drain::kFailed:
        if (pipe) {
          broken_ = true;
        } else {
          end.lost_status = FailedWriteStatus();
        }
        break;
      case Drain::kDone: break;
    }
  }
  if (!pipe) return end;
  EndInput();
  if (child_ >= 0 && !Reap()) {
    end.running = true;
    return end;
  }
  // The program may have been reaped by a wait before this call.
  const uint8_t lost_status = end.lost_status;
  end = ended_;
  ended_ = PrintJobEnd{};
  end.lost_status = broken_ ? printer_status::kPoweredOff : lost_status;
  broken_ = false;
  return end;
}

void PrinterPort::Idle(Clock::time_point now) {
  const bool program =
      target_.kind == PrinterTarget::Kind::kPipe || target_.kind == PrinterTarget::Kind::kSpooler;
  if (!program) return;
  // A program that has much to say must not wait for this one to listen.
  TakeMessages();
  if (child_ < 0) return;
  if (fd_ >= 0 && !broken_ && DrainPending() == Drain::kFailed) broken_ = true;
  if (fd_ >= 0 && buffer_.empty() && now - last_byte_ >= kIdleJobEnd) EndInput();
  if (fd_ < 0 && child_ >= 0 && Reap()) broken_ = false;
}

void PrinterPort::Close() {
  // What a job cut short (by the end of the run) has buffered goes out as
  // far as the target takes it without waiting. What it does not take is
  // lost either way: the port closes, and no one is left to be told.
  if (fd_ >= 0 && !broken_) (void)DrainPending();
  // The pages of a job cut short are kept in its PDF file; the spooler
  // gets no half job. A file that cannot be written now is noted for the
  // end of the run (CopyMessages), as any other that failed.
  if (target_.kind == PrinterTarget::Kind::kDocument) (void)WriteDocument();
  if (target_.kind == PrinterTarget::Kind::kSpooler) document_->DropJob();
  if (target_.kind == PrinterTarget::Kind::kPipe || target_.kind == PrinterTarget::Kind::kSpooler) {
    EndInput();
    for (int waited = 0; child_ >= 0 && !Reap(); waited += 10) {
      if (waited >= kCloseGraceMs) {
        KillChild();
        break;
      }
      struct pollfd end = {child_end_, POLLIN, 0};
      poll(&end, child_end_ >= 0 ? 1 : 0, 10);
    }
    broken_ = false;
    TakeMessages();
  }
  ClosePath();
}

void PrinterPort::CopyMessages(int fd) {
  if (document_ != nullptr) WriteAll(fd, document_->FailureNotes());
  TakeMessages();
  WriteAll(fd, said_.Text());
}

void PrinterPort::ForgetChild() {
  ForgetJobGroup(child_);
  if (child_end_ >= 0) close(child_end_);
  child_end_ = -1;
  child_ = -1;
}

int PrinterPort::WakeFds(struct pollfd* fds) const {
  int count = 0;
  if (child_ >= 0 && child_end_ >= 0) fds[count++] = {child_end_, POLLIN, 0};
  if (fd_ >= 0 && !buffer_.empty() && (BufferFull() || held_ || child_ >= 0)) {
    fds[count++] = {fd_, POLLOUT, 0};
  }
  if (messages_ >= 0 && child_ >= 0) fds[count++] = {messages_, POLLIN, 0};
  return count;
}

void PrinterPort::TakeMessages() {
  if (messages_ < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(messages_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    said_.Take(buffer, static_cast<size_t>(got));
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
  usb_ = device_ &&
         (target_.path.find("usb") != std::string::npos || major(st.st_rdev) == kUsbPrinterMajor);
  // A device gets its bytes in blocks, its status asked at the end of each.
  capacity_ = device_ ? kDeviceBlockBytes : kBufferBytes;
  device_ready_ = false;
  held_ = false;
  return true;
}

void PrinterPort::ClosePath() {
  if (target_.kind == PrinterTarget::Kind::kPath && fd_ >= 0) {
    close(fd_);
    fd_ = -1;
    buffer_.clear();
    held_ = false;
  }
}

uint8_t PrinterPort::DeviceStatus() {
  int raw = 0;
  if (ioctl(fd_, LPGETSTATUS, &raw) == 0) {
    const uint8_t status = usb_ ? UsbStatusToPc(raw) : ParallelStatusToPc(raw);
    // What the output unit would take before and after a byte.
    device_ready_ = (status & printer_status::kNotBusy) != 0 && !ShowsFailure(status) &&
                    (status & printer_status::kAcknowledge) == 0;
    return status;
  }
  // A character device that is no printer (/dev/null, a terminal) takes
  // every byte.
  device_ready_ = errno == ENOTTY || errno == EINVAL;
  if (device_ready_) return kReady;
  // The printer has gone; open it afresh next time.
  ClosePath();
  return printer_status::kPoweredOff;
}

uint8_t PrinterPort::PathStatus() {
  if (!OpenPath()) return printer_status::kPoweredOff;
  if (BufferFull() || held_) {
    switch (DrainPending()) {
      case Drain::kWaiting: return printer_status::kSelected;  // busy
      case Drain::kFailed: ClosePath(); return printer_status::kPoweredOff;
      case Drain::kDone: break;
    }
  }
  return device_ ? DeviceStatus() : kReady;
}

uint8_t PrinterPort::PipeStatus() {
  if (broken_) return printer_status::kPoweredOff;
  // The program of the job before has its input but has not ended yet.
  if (child_ >= 0 && fd_ < 0 && !Reap()) return printer_status::kSelected;
  if (BufferFull()) {
    switch (DrainPending()) {
      case Drain::kWaiting: return printer_status::kSelected;
      case Drain::kFailed: broken_ = true; return printer_status::kPoweredOff;
      case Drain::kDone: break;
    }
  }
  return kReady;
}

uint8_t PrinterPort::WritePath(uint8_t byte) {
  if (!OpenPath()) return printer_status::kPoweredOff;
  if (BufferFull() || held_) return kNotTaken;
  buffer_.push_back(byte);
  // Bytes of a block that the device cannot take yet stay in the buffer,
  // which makes the port read busy until they are out.
  if (BufferFull() && DrainPending() == Drain::kFailed) return FailedWriteStatus();
  return device_ ? DeviceStatus() : kReady;
}

uint8_t PrinterPort::FailedWriteStatus() {
  const uint8_t status = device_ ? DeviceStatus() : kReady;
  ClosePath();
  return ShowsFailure(status) ? status : printer_status::kPoweredOff;
}

uint8_t PrinterPort::WritePipe(uint8_t byte) {
  if (broken_) return printer_status::kPoweredOff;
  if (BufferFull() || (child_ >= 0 && fd_ < 0)) return kNotTaken;
  if (child_ < 0 && !StartJob()) return printer_status::kPoweredOff;
  buffer_.push_back(byte);
  if (BufferFull() && DrainPending() == Drain::kFailed) {
    broken_ = true;
    return printer_status::kPoweredOff;
  }
  return kReady;
}

PrinterPort::Drain PrinterPort::DrainPending() {
  if (buffer_.empty()) return Drain::kDone;
  std::optional<BrokenPipeGuard> guard;
  if (target_.kind != PrinterTarget::Kind::kPath) guard.emplace();
  size_t done = 0;
  Drain drain = Drain::kDone;
  while (done < buffer_.size()) {
    const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      drain = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Drain::kWaiting : Drain::kFailed;
      break;
    }
  }
  if (done > 0) last_byte_ = Clock::now();
  if (drain == Drain::kFailed) {
    buffer_.clear();
  } else {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(done));
  }
  held_ = device_ && !buffer_.empty();
  return drain;
}

HostStatus PrinterPort::WriteDocument() {
  const DocumentPrinter::JobDocument document = document_->EndJob();
  if (document.written) return HostStatus::kOk;
  // The error may come from the file's creation as well as its writing.
  return document.error != 0 ? StatusFromErrno(document.error, FileOperation::kCreate)
                             : HostStatus::kGeneralFailure;
}

bool PrinterPort::SpoolPages() {
  const DocumentPrinter::JobDocument document = document_->EndJob();
  if (!document.made) return true;
  const bool started = document.memory >= 0 && Spawn(document.memory);
  if (document.memory >= 0) close(document.memory);
  return started;
}

bool PrinterPort::StartJob() {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  // Only our end: the program reads its input as usual.
  fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
  const bool started = Spawn(pipe_fds[0]);
  close(pipe_fds[0]);
  if (!started) {
    close(pipe_fds[1]);
    return false;
  }
  fd_ = pipe_fds[1];
  broken_ = false;
  last_byte_ = Clock::now();
  return true;
}

bool PrinterPort::Spawn(int input) {
  ended_ = PrintJobEnd{};
  if (messages_ < 0) {
    int message_fds[2];
    if (pipe2(message_fds, O_CLOEXEC) == 0) {
      fcntl(message_fds[0], F_SETFL, O_NONBLOCK);
      messages_ = message_fds[0];
      messages_input_ = message_fds[1];
    }
  }

  // The program reads the pipe; its output would disturb the screen, so it
  // goes nowhere, and the end of what it says on standard error is kept
  // for the end of the run. It runs in a process group of its own, so that Close can
  // end whatever it started, with SIGPIPE at its default and no signal
  // blocked, whatever this process has set for itself.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (messages_input_ >= 0) {
    posix_spawn_file_actions_adddup2(&actions, messages_input_, STDERR_FILENO);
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
  if (error != 0) return false;
  child_ = pid;
  NoteJobGroup(pid);
  // Without it (an old kernel) the waits only look again after a while.
  child_end_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return true;
}

void PrinterPort::EndInput() {
  if (target_.kind != PrinterTarget::Kind::kPipe || fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  buffer_.clear();
}

bool PrinterPort::Reap() {
  TakeMessages();
  int wait_status = 0;
  pid_t got;
  do {
    got = waitpid(child_, &wait_status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  ended_ = got > 0 ? EndOf(wait_status) : PrintJobEnd{};
  ForgetChild();
  return true;
}

}  // namespace planx
