// The machines the fuzz targets run the program on: the fake host keeping
// only the last screen, and a printer port that answers as the input says.
// They stand for the machine, so the fuzz build compiles them without
// coverage instrumentation (fuzz/CMakeLists.txt): a printer call for every
// byte printed would otherwise trace comparisons that say nothing about the
// program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen_writer.h"
#include "host/fake_host.h"

namespace planx::fuzz {

// The fake host of the tests, keeping only the last screen shown: long key
// scripts would otherwise hold thousands of screens per run.
class LastScreenHost : public FakeHost {
 public:
  explicit LastScreenHost(const std::string& directory);
};

// Printer port 0 as the input of CheckPrinter says, watching how the
// driver uses it; the first broken rule is kept in `error`.
class PrinterHost : public LastScreenHost {
 public:
  // Printer calls answered after a signal before the run counts as stuck:
  // more than a page of heading rows takes.
  static constexpr int kCallsAfterSignal = 20000;

  PrinterHost(const std::string& directory, const uint8_t* data, size_t size);

  std::string error;
  const Screen* screen = nullptr;  // the program's screen buffer
  int signal = 0;                  // the signal that arrives, or 0

  uint8_t PrinterStatus(int port) override;
  uint8_t PrinterWrite(int port, uint8_t byte) override;
  // Every byte goes one by one, to meet the answers of the input.
  size_t PrinterWriteReady(int, const uint8_t*, size_t) override { return 0; }
  PrintJobEnd PrinterJobEnd(int port) override;
  void Pause(int ms) override;
  int ReadKeyByte() override;
  int TerminationSignal() const override { return signalled_ ? signal : 0; }

 private:
  void Fail(const std::string& what);
  void Call(const char* what);
  uint8_t Answer(uint8_t ready, uint8_t busy);

  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
  int signal_at_ = 0;
  int calls_ = 0;
  bool signalled_ = false;
  uint8_t last_status_ = 0;
  bool status_asked_ = false;  // the last call was a status
  bool busy_ = false;          // the last answer was busy or a running job
  bool paused_ = false;        // a sleep since the last call
  char failed_job_[40] = "";   // the message a failed job must show, or empty
};

}  // namespace planx::fuzz
