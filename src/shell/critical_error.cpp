#include "shell/critical_error.h"

#include <cstdio>
#include <cstring>

#include "console/screen_writer.h"
#include "shell/planx.h"
#include "shell/startup.h"

namespace planx {

namespace {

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
const char kTerminating[] = " while terminating PLANX";

// Waits for a key that the handler accepts: R or E, in either case.
int WaitRetryOrEnd(Planx& planx) {
  planx.host.Bell();
  planx.host.DiscardTypeAhead();
  for (;;) {
    planx.Present();
    int key = planx.host.ReadKeyByte();
    if (key < 0) {
      CheckTermination(planx);  // a signal ends the program as anywhere else
      if (planx.host.InputExhausted()) return 'E';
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
  int code = error.code >= 0 && error.code <= 12 ? error.code : 13;
  std::snprintf(text, sizeof text, "Disk %c: %s%s%s%s", 'A' + (error.drive_letter % 16),
                kOperations[error.write ? 1 : 0], kAreas[static_cast<int>(error.area) & 3],
                kReasons[code], terminating ? kTerminating : kPrompt);
  std::memcpy(row, text, 80);
}

void CriticalErrorHandler(Planx& planx, const CriticalError& error) {
  Screen& screen = planx.screen;
  screen.CurrentAttribute = planx.status.MessageColour();
  uint8_t row[80];
  CriticalErrorText(error, planx.shell.Terminating, row);
  WriteTextAlways(screen, row, 80, CellNumber(23, 0));
  if (planx.shell.Terminating) {
    planx.shell.ExitCode |= 5;
    Leave(planx);
  }
  if (WaitRetryOrEnd(planx) == 'E') Leave(planx);
  bool suppressed = screen.OutputSuppressed;
  screen.OutputSuppressed = false;
  ClearWindow(screen, 23, 0, 23, 79, 7);
  screen.OutputSuppressed = suppressed;
}

}  // namespace planx
