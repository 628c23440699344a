#include "output/print_command.h"

#include "console/field_entry.h"
#include "console/screen_writer.h"
#include "shell/keys.h"
#include "shell/planx.h"

namespace planx {

void SnapshotScreen(Planx& planx) {
  for (int row = 0; row < kSnapshotRows; ++row)
    for (int column = 0; column < 80; ++column)
      planx.print.ScreenSnapshot[row][column] = ReadCell(planx.screen, CellNumber(row, column)).ch;
}

void PrintScreen(Planx& planx) {
  // Printing comes with the output unit; until then nothing is printable.
  Beep(planx);
}

void PrintBottomRow(Planx& planx) { SnapshotScreen(planx); }

void Fixup(Planx& planx) {
  planx.entry.EntryMode = 0;
  planx.entry.StartOffset = 0;
  SnapshotScreen(planx);
  int row = 0;
  for (;;) {
    FieldResult result = FieldEntry(planx, planx.print.ScreenSnapshot[row], row, 0, 80);
    if (result.outcome == EntryOutcome::kBackward) {
      if (row > 0) --row;
    } else if (row < kSnapshotRows - 1) {
      ++row;
    }
  }
}

}  // namespace planx
