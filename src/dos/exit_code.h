// The return code of a run: 0 when it ended normally, otherwise the flags of
// what went wrong, ORed together. The flags share bits (5 and 6 both hold 4),
// so a flag is present when all of its bits are.
#pragma once

#include <cstdint>

namespace planx {

enum class ExitFlag : uint8_t {
  kCriticalError = 0x05,   // a critical error that ended the run unanswered, or
                           // that met the exit path itself
  kPrintFile = 0x06,       // the project print file is missing or unusable, or
                           // the directory of the default drive does not exist
  kNoMemory = 0x08,        // too little main storage to run
  kEndlessReplay = 0x10,   // a command file replay that would never end was stopped
  kPrinterTimeOut = 0x20,  // a batch run's printer took no byte in time: a print was aborted
};

class ExitCode {
 public:
  void Add(ExitFlag flag) { bits_ |= static_cast<uint8_t>(flag); }
  bool Has(ExitFlag flag) const {
    const uint8_t bits = static_cast<uint8_t>(flag);
    return (bits_ & bits) == bits;
  }
  void Add(const ExitCode& other) { bits_ |= other.bits_; }
  // A key handled by the dispatcher starts afresh.
  void Clear() { bits_ = 0; }
  // The process's return code.
  int value() const { return bits_; }

 private:
  uint8_t bits_ = 0;
};

// The process's return code of a single flag, for the ends that come before
// the program runs.
constexpr int ReturnCodeOf(ExitFlag flag) { return static_cast<int>(flag); }

}  // namespace planx
