// The critical-error handler: a failed disk or device operation shows its
// cause on row 23 and asks Retry or End. During the exit path it asks
// nothing, and the run ends with ExitFlag::kCriticalError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/end_request.h"
#include "screen/display.h"
#include "screen/key_source.h"
#include "screen/screen_writer.h"
#include "settings/status_file.h"

namespace planx {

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
  int system_error = 0;        // the errno behind it, for standard error; 0: none
};

class CriticalErrorHandler {
 public:
  // `terminating` tells whether the exit path runs.
  CriticalErrorHandler(Screen& screen, Display& display, KeySource& keys, EndRequest& ends,
                       StatusRecord& status, const bool& terminating)
      : screen_(screen),
        display_(display),
        keys_(keys),
        ends_(ends),
        status_(status),
        terminating_(terminating) {}

  // Shows the message on row 23 and waits for R or E. True for Retry: the
  // row is cleared and the operation is tried again. False when the program
  // is to end, which is then requested (EndRequest): on End, on a
  // termination signal during the wait, at once during the exit path (with
  // ExitFlag::kCriticalError), and when no key can ever come (a batch run
  // has used up its keys): then nothing answers, the screen with the prompt
  // is the one printed, the error is kept for standard error and the run
  // ends with ExitFlag::kCriticalError, so that a script sees it fail.
  [[nodiscard]] bool Retry(const CriticalError& error);

  // The colour of the prompt of the last error answered with Retry, if any:
  // the output that follows the prompt (the start-up's messages) is written
  // in it.
  std::optional<uint8_t> RetriedColour() const { return retried_colour_; }

 private:
  enum class Answer { kRetry, kEnd };
  Answer WaitRetryOrEnd(const CriticalError& error);

  Screen& screen_;
  Display& display_;
  KeySource& keys_;
  EndRequest& ends_;
  StatusRecord& status_;
  const bool& terminating_;
  std::optional<uint8_t> retried_colour_;
};

// The error in one line without the prompt, with the system's reason when
// there is one, e.g. "Disk C: write to the data area: Write Protected
// (DEMO.GKB)" or "Disk C: read from the data area: Read Fault Detected:
// Input/output error (DEMO.PRT)".
std::string CriticalErrorSummary(const CriticalError& error);

// The 80 characters of row 23 for `error` (the prompt or, while
// terminating, " while terminating PLANX").
void CriticalErrorText(const CriticalError& error, bool terminating, uint8_t* row80);

}  // namespace planx
