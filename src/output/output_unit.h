// Where printed output goes (a printer port or the printer file), paging,
// and the printer messages in the message area of row 24.
#pragma once

#include <cstdint>

#include "dos/dos.h"
#include "dos/end_request.h"
#include "host/host.h"
#include "screen/display.h"
#include "screen/screen_writer.h"
#include "settings/status_file.h"

namespace planx {

struct OutputState {
  uint8_t unit_letter = 'P';  // 'P' printer port, 'D' disk file
  uint8_t unit_number = 0;    // port 0 to 2, or drive 1 to 4 (A to D)
  // ESC "C" n CR; byte 2 is the page length in lines (0 = continuous paper).
  uint8_t page_length_command[4] = {0x1B, 'C', 66, 0x0D};
  uint8_t page_line_count = 5;
  bool print_aborted = false;
  int heading_row_count = 0;
  uint8_t printer_file_name_text[21];

  OutputState();
  uint8_t& LinesPerPage() { return page_length_command[2]; }
};

// What the output unit works with: its settings, the screen for its
// messages and their colours, the printer ports of the host, the printer
// file, the display that keeps the clock running while a printer is waited
// for, the request to end the program (a termination signal during a wait,
// or an end requested elsewhere, stops the output at once and silently), and
// the rows of the screen that head every page.
struct OutputUnit {
  OutputState& state;
  Screen& screen;
  StatusRecord& status;
  Host& host;
  Dos& dos;
  DosFile& printer;
  Display& display;
  EndRequest& ends;
  const uint8_t (*headings)[80];
};

// What a failed send tells its caller.
struct SendResult {
  bool failed = false;
  bool out_of_paper = false;  // the failing status showed out of paper
  bool unusable = false;      // it showed out of paper, not selected or time-out
};

// Sends one byte to the output unit (whatever print_aborted says); a failure
// shows its message and sets print_aborted. A busy printer is waited for with
// the clock running; a write to the printer file goes straight to the file.
SendResult SendByte(OutputUnit& out, uint8_t byte);
// Sends `count` bytes, stopping at the first failure; nothing when
// print_aborted is already set.
void SendBytes(OutputUnit& out, const uint8_t* bytes, int count);
// CR and LF, whatever print_aborted says.
void SendLineEnd(OutputUnit& out);
// Prints one 80-character row with page counting, ejects and repeated
// heading rows.
void PrintRow(OutputUnit& out, const uint8_t* row);
// The print job is over (nothing is waited for when the program is to end): for a printer port the
// host ends its spooler or command job, waited for with the clock running. A job whose program
// failed shows "PRINTER JOB FAILED (EXIT n)" or "(SIGNAL n)" and sets
// print_aborted; one whose last bytes could not be written shows the printer
// message of their status; one whose PDF could not be written shows "PDF
// NOT WRITTEN (DISK FULL)" (or NO ACCESS, WRITE FAULT). The answer is then true. The printer file
// needs nothing, every byte is in it already.
[[nodiscard]] bool EndPrintJob(OutputUnit& out);

// Blanks row 24, columns 0 to 33, in the DATA BASE colour.
void ClearMessageArea(OutputUnit& out);

}  // namespace planx
