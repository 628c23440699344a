#include "output/print_command.h"

namespace planx {

namespace {

// The last screen row that is printed; row 23 is the frame's help line.
constexpr int kLastPrintedRow = 22;

}  // namespace

void SnapshotScreen(PrintCommand& print) {
  // Taken for every printed row of a long print: a plain copy of the
  // characters, rows 0 to 23 lying within the cell buffer.
  const Cell* cells = print.screen.cells;
  for (int row = 0; row < kSnapshotRows; ++row)
    for (int column = 0; column < 80; ++column)
      print.state.ScreenSnapshot[row][column] = cells[CellNumber(row, column)].ch;
}

void PrintScreen(PrintCommand& print, bool printable) {
  OutputState& output = print.output.state;
  output.PrintAborted = false;
  output.PageLineCount = 5;
  if (!printable) {
    Beep(print.field_entry);
    return;
  }
  SnapshotScreen(print);
  for (int row = 0; row <= kLastPrintedRow; ++row) PrintRow(print.output, print.state.ScreenSnapshot[row]);
  if (output.PrintAborted) {
    EndPrintJob(print.output);
  } else {
    print.state.PrintDone = true;
  }
}

void PrintBottomRow(PrintCommand& print) {
  // Of the snapshot only the row printed is read here, and the heading rows
  // when the row ends a page: the page eject prints them again.
  const Cell* cells = print.screen.cells;
  const auto copy_row = [&](int row) {
    for (int column = 0; column < 80; ++column)
      print.state.ScreenSnapshot[row][column] = cells[CellNumber(row, column)].ch;
  };
  OutputState& output = print.output.state;
  const bool eject_follows =
      output.LinesPerPage() != 0 && output.PageLineCount + 1 >= output.LinesPerPage();
  if (eject_follows) {
    for (int row = 0; row < output.HeadingRowCount && row < kLastPrintedRow; ++row) copy_row(row);
  }
  copy_row(kLastPrintedRow);
  PrintRow(print.output, print.state.ScreenSnapshot[kLastPrintedRow]);
}

void PrintJobFinished(PrintCommand& print) {
  print.state.PrintDone = false;
  EndPrintJob(print.output);
}

void Fixup(PrintCommand& print) {
  FieldEntryState& entry = print.field_entry.state;
  entry.EntryMode = entry_mode::kPlain;
  entry.StartOffset = 0;
  SnapshotScreen(print);
  int row = 0;
  for (;;) {
    FieldResult result = FieldEntry(print.field_entry, print.state.ScreenSnapshot[row], row, 0, 80);
    if (result.outcome == EntryOutcome::kBackward) {
      if (row > 0) --row;
    } else if (row < kSnapshotRows - 1) {
      ++row;
    }
  }
}

}  // namespace planx
