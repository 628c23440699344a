// F2 prints the frame on the screen and every row that scrolls in below it;
// F3 lets the user alter the text of the screen before printing.
#pragma once

#include <cstdint>

#include "console/field_entry.h"
#include "output/output_unit.h"
#include "screen/screen_writer.h"

namespace planx {

constexpr int kSnapshotRows = 24;

struct PrintState {
  bool print_done = false;
  uint8_t screen_snapshot[kSnapshotRows][80];
};

// What the print and fixup commands work with: their own state, the screen
// they read back, the output unit they print through and, for the fixup,
// field entry.
struct PrintCommand {
  PrintState& state;
  const Screen& screen;
  OutputUnit& output;
  FieldEntryServices& field_entry;
};

// Copies the characters of screen rows 0 to 23 into the snapshot.
void SnapshotScreen(PrintCommand& print);
// F2: prints rows 0 to 22 when `printable` (a chart or the notes wait);
// beeps otherwise. Sets print_done when the rows went out without an abort:
// the frame then continues the job row by row (PrintBottomRow) and ends it
// with PrintJobFinished. An aborted job is ended here.
void PrintScreen(PrintCommand& print, bool printable);
// The print continuation of the charts: prints screen row 22.
void PrintBottomRow(PrintCommand& print);
// The continuation has no further row: clears print_done and ends the print
// job (a spooler job is closed). The frames call it instead of clearing
// print_done themselves.
void PrintJobFinished(PrintCommand& print);
// F3: the row editor over the screen; ends only by a FixupEnd transfer.
[[noreturn]] void Fixup(PrintCommand& print);

}  // namespace planx
