// Where printed output goes (a printer port or the printer file), paging,
// and the printer messages in the message area of row 24.
#pragma once

#include <cstdint>

namespace planx {

class Planx;

struct OutputState {
  uint8_t UnitLetter = 'P';  // 'P' printer port, 'D' disk file
  uint8_t UnitNumber = 0;    // port 0 to 2, or drive 1 to 4 (A to D)
  // ESC "C" n CR; byte 2 is the page length in lines (0 = continuous paper).
  uint8_t PageLengthCommand[4] = {0x1B, 'C', 66, 0x0D};
  uint8_t PageLineCount = 5;
  bool PrintAborted = false;
  int HeadingRowCount = 0;
  uint8_t PrinterFileNameText[21];

  OutputState();
  uint8_t& LinesPerPage() { return PageLengthCommand[2]; }
};

// What a failed send tells its caller.
struct SendResult {
  bool failed = false;
  bool out_of_paper = false;  // the failing status showed out of paper
  bool unusable = false;      // it showed out of paper, not selected or time-out
};

// Sends one byte to the output unit (whatever PrintAborted says); a failure
// shows its message and sets PrintAborted. A busy printer is waited for with
// the clock running; a write to the printer file goes straight to the file.
SendResult SendByte(Planx& planx, uint8_t byte);
// Sends `count` bytes, stopping at the first failure; nothing when
// PrintAborted is already set.
void SendBytes(Planx& planx, const uint8_t* bytes, int count);
// CR and LF, whatever PrintAborted says.
void SendLineEnd(Planx& planx);
// Prints one 80-character row with page counting, ejects and repeated
// heading rows.
void PrintRow(Planx& planx, const uint8_t* row);
// The print job is over: for a printer port the host ends its spooler or
// command job, waited for with the clock running. A job whose program
// failed shows "PRINTER JOB FAILED (EXIT n)" or "(SIGNAL n)" and sets
// PrintAborted; one whose last bytes could not be written shows the printer
// message of their status. The answer is then true. The printer file needs nothing,
// every byte is in it already.
bool EndPrintJob(Planx& planx);

// Blanks row 24, columns 0 to 33, in the DATA BASE colour.
void ClearMessageArea(Planx& planx);

}  // namespace planx
