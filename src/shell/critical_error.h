// The critical-error handler: a failed disk or device operation shows its
// cause on row 23 and asks Retry or End. During the exit path it asks
// nothing and ends with 5 ORed into the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace planx {

class Planx;

enum class DiskArea { kDos = 0, kFat = 1, kDirectory = 2, kData = 3 };

// Error codes as the handler shows them.
namespace disk_error {
constexpr int kWriteProtected = 0;
constexpr int kNotReady = 2;
constexpr int kWriteFault = 10;
constexpr int kReadFault = 11;
constexpr int kGeneralFailure = 12;
}  // namespace disk_error

struct CriticalError {
  int drive_letter;  // 0 = A
  bool write;
  DiskArea area;
  int code;
  std::string_view file = {};  // the DOS name of the file, for standard error
};

// The exit code flag of a critical error that no key was left to answer.
constexpr uint8_t kUnansweredErrorFlag = 5;

// Shows the message and returns when the user chose Retry; otherwise takes
// the exit path and does not return. When no key can ever come (a batch run
// has used up its keys) nothing answers: the screen with the prompt is the
// one printed, the error is kept for standard error and the exit code has
// kUnansweredErrorFlag ORed in, so that a script sees the run fail.
void CriticalErrorHandler(Planx& planx, const CriticalError& error);

// The error in one line without the prompt, e.g.
// "Disk C: write to the data area: Write Protected (DEMO.GKB)".
std::string CriticalErrorSummary(const CriticalError& error);

// The 80 characters of row 23 for `error` (the prompt or, while
// terminating, " while terminating PLANX").
void CriticalErrorText(const CriticalError& error, bool terminating, uint8_t* row80);

}  // namespace planx
