/*
 * Writes text, cells, blanks and the cursor position into the screen buffer in memory, where a
 * cell number counts through the rows. Text and cell runs are clipped to the buffer, while a
 * window that does not fit is left alone as a whole. Most writers do nothing while output is
 * suppressed; WriteTextAlways, HideCursor and SetCursorShape do not look at that.
 */
#include "console/screen_writer.h"

#include <algorithm>
#include <cstring>

namespace planx {

namespace {

// Skips cells outside the buffer one by one, yet returns the cell after the full text. Five
// characters from cell -2 put the last three into cells 0 to 2 and return 3.
int Put(Screen& screen, uint8_t colour, const uint8_t* text, int count, int cell) {
  for (int i = 0; i < count; ++i) {
    int at = cell + i;
    if (at >= 0 && at < kBufferCells) screen.cells[at] = Cell{text[i], colour};
  }
  return cell + count;
}

bool InsideRectangle(int top, int left, int bottom, int right) {
  return top >= 0 && left >= 0 && bottom < kBufferRows && right < kScreenColumns && top <= bottom &&
         left <= right;
}

}  // namespace

int WriteText(Screen& screen, uint8_t colour, const uint8_t* text, int count, int cell) {
  // The position still advances, so a caller that chains writes computes the same cells either
  // way.
  if (screen.OutputSuppressed) return cell + count;
  return Put(screen, colour, text, count, cell);
}

int WriteText(Screen& screen, uint8_t colour, const char* text, int cell) {
  return WriteText(screen, colour, reinterpret_cast<const uint8_t*>(text),
                   static_cast<int>(std::strlen(text)), cell);
}

int WriteText(Screen& screen, uint8_t colour, const char* text, int row, int column) {
  return WriteText(screen, colour, text, CellNumber(row, column));
}

int WriteTextAlways(Screen& screen, uint8_t colour, const uint8_t* text, int count, int cell) {
  return Put(screen, colour, text, count, cell);
}

void WriteCells(Screen& screen, const Cell* cells, int count, int cell) {
  if (screen.OutputSuppressed) return;
  // Clips both ends and moves the source along. For 10 cells from cell -3, first is 0 and end is
  // 7, so cells[3] to cells[9] are copied.
  const int first = std::max(cell, 0);
  const int end = std::min(cell + count, kBufferCells);
  if (first < end)
    std::memcpy(&screen.cells[first], cells + (first - cell), static_cast<size_t>(end - first) * sizeof(Cell));
}

Cell ReadCell(const Screen& screen, int cell) {
  if (cell < 0 || cell >= kBufferCells) return Cell{};
  return screen.cells[cell];
}

void ClearWindow(Screen& screen, int top, int left, int bottom, int right, uint8_t attribute) {
  if (screen.OutputSuppressed || !InsideRectangle(top, left, bottom, right)) return;
  const int width = right - left + 1;
  for (int row = top; row <= bottom; ++row)
    std::fill_n(&screen.cells[CellNumber(row, left)], width, Cell{' ', attribute});
}

void ScrollWindowUp(Screen& screen, int top, int left, int bottom, int right, uint8_t attribute) {
  if (screen.OutputSuppressed || !InsideRectangle(top, left, bottom, right)) return;
  const size_t width = static_cast<size_t>(right - left + 1);
  if (width == kScreenColumns) {
    // Whole rows lie one after the other: one move.
    std::memmove(&screen.cells[CellNumber(top, 0)], &screen.cells[CellNumber(top + 1, 0)],
                 static_cast<size_t>(bottom - top) * kScreenColumns * sizeof(Cell));
  } else {
    // Runs from the top down so that each row is read before it is overwritten. The window is
    // narrower than the screen, so source and target never overlap and memcpy will do.
    for (int row = top; row < bottom; ++row)
      std::memcpy(&screen.cells[CellNumber(row, left)], &screen.cells[CellNumber(row + 1, left)],
                  width * sizeof(Cell));
  }
  std::fill_n(&screen.cells[CellNumber(bottom, left)], width, Cell{' ', attribute});
}

void PlaceCursor(Screen& screen, int row, int column) {
  if (screen.OutputSuppressed) return;
  screen.cursor.row = row;
  screen.cursor.column = column;
}

void HideCursor(Screen& screen) {
  // Rows count from 0, so this is the first row below the visible screen.
  screen.cursor.row = kScreenRows;
  screen.cursor.column = 0;
}

void SetCursorShape(Screen& screen, bool insert) { screen.cursor.insert_shape = insert; }

}  // namespace planx
