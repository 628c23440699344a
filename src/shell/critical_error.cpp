#include "shell/critical_error.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/screen_writer.h"
#include "shell/planx.h"
#include "shell/startup.h"

namespace planx {

namespace {

// Padding keeps the row at exactly 80 characters: 8 for "Disk C: ", 14 for the operation, 10 for
// the area, 24 for the reason and 24 for the prompt or the terminating note. A shorter piece would
// bring the string's terminator into the 80 bytes copied, a longer one would cut the end off.
const char* const kOperations[2] = {"read from the ", "write to the  "};
const char* const kAreas[4] = {"DOS area  ", "FAT area  ", "directory ", "data area "};
const char* const kReasons[14] = {
    "is\"  Write Protected   \"",  "is an\"  Unknown Unit   \"", "is \"    Not Ready      \"",
    "is an \"Unknown Command \"",  " \"Data Error Detected\"  ", "\"Wrong Structure Length\"",
    "\"    Seek Failure      \"", "\"  Unknown Media Type  \"", "\"   Sector Not Found   \"",
    "\" Printer Out of Paper \"", "\" Write Fault Detected \"", "\" Read Fault Detected  \"",
    "\"   General Failure    \"", "\" Invalid Reason Code  \"",
};
const char kPrompt[] = " Press R=Retry or E=End ";

// The entry of kReasons for an error code: 13 for every unknown code.
int ReasonIndex(int code) { return code >= 0 && code <= 12 ? code : 13; }
const char kTerminating[] = " while terminating PLANX";

// Ends the program on an error that no key will ever answer: the screen
// shown last, with the prompt, stays the final one.
[[noreturn]] void EndUnanswered(Planx& planx, const CriticalError& error) {
  planx.host.InputEnded();
  planx.shell.UnansweredError = CriticalErrorSummary(error);
  planx.shell.ExitCode |= kUnansweredErrorFlag;
  Leave(planx);
}

// Waits for a key that the handler accepts: R or E, in either case.
int WaitRetryOrEnd(Planx& planx, const CriticalError& error) {
  planx.host.Bell();
  planx.host.DiscardTypeAhead();
  for (;;) {
    planx.Present();
    int key = planx.host.ReadKeyByte();
    if (key < 0) {
      CheckTermination(planx);  // a signal ends the program as anywhere else
      if (planx.host.InputExhausted()) EndUnanswered(planx, error);
      planx.host.WaitForInput(200);
      continue;
    }
    if (key == 0) {  // an extended key: drop its scan code too
      planx.host.ReadKeyByte();
      key = 0;
    }
    if (key >= 'a' && key <= 'z') key -= 32;
    if (key == 'R' || key == 'E') return key;
    planx.host.Bell();
  }
}

}  // namespace

void CriticalErrorText(const CriticalError& error, bool terminating, uint8_t* row) {
  char text[81];
  int code = ReasonIndex(error.code);
  std::snprintf(text, sizeof text, "Disk %c: %s%s%s%s", 'A' + (error.drive_letter % 16),
                kOperations[error.write ? 1 : 0], kAreas[static_cast<int>(error.area) & 3],
                kReasons[code], terminating ? kTerminating : kPrompt);
  std::memcpy(row, text, 80);
}

std::string CriticalErrorSummary(const CriticalError& error) {
  const auto trimmed = [](std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
  };
  // The words of the reason stand between its double quotes.
  const std::string_view reason = kReasons[ReasonIndex(error.code)];
  // For code 0 the quotes stand at 2 and 23, so the 20 characters between them are trimmed to
  // "Write Protected".
  const size_t open = reason.find('"');
  std::string summary = "Disk ";
  summary += static_cast<char>('A' + error.drive_letter % 16);
  summary += ": " + trimmed(kOperations[error.write ? 1 : 0]) + " " +
             trimmed(kAreas[static_cast<int>(error.area) & 3]) + ": " +
             trimmed(reason.substr(open + 1, reason.rfind('"') - open - 1));
  if (!error.file.empty()) summary += " (" + std::string(error.file) + ")";
  return summary;
}

void CriticalErrorHandler(Planx& planx, const CriticalError& error) {
  Screen& screen = planx.screen;
  uint8_t row[80];
  CriticalErrorText(error, planx.shell.Terminating, row);
  const uint8_t colour = planx.status.MessageColour();
  WriteTextAlways(screen, colour, row, 80, CellNumber(23, 0));
  if (planx.shell.Terminating) {
    planx.shell.ExitCode |= 5;
    Leave(planx);
  }
  if (WaitRetryOrEnd(planx, error) == 'E') Leave(planx);
  planx.shell.RetriedErrorColour = colour;
  bool suppressed = screen.OutputSuppressed;
  screen.OutputSuppressed = false;
  ClearWindow(screen, 23, 0, 23, 79, 7);
  screen.OutputSuppressed = suppressed;
}

}  // namespace planx
