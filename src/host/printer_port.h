// One printer port of the POSIX host: a file or printer device, a spooler or
// command fed through a pipe, or nothing. Every operation answers with the PC
// printer status byte (printer_status bits).
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/document_printer.h"
#include "host/host.h"
#include "host/printer_messages.h"
#include "host/printer_target.h"

namespace planx {

class CairoLibrary;

// The PC status byte for the status that the parallel port driver reports
// through LPGETSTATUS (the raw status register).
uint8_t ParallelStatusToPc(int raw);

// The PC status byte for the status that the USB printer driver reports
// through LPGETSTATUS: only paper empty (bit 5), select (bit 4) and
// not-error (bit 3) mean something there; such a printer never reads busy.
uint8_t UsbStatusToPc(int raw);

class PrinterPort {
 public:
  using Clock = std::chrono::steady_clock;

  // A spooler or command job that has had no byte for this long is ended.
  static constexpr Clock::duration kIdleJobEnd = std::chrono::seconds(3);
  // On Close a job's program gets this long to finish with its input before
  // it is killed.
  static constexpr int kCloseGraceMs = 500;

  // `cairo` makes the documents of the PDF and spooler targets and must
  // outlive the port; without it (other targets need none) their jobs fail
  // as documents that cannot be made.
  explicit PrinterPort(PrinterTarget target, CairoLibrary* cairo = nullptr);
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  // The status byte; never blocks. A file or device is opened here when it
  // is not open yet; one that cannot be opened, a broken pipe and a port
  // that is not connected read as printer_status::kPoweredOff. A device or
  // a program that has not yet taken the last byte reads busy, as does a
  // program (or the spooler) that is still ending the job before. A PDF
  // target is always ready: its pages go to the job's file as they are
  // completed, and the file takes its place at the end of the job.
  uint8_t Status();

  // Sends one byte and returns the status after it; never blocks. For a
  // pipe target the first byte of a job starts the program. A device
  // gathers kDeviceBlockBytes bytes, files and pipes kBufferBytes, and
  // writes them together at the byte that fills the buffer (a device's
  // status is read there, after the write) or at the end of the job. What
  // a device cannot take yet of its block is kept, the port reading busy
  // until it is out; a pipe that cannot take the bytes makes the port read
  // busy while the buffer is full. A write that fails shows at the byte
  // that fills the buffer or at the end of the job. While the port reads
  // busy, Write takes nothing and answers kNotTaken.
  uint8_t Write(uint8_t byte);
  // Takes the first bytes of `count` that Status and Write would take one
  // by one with kReady before and after each, and returns how many. A
  // device takes bytes so only while the status read at the end of the
  // block before (or by Status) was ready, as the printer driver may for a
  // port that reports itself ready.
  size_t WriteReady(const uint8_t* bytes, size_t count);
  static constexpr size_t kBufferBytes = 64 * 1024;
  // About a page of rows: a printer starts on a job without waiting long.
  static constexpr size_t kDeviceBlockBytes = 4096;
  static constexpr uint8_t kNotTaken = 0x11;  // time-out, selected

  // A port that reads busy (Status) or keeps a job running (JobEnd) for
  // `timeout` without taking a byte gives the job up: what it holds is
  // dropped, a job's program is killed with its process group, and the
  // answer is kTimedOut (the job's end then loses kTimedOut). Zero, as
  // built: a busy port is waited for as long as it takes.
  void SetTimeout(Clock::duration timeout) { timeout_ = timeout; }
  static constexpr uint8_t kTimedOut = printer_status::kTimeOut | printer_status::kSelected;
  // How many jobs were given up so.
  int timeouts() const { return timeouts_; }

  // The print job has ended: what is buffered goes out, and a running
  // program gets the end of its input. The job's PDF is completed and put
  // in place as the job's file (a PDF that cannot be written reports why in
  // document_status, and leaves what was at its place as it was); the
  // spooler is started with the PDF of the job's pages (a job that put
  // nothing on paper, such as a form feed alone, makes no pages, no file
  // and no spooler job). Answers `running` while bytes are
  // not out yet or the program has not ended; ask again. The last answer
  // says how the program ended, and whether the last bytes could not be
  // written. Files and devices stay open.
  PrintJobEnd JobEnd();

  // Ends the input of a program job whose last byte is kIdleJobEnd or more
  // before `now`, and takes note of a program that has ended since.
  void Idle(Clock::time_point now);

  // Ends any job and closes the file or device. A job's program that has
  // not ended kCloseGraceMs after the end of its input is killed, with all
  // the processes it started.
  void Close();

  // Fills `fds` (room for kWakeFds) with what a wait for this port polls:
  // the end of the job's program, room in its pipe or the device for bytes
  // kept, what the programs say. Returns how many.
  static constexpr int kWakeFds = 3;
  int WakeFds(struct pollfd* fds) const;

  // Writes to `fd` a line for each PDF file that could not be written, and
  // what the programs of all jobs so far wrote to their standard error, as
  // far as it is kept (PrinterMessages::Text).
  void CopyMessages(int fd);

 private:
  enum class [[nodiscard]] Drain{kDone, kWaiting, kFailed};

  uint8_t ReadStatus();
  PrintJobEnd EndJob();
  // Notes how long the port has been busy without taking a byte and gives
  // the job up once that is the time-out: true then.
  bool TimeOutWhenBusy(bool busy);
  // Kills the job's program and its process group, and reaps it.
  void KillChild();
  [[nodiscard]] bool OpenPath();
  void ClosePath();
  uint8_t DeviceStatus();
  uint8_t PathStatus();
  uint8_t PipeStatus();
  // kDocument: completes the job's file; kOk, or why it could not be written.
  HostStatus WriteDocument();
  // kSpooler: starts the spooler with the PDF of the job's pages; false
  // when that could not be done.
  [[nodiscard]] bool SpoolPages();
  uint8_t WritePath(uint8_t byte);
  uint8_t WritePipe(uint8_t byte);
  // After a file or device write failed: the status to report, with the
  // file or device closed.
  uint8_t FailedWriteStatus();
  // Tries to send what is buffered.
  Drain DrainPending();
  bool BufferFull() const { return buffer_.size() >= capacity_; }
  [[nodiscard]] bool StartJob();
  // Starts the job's program reading `input`.
  [[nodiscard]] bool Spawn(int input);
  void EndInput();
  // Takes note of the job's program when it has ended: true then, and how
  // it ended is kept in ended_ until JobEnd hands it on.
  bool Reap();
  // The job's program has been reaped or killed.
  void ForgetChild();
  // Takes what the programs have written on their standard error so far.
  void TakeMessages();

  // Constant after construction.
  const PrinterTarget target_;

  // kPath: the open file or device, -1 while closed. kPipe: the write end of
  // the running job's pipe, -1 when no job runs or its input has ended.
  int fd_ = -1;
  bool device_ = false;        // fd_ is a character device
  bool usb_ = false;           // ... of the USB printer class
  bool device_ready_ = false;  // the device's last status read ready
  bool held_ = false;          // the device did not take all of its last block yet
  // Bytes taken but not yet written to fd_: up to kDeviceBlockBytes for a
  // device, kBufferBytes for a file or a pipe.
  std::vector<uint8_t> buffer_;
  size_t capacity_ = kBufferBytes;

  Clock::duration timeout_ = Clock::duration::zero();
  std::optional<Clock::time_point> busy_since_;  // while busy: since when
  int timeouts_ = 0;

  // kDocument and kSpooler: the printer that makes each job's document.
  std::unique_ptr<DocumentPrinter> document_;

  // kPipe and kSpooler.
  pid_t child_ = -1;     // the job's program, until it has ended
  int child_end_ = -1;   // a pidfd of child_, readable once it has ended, or -1
  bool broken_ = false;  // the program stopped reading; cleared when the job ends
  PrintJobEnd ended_;    // how the last reaped program ended, until JobEnd tells it
  Clock::time_point last_byte_;
  // The programs' standard error: a pipe whose read end (never blocking)
  // is emptied into said_ whenever the port looks at its program.
  int messages_ = -1;
  int messages_input_ = -1;
  PrinterMessages said_;
};

}  // namespace planx
