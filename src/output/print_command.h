// F2 prints the frame on the screen and every row that scrolls in below it;
// F3 lets the user alter the text of the screen before printing.
#pragma once

#include <cstdint>

namespace planx {

class Planx;

constexpr int kSnapshotRows = 24;

struct PrintState {
  bool PrintDone = false;
  uint8_t ScreenSnapshot[kSnapshotRows][80];
};

// Copies the characters of screen rows 0 to 23 into the snapshot.
void SnapshotScreen(Planx& planx);
// F2: prints rows 0 to 22 where a chart or the notes wait; beeps elsewhere.
// Sets PrintDone when the rows went out without an abort: the frame then
// continues the job row by row (PrintBottomRow) and ends it with
// PrintJobFinished. An aborted job is ended here.
void PrintScreen(Planx& planx);
// The print continuation of the charts: prints screen row 22.
void PrintBottomRow(Planx& planx);
// The continuation has no further row: clears PrintDone and ends the print
// job (a spooler job is closed). The frames call it instead of clearing
// PrintDone themselves.
void PrintJobFinished(Planx& planx);
// F3: the row editor over the screen; ends only by a FixupEnd transfer.
void Fixup(Planx& planx);

}  // namespace planx
