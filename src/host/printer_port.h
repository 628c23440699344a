// One printer port of the POSIX host: a file or printer device, a spooler or
// command fed through a pipe, or nothing. Every operation answers with the PC
// printer status byte (printer_status bits).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace planx {

// The PC status byte for the status that the parallel port driver reports
// through LPGETSTATUS (the raw status register).
uint8_t ParallelStatusToPc(int raw);

// The PC status byte for the status that the USB printer driver reports
// through LPGETSTATUS: only paper empty (bit 5), select (bit 4) and
// not-error (bit 3) mean something there; such a printer never reads busy.
uint8_t UsbStatusToPc(int raw);

struct PrinterTarget {
  enum class Kind {
    kNone,  // not connected
    kPath,  // a file appended to, or a printer device
    kPipe,  // a program fed on its standard input, one run per print job
  };
  Kind kind = Kind::kNone;
  std::string path;               // kPath
  std::vector<std::string> argv;  // kPipe: the program and its arguments
};

// The target that the option text for `port` (0 to 2) names: a path, "lp:",
// "lp:QUEUE", "|COMMAND" or "none". An empty text takes the default: the
// spooler for port 0 when `lp_found`, otherwise none.
PrinterTarget ParsePrinterTarget(std::string_view text, int port, bool lp_found);

// True when one of the directories of `path_list` (a PATH value: directories
// separated by ':', an empty one meaning the current directory) holds an
// executable regular file called `name`.
bool ExecutableOnPath(std::string_view name, std::string_view path_list);

class PrinterPort {
 public:
  using Clock = std::chrono::steady_clock;

  // A spooler or command job that has had no byte for this long is ended.
  static constexpr Clock::duration kIdleJobEnd = std::chrono::seconds(3);
  // On Close a job's program gets this long to finish with its input before
  // it is killed.
  static constexpr int kCloseGraceMs = 500;

  explicit PrinterPort(PrinterTarget target);
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  // The status byte; never blocks. A file or device is opened here when it
  // is not open yet; one that cannot be opened, a broken pipe and a port
  // that is not connected read as printer_status::kPoweredOff. A device or
  // a program that has not yet taken the last byte reads busy, as does a
  // program that is still ending the job before.
  uint8_t Status();

  // Sends one byte and returns the status after it; never blocks. For a
  // pipe target the first byte of a job starts the program. A byte that the
  // device or pipe cannot take at once is kept and goes out before the next
  // one, the port reading busy until then. While the port reads busy, Write
  // takes nothing and answers kNotTaken.
  uint8_t Write(uint8_t byte);
  static constexpr uint8_t kNotTaken = 0x11;  // time-out, selected

  // The print job has ended: a running program gets the end of its input.
  // Answers `running` while a kept byte is not out yet or the program has
  // not ended; ask again. The last answer says how the program ended.
  // Files and devices stay open.
  PrintJobEnd JobEnd();

  // Ends the input of a program job whose last byte is kIdleJobEnd or more
  // before `now`, and takes note of a program that has ended since.
  void Idle(Clock::time_point now);

  // Ends any job and closes the file or device. A job's program that has
  // not ended kCloseGraceMs after the end of its input is killed, with all
  // the processes it started.
  void Close();

  // Writes to `fd` what the programs of all jobs so far wrote to their
  // standard error.
  void CopyMessages(int fd) const;

 private:
  enum class Drain { kDone, kWaiting, kFailed };

  bool OpenPath();
  void ClosePath();
  uint8_t DeviceStatus();
  uint8_t PathStatus();
  uint8_t PipeStatus();
  uint8_t WritePath(uint8_t byte);
  uint8_t WritePipe(uint8_t byte);
  // Tries to send the kept byte.
  Drain DrainPending();
  bool StartJob();
  void EndInput();
  // Takes note of the job's program when it has ended: true then, and how
  // it ended is kept in ended_ until JobEnd hands it on.
  bool Reap();

  // Constant after construction.
  const PrinterTarget target_;

  // kPath: the open file or device, -1 while closed. kPipe: the write end of
  // the running job's pipe, -1 when no job runs or its input has ended.
  int fd_ = -1;
  bool device_ = false;  // fd_ is a character device
  bool usb_ = false;     // ... of the USB printer class
  int pending_ = -1;     // the byte fd_ could not take yet, or -1

  // kPipe only.
  pid_t child_ = -1;      // the job's program, until it has ended
  bool broken_ = false;   // the program stopped reading; cleared when the job ends
  PrintJobEnd ended_;     // how the last reaped program ended, until JobEnd tells it
  Clock::time_point last_byte_;
  int messages_ = -1;     // the programs' standard error, kept in memory
};

}  // namespace planx
