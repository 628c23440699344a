#include "output/print_command.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace planx {

namespace {

// The last screen row that is printed; row 23 is the frame's help line.
constexpr int kLastPrintedRow = 22;

// The characters of screen row `row` into its row of the snapshot, by way
// of a buffer of its own: stores through a byte pointer could change the
// cells for all the compiler knows.
void SnapshotRow(PrintCommand& print, int row) {
  // A cell read as a little-endian 16-bit number has its character in the
  // low byte.
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 &&
                std::endian::native == std::endian::little);
  uint16_t cells[80];
  std::memcpy(cells, &print.screen.cells[CellNumber(row, 0)], sizeof cells);
  uint8_t text[80];
  for (int column = 0; column < 80; ++column) text[column] = static_cast<uint8_t>(cells[column]);
  std::memcpy(print.state.screen_snapshot[row], text, sizeof text);
}

}  // namespace

void SnapshotScreen(PrintCommand& print) {
  for (int row = 0; row < kSnapshotRows; ++row) SnapshotRow(print, row);
}

void PrintScreen(PrintCommand& print, bool printable) {
  OutputState& output = print.output.state;
  output.print_aborted = false;
  output.page_line_count = 5;
  if (!printable) {
    Beep(print.field_entry);
    return;
  }
  SnapshotScreen(print);
  for (int row = 0; row <= kLastPrintedRow; ++row)
    PrintRow(print.output, print.state.screen_snapshot[row]);
  if (output.print_aborted) {
    // Aborted already: a job that fails as it ends shows its own message.
    (void)EndPrintJob(print.output);
  } else {
    print.state.print_done = true;
  }
}

void PrintBottomRow(PrintCommand& print) {
  // Of the snapshot only the row printed is read here, and the heading rows
  // when the row ends a page: the page eject prints them again.
  OutputState& output = print.output.state;
  const bool eject_follows =
      output.LinesPerPage() != 0 && output.page_line_count + 1 >= output.LinesPerPage();
  if (eject_follows) {
    for (int row = 0; row < output.heading_row_count && row < kLastPrintedRow; ++row)
      SnapshotRow(print, row);
  }
  SnapshotRow(print, kLastPrintedRow);
  PrintRow(print.output, print.state.screen_snapshot[kLastPrintedRow]);
}

void PrintJobFinished(PrintCommand& print) {
  print.state.print_done = false;
  // A job that fails as it ends shows its message itself; the print is
  // over either way.
  (void)EndPrintJob(print.output);
}

void Fixup(PrintCommand& print) {
  FieldEntryState& entry = print.field_entry.state;
  entry.entry_mode = entry_mode::kPlain;
  entry.start_offset = 0;
  SnapshotScreen(print);
  int row = 0;
  for (;;) {
    FieldResult result =
        FieldEntry(print.field_entry, print.state.screen_snapshot[row], row, 0, 80);
    if (result.outcome == EntryOutcome::kBackward) {
      if (row > 0) --row;
    } else if (row < kSnapshotRows - 1) {
      ++row;
    }
  }
}

}  // namespace planx
