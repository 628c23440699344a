#include "output/print_command.h"

#include "console/field_entry.h"
#include "console/screen_writer.h"
#include "output/output_unit.h"
#include "host/keys.h"
#include "shell/planx.h"

namespace planx {

namespace {

// The last screen row that is printed; row 23 is the frame's help line.
constexpr int kLastPrintedRow = 22;

}  // namespace

void SnapshotScreen(Planx& planx) {
  // Taken for every printed row of a long print: a plain copy of the
  // characters, rows 0 to 23 lying within the cell buffer.
  const Cell* cells = planx.screen.cells;
  for (int row = 0; row < kSnapshotRows; ++row)
    for (int column = 0; column < 80; ++column)
      planx.print.ScreenSnapshot[row][column] = cells[CellNumber(row, column)].ch;
}

void PrintScreen(Planx& planx) {
  planx.output.PrintAborted = false;
  planx.output.PageLineCount = 5;
  if (!IsChartFrameKey(planx.shell.CurrentFrameKey)) {  // only a chart or the notes print
    Beep(planx);
    return;
  }
  SnapshotScreen(planx);
  for (int row = 0; row <= kLastPrintedRow; ++row) PrintRow(planx.output_unit, planx.print.ScreenSnapshot[row]);
  if (planx.output.PrintAborted) {
    EndPrintJob(planx.output_unit);
  } else {
    planx.print.PrintDone = true;
  }
}

void PrintBottomRow(Planx& planx) {
  // Of the snapshot only the row printed and the heading rows that a page
  // eject prints again are read here.
  const Cell* cells = planx.screen.cells;
  const auto copy_row = [&](int row) {
    for (int column = 0; column < 80; ++column)
      planx.print.ScreenSnapshot[row][column] = cells[CellNumber(row, column)].ch;
  };
  for (int row = 0; row < planx.output.HeadingRowCount && row < kLastPrintedRow; ++row)
    copy_row(row);
  copy_row(kLastPrintedRow);
  PrintRow(planx.output_unit, planx.print.ScreenSnapshot[kLastPrintedRow]);
}

void PrintJobFinished(Planx& planx) {
  planx.print.PrintDone = false;
  EndPrintJob(planx.output_unit);
}

void Fixup(Planx& planx) {
  planx.entry.EntryMode = entry_mode::kPlain;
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
