#include "output/output_unit.h"

#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "screen/screen_writer.h"

namespace planx {

namespace {

namespace bits = printer_status;

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kBell = 0x07;
// How long a printer wait sleeps at most between two looks at the printer
// (it ends sooner when the printer changes).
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

SendResult PrinterFailed(OutputUnit& out, uint8_t status) {
  Screen& screen = out.screen;
  ClearWindow(screen, 24, 20, 24, 33, out.status.DataBaseColour());
  out.state.print_aborted = true;
  WriteText(screen, out.status.MessageColour(), "PRINTER ", 24, 0);
  WriteText(screen, out.status.MessageColour(), Reason(status), 24, 8);
  SendResult result;
  result.failed = true;
  result.out_of_paper = (status & bits::kOutOfPaper) != 0;
  result.unusable = result.out_of_paper || NotSelected(status) || (status & bits::kTimeOut) != 0;
  return result;
}

// "JOB FAILED (EXIT 3)" or "JOB FAILED (SIGNAL 9)": at most 22 characters,
// so that the message ends by column 33.
void JobFailed(OutputUnit& out, const PrintJobEnd& end) {
  char reason[32];
  if (end.signal != 0) {
    std::snprintf(reason, sizeof reason, "JOB FAILED (SIGNAL %d)", end.signal & 0xFF);
  } else {
    std::snprintf(reason, sizeof reason, "JOB FAILED (EXIT %d)", end.exit_status & 0xFF);
  }
  Screen& screen = out.screen;
  ClearWindow(screen, 24, 8, 24, 33, out.status.DataBaseColour());
  out.state.print_aborted = true;
  WriteText(screen, out.status.MessageColour(), "PRINTER ", 24, 0);
  WriteText(screen, out.status.MessageColour(), reason, 24, 8);
}

// "PDF NOT WRITTEN (DISK FULL)": the job's document could not be written,
// at most 34 characters, so that the message ends by column 33.
void DocumentFailed(OutputUnit& out, HostStatus status) {
  const char* reason = "WRITE FAULT";
  switch (status) {
    case HostStatus::kDiskFull: reason = "DISK FULL"; break;
    case HostStatus::kRefused:
    case HostStatus::kWriteProtected: reason = "NO ACCESS"; break;
    default: break;
  }
  char text[40];
  std::snprintf(text, sizeof text, "PDF NOT WRITTEN (%s)", reason);
  Screen& screen = out.screen;
  ClearWindow(screen, 24, 0, 24, 33, out.status.DataBaseColour());
  out.state.print_aborted = true;
  WriteText(screen, out.status.MessageColour(), text, 24, 0);
}

// The output stops when the program is to end: nothing more is sent and
// nothing is shown, the print is aborted.
SendResult Ended(OutputUnit& out) {
  out.state.print_aborted = true;
  SendResult result;
  result.failed = true;
  return result;
}

// Brings the clock up to date; false (and the print aborted) when a
// termination signal has arrived instead.
bool RefreshClock(OutputUnit& out) {
  if (out.ends.SignalArrived(out.screen)) {
    out.state.print_aborted = true;
    return false;
  }
  out.display.RefreshClock();
  return true;
}

// Shows the screen with its clock and sleeps a little: the turn of a
// printer wait, which reads no key. False when the program is to end.
bool PrinterWaitTurn(OutputUnit& out) {
  if (!RefreshClock(out)) return false;
  out.display.Present();
  out.host.WaitForPrinter(out.state.unit_number, kPrinterPollMs);
  return true;
}

SendResult SendToPrinter(OutputUnit& out, uint8_t byte) {
  const int port = out.state.unit_number;
  uint8_t status = out.host.PrinterStatus(port);
  for (;;) {
    if (RefusesBeforePrinting(status)) return PrinterFailed(out, status);
    if ((status & bits::kNotBusy) != 0) break;
    if (!PrinterWaitTurn(out)) return Ended(out);
    status = out.host.PrinterStatus(port);
  }
  if ((status & bits::kAcknowledge) != 0) return PrinterFailed(out, status);
  status = out.host.PrinterWrite(port, byte);
  if (RefusesAfterPrinting(status)) return PrinterFailed(out, status);
  return SendResult{};
}

// The print file took a byte (or bytes) or failed: then the print is
// aborted with its message.
SendResult FileWritten(OutputUnit& out, DosResult result) {
  if (result == DosResult::kOk) return SendResult{};
  out.state.print_aborted = true;
  // In the KEYBOARD colour: a print starts from a key (F2), and that is the
  // colour the screen output before it was written in.
  WriteText(out.screen, out.status.KeyboardColour(), "PRINT FILE FULL", 24, 0);
  SendResult sent;
  sent.failed = true;
  return sent;
}

SendResult SendToFile(OutputUnit& out, uint8_t byte) {
  uint8_t transfer = byte;
  return FileWritten(out, out.dos.WriteNext(&out.printer, &transfer));
}

// After a form feed the printer is tried with 00h until it takes a byte or
// fails for a reason that waiting will not cure.
void WaitUntilPrinterUsable(OutputUnit& out) {
  if (!RefreshClock(out)) return;
  while (SendToPrinter(out, 0x00).unusable)
    if (!PrinterWaitTurn(out)) return;
}

// The 80 bytes of a row and the line end. The print file takes them in one
// write: the bytes that reach the file where the disk fills, and the
// message, are those of sending them one by one.
void SendRow(OutputUnit& out, const uint8_t* row) {
  if (out.state.unit_letter != 'D') {
    SendBytes(out, row, 80);
    SendLineEnd(out);
    return;
  }
  uint8_t line[82];
  std::memcpy(line, row, 80);
  line[80] = '\r';
  line[81] = '\n';
  SendBytes(out, line, 82);
}

void EjectPage(OutputUnit& out) {
  OutputState& output = out.state;
  if (SendByte(out, kFormFeed).out_of_paper) SendByte(out, kBell);
  if (output.unit_letter == 'P') WaitUntilPrinterUsable(out);
  ClearMessageArea(out);
  output.page_line_count = 5;
  int row = 0;
  do {
    SendRow(out, out.headings[row]);
    ++output.page_line_count;
  } while (++row < output.heading_row_count);
}

// Sends the first bytes that the printer takes with a ready status before
// and after each, all at once (Host::PrinterWriteReady), and returns how
// many; what SendByte would do for each of them is only that.
int SendReady(OutputUnit& out, const uint8_t* bytes, int count) {
  if (out.state.unit_letter != 'P' || out.ends.pending()) return 0;
  return static_cast<int>(
      out.host.PrinterWriteReady(out.state.unit_number, bytes, static_cast<size_t>(count)));
}

}  // namespace

OutputState::OutputState() { std::memcpy(printer_file_name_text, "DS name =        .GPT", 21); }

SendResult SendByte(OutputUnit& out, uint8_t byte) {
  if (out.ends.pending()) return Ended(out);
  if (out.state.unit_letter == 'D') return SendToFile(out, byte);
  return SendToPrinter(out, byte);
}

void SendBytes(OutputUnit& out, const uint8_t* bytes, int count) {
  if (out.state.unit_letter == 'D') {
    // The print file takes them with as few writes as its faults allow,
    // each byte a record as SendByte would write it.
    if (out.state.print_aborted || count <= 0) return;
    if (out.ends.pending()) {
      Ended(out);
      return;
    }
    FileWritten(out, out.dos.WriteRecords(&out.printer, bytes, static_cast<size_t>(count)));
    return;
  }
  int sent = 0;
  while (sent < count && !out.state.print_aborted) {
    sent += SendReady(out, bytes + sent, count - sent);
    if (sent < count) SendByte(out, bytes[sent++]);
  }
}

void SendLineEnd(OutputUnit& out) {
  static constexpr uint8_t kLineEnd[] = {'\r', '\n'};
  const int sent = SendReady(out, kLineEnd, 2);
  if (sent < 1) SendByte(out, '\r');
  if (sent < 2) SendByte(out, '\n');
}

void PrintRow(OutputUnit& out, const uint8_t* row) {
  OutputState& output = out.state;
  if (output.print_aborted) {
    RefreshClock(out);
    return;
  }
  ClearMessageArea(out);
  SendRow(out, row);
  if (output.LinesPerPage() != 0) {
    ++output.page_line_count;
    if (output.LinesPerPage() <= output.page_line_count) {
      EjectPage(out);
      return;
    }
  }
  RefreshClock(out);
}

bool EndPrintJob(OutputUnit& out) {
  if (out.state.unit_letter != 'P' || out.ends.pending()) return false;
  const int port = out.state.unit_number;
  PrintJobEnd end = out.host.PrinterJobEnd(port);
  while (end.running) {
    if (!PrinterWaitTurn(out)) return false;
    end = out.host.PrinterJobEnd(port);
  }
  if (end.Failed()) {
    JobFailed(out, end);
    return true;
  }
  // The port gathers bytes and writes them together: a write that failed
  // at the end of the job is a printer failure like one at a byte.
  if (end.lost_status != 0) {
    PrinterFailed(out, end.lost_status);
    return true;
  }
  if (end.document_status != HostStatus::kOk) {
    DocumentFailed(out, end.document_status);
    return true;
  }
  return false;
}

void ClearMessageArea(OutputUnit& out) {
  ClearWindow(out.screen, 24, 0, 24, 33, out.status.DataBaseColour());
}

}  // namespace planx
