#include "output/output_unit.h"

#include <cstdio>
#include <cstring>

#include "console/screen_writer.h"
#include "host/host.h"
#include "report/clock.h"
#include "shell/dos.h"
#include "shell/planx.h"

namespace planx {

namespace {

namespace bits = printer_status;

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kBell = 0x07;
// How long a printer wait sleeps between two looks at the printer.
constexpr int kPrinterPollMs = 20;

bool NotSelected(uint8_t status) { return (status & bits::kSelected) == 0; }

// The status before a byte may be printed: time-out, I/O error or not
// selected.
bool RefusesBeforePrinting(uint8_t status) {
  return (status & (bits::kTimeOut | bits::kIoError)) != 0 || NotSelected(status);
}

// The status returned by printing a byte: time-out, I/O error, not selected
// or out of paper.
bool RefusesAfterPrinting(uint8_t status) {
  return RefusesBeforePrinting(status) || (status & bits::kOutOfPaper) != 0;
}

// The reason shown after "PRINTER ", chosen with the I/O-error bit ignored.
const char* Reason(uint8_t status) {
  switch (status & ~bits::kIoError) {
    case 0x00: return "NOT READY   ";
    case bits::kOutOfPaper: return "OUT OF PAPER";
    default: return "POWERED OFF";
  }
}

SendResult PrinterFailed(Planx& planx, uint8_t status) {
  Screen& screen = planx.screen;
  ClearWindow(screen, 24, 20, 24, 33, planx.DataBaseColour());
  planx.output.PrintAborted = true;
  WriteText(screen, planx.status.MessageColour(), "PRINTER ", 24, 0);
  WriteText(screen, planx.status.MessageColour(), Reason(status), 24, 8);
  SendResult result;
  result.failed = true;
  result.out_of_paper = (status & bits::kOutOfPaper) != 0;
  result.unusable = result.out_of_paper || NotSelected(status) || (status & bits::kTimeOut) != 0;
  return result;
}

// "JOB FAILED (EXIT 3)" or "JOB FAILED (SIGNAL 9)": at most 22 characters,
// so that the message ends by column 33.
void JobFailed(Planx& planx, const PrintJobEnd& end) {
  char reason[32];
  if (end.signal != 0) {
    std::snprintf(reason, sizeof reason, "JOB FAILED (SIGNAL %d)", end.signal & 0xFF);
  } else {
    std::snprintf(reason, sizeof reason, "JOB FAILED (EXIT %d)", end.exit_status & 0xFF);
  }
  Screen& screen = planx.screen;
  ClearWindow(screen, 24, 8, 24, 33, planx.DataBaseColour());
  planx.output.PrintAborted = true;
  WriteText(screen, planx.status.MessageColour(), "PRINTER ", 24, 0);
  WriteText(screen, planx.status.MessageColour(), reason, 24, 8);
}

// Shows the screen with its clock and sleeps a little: the turn of a
// printer wait, which reads no key.
void PrinterWaitTurn(Planx& planx) {
  RefreshClock(planx);
  planx.Present();
  planx.host.Pause(kPrinterPollMs);
}

SendResult SendToPrinter(Planx& planx, uint8_t byte) {
  const int port = planx.output.UnitNumber;
  uint8_t status = planx.host.PrinterStatus(port);
  for (;;) {
    if (RefusesBeforePrinting(status)) return PrinterFailed(planx, status);
    if ((status & bits::kNotBusy) != 0) break;
    PrinterWaitTurn(planx);
    status = planx.host.PrinterStatus(port);
  }
  if ((status & bits::kAcknowledge) != 0) return PrinterFailed(planx, status);
  status = planx.host.PrinterWrite(port, byte);
  if (RefusesAfterPrinting(status)) return PrinterFailed(planx, status);
  return SendResult{};
}

SendResult SendToFile(Planx& planx, uint8_t byte) {
  uint8_t transfer = byte;
  if (DosWriteNext(planx, &planx.files.printer, &transfer)) return SendResult{};
  planx.output.PrintAborted = true;
  // In the KEYBOARD colour: a print starts from a key (F2), and that is the
  // colour the screen output before it was written in.
  WriteText(planx.screen, planx.KeyboardColour(), "PRINT FILE FULL", 24, 0);
  SendResult result;
  result.failed = true;
  return result;
}

// After a form feed the printer is tried with 00h until it takes a byte or
// fails for a reason that waiting will not cure.
void WaitUntilPrinterUsable(Planx& planx) {
  RefreshClock(planx);
  while (SendToPrinter(planx, 0x00).unusable) PrinterWaitTurn(planx);
}

void EjectPage(Planx& planx) {
  OutputState& output = planx.output;
  if (SendByte(planx, kFormFeed).out_of_paper) SendByte(planx, kBell);
  if (output.UnitLetter == 'P') WaitUntilPrinterUsable(planx);
  ClearMessageArea(planx);
  output.PageLineCount = 5;
  int row = 0;
  do {
    SendBytes(planx, planx.print.ScreenSnapshot[row], 80);
    SendLineEnd(planx);
    ++output.PageLineCount;
  } while (++row < output.HeadingRowCount);
}

}  // namespace

OutputState::OutputState() { std::memcpy(PrinterFileNameText, "DS name =        .GPT", 21); }

SendResult SendByte(Planx& planx, uint8_t byte) {
  if (planx.output.UnitLetter == 'D') return SendToFile(planx, byte);
  return SendToPrinter(planx, byte);
}

void SendBytes(Planx& planx, const uint8_t* bytes, int count) {
  for (int i = 0; i < count && !planx.output.PrintAborted; ++i) SendByte(planx, bytes[i]);
}

void SendLineEnd(Planx& planx) {
  SendByte(planx, '\r');
  SendByte(planx, '\n');
}

void PrintRow(Planx& planx, const uint8_t* row) {
  OutputState& output = planx.output;
  if (output.PrintAborted) {
    RefreshClock(planx);
    return;
  }
  ClearMessageArea(planx);
  SendBytes(planx, row, 80);
  SendLineEnd(planx);
  if (output.LinesPerPage() != 0) {
    ++output.PageLineCount;
    if (output.LinesPerPage() <= output.PageLineCount) {
      EjectPage(planx);
      return;
    }
  }
  RefreshClock(planx);
}

bool EndPrintJob(Planx& planx) {
  if (planx.output.UnitLetter != 'P') return false;
  const int port = planx.output.UnitNumber;
  PrintJobEnd end = planx.host.PrinterJobEnd(port);
  while (end.running) {
    PrinterWaitTurn(planx);
    end = planx.host.PrinterJobEnd(port);
  }
  if (!end.Failed()) return false;
  JobFailed(planx, end);
  return true;
}

void ClearMessageArea(Planx& planx) {
  ClearWindow(planx.screen, 24, 0, 24, 33, planx.status.DataBaseColour());
}

}  // namespace planx
