/*
 * Builds the message for a failed disk operation and gets the answer to it. Retry writes the
 * message on row 23, then either requests the end at once, when the exit path already runs, or
 * lets WaitRetryOrEnd poll the keys. The same word tables serve the fixed-width screen row and the
 * one-line summary, which trims their padding.
 */
#include "dos/critical_error.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/posix_files.h"

namespace planx {

namespace {

// The blanks in these tables are part of the layout. Operations are 14 characters wide, areas 10,
// reasons 24, and the prompt and its terminating counterpart 24 each; with the 8 of "Disk A: "
// that makes exactly 80.
const char* const kOperations[2] = {"read from the ", "write to the  "};
const char* const kAreas[4] = {"DOS area  ", "FAT area  ", "directory ", "data area "};
const char* const kReasons[14] = {
    "is\"  Write Protected   \"", "is an\"  Unknown Unit   \"", "is \"    Not Ready      \"",
    "is an \"Unknown Command \"", " \"Data Error Detected\"  ", "\"Wrong Structure Length\"",
    "\"    Seek Failure      \"", "\"  Unknown Media Type  \"", "\"   Sector Not Found   \"",
    "\" Printer Out of Paper \"", "\" Write Fault Detected \"", "\" Read Fault Detected  \"",
    "\"   General Failure    \"", "\" Invalid Reason Code  \"",
};
const char kPrompt[] = " Press R=Retry or E=End ";

// The entry of kReasons for an error code: 13 for every unknown code.
int ReasonIndex(int code) { return code >= 0 && code <= 12 ? code : 13; }
const char kTerminating[] = " while terminating PLANX";

}  // namespace

void CriticalErrorText(const CriticalError& error, bool terminating, uint8_t* row) {
  char text[81];
  int code = ReasonIndex(error.code);
  // Drive 2 gives C; the remainder keeps letters within A to P, so 16 gives A again.
  std::snprintf(text, sizeof text, "Disk %c: %s%s%s%s", 'A' + (error.drive_letter % 16),
                kOperations[error.write ? 1 : 0], kAreas[static_cast<int>(error.area) & 3],
                kReasons[code], terminating ? kTerminating : kPrompt);
  // Copies 80 characters without the closing zero. A shorter table entry would bring that zero
  // into the row.
  std::memcpy(row, text, 80);
}

std::string CriticalErrorSummary(const CriticalError& error) {
  const auto trimmed = [](std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
  };
  // The words of the reason stand between its double quotes.
  const std::string_view reason = kReasons[ReasonIndex(error.code)];
  // For the write-protect reason the quotes stand at 2 and 23, so the 20 characters between them
  // are cut out and trimmed to "Write Protected".
  const size_t open = reason.find('"');
  std::string summary = "Disk ";
  summary += static_cast<char>('A' + error.drive_letter % 16);
  summary += ": " + trimmed(kOperations[error.write ? 1 : 0]) + " " +
             trimmed(kAreas[static_cast<int>(error.area) & 3]) + ": " +
             trimmed(reason.substr(open + 1, reason.rfind('"') - open - 1));
  if (error.system_error != 0) summary += ": " + SystemReason(error.system_error);
  if (!error.file.empty()) summary += " (" + std::string(error.file) + ")";
  return summary;
}

CriticalErrorHandler::Answer CriticalErrorHandler::WaitRetryOrEnd(const CriticalError& error) {
  keys_.Bell();
  // Keys typed before the message appeared must not answer it.
  keys_.DiscardTypeAhead();
  for (;;) {
    display_.Present();
    int key = keys_.PollKey();
    if (key < 0) {
      if (ends_.SignalArrived(screen_)) return Answer::kEnd;  // as anywhere else
      if (keys_.Exhausted()) {
        // No key will ever answer: the screen shown last, with the prompt,
        // stays the final one.
        keys_.Ended();
        ends_.RequestUnanswered(screen_, CriticalErrorSummary(error));
        return Answer::kEnd;
      }
      keys_.Wait(200);
      continue;
    }
    // Lower case answers too: r is 114, and 114 - 32 is 82, R.
    if (key >= 'a' && key <= 'z') key -= 32;
    if (key == 'R') return Answer::kRetry;
    if (key == 'E') {
      ends_.Request(screen_);
      return Answer::kEnd;
    }
    keys_.Bell();
  }
}

bool CriticalErrorHandler::Retry(const CriticalError& error) {
  uint8_t row[80];
  CriticalErrorText(error, terminating_, row);
  const uint8_t colour = status_.MessageColour();
  // The message has to show even while output is suppressed.
  WriteTextAlways(screen_, colour, row, 80, CellNumber(23, 0));
  if (terminating_) {
    ends_.Request(screen_, ExitFlag::kCriticalError);
    return false;
  }
  if (WaitRetryOrEnd(error) == Answer::kEnd) return false;
  // Set only after Retry, from the colour read before the wait, so it is the one the prompt was
  // shown in.
  retried_colour_ = colour;
  // Lifted only for the clearing of the row; the caller's setting is put back afterwards.
  bool suppressed = screen_.output_suppressed;
  screen_.output_suppressed = false;
  ClearWindow(screen_, 23, 0, 23, 79, 7);
  screen_.output_suppressed = suppressed;
  return true;
}

}  // namespace planx
