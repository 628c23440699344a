#include "console/screen_writer.h"

#include <algorithm>
#include <cstring>

namespace planx {

namespace {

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

Cell ReadCell(const Screen& screen, int cell) {
  if (cell < 0 || cell >= kBufferCells) return Cell{};
  return screen.cells[cell];
}

void ClearWindow(Screen& screen, int top, int left, int bottom, int right, uint8_t attribute) {
  if (screen.OutputSuppressed || !InsideRectangle(top, left, bottom, right)) return;
  const int width = right - left + 1;
  Cell blanks[kScreenColumns];
  std::fill_n(blanks, width, Cell{' ', attribute});
  for (int row = top; row <= bottom; ++row)
    std::memcpy(&screen.cells[CellNumber(row, left)], blanks,
                static_cast<size_t>(width) * sizeof(Cell));
}

void ScrollWindowUp(Screen& screen, int top, int left, int bottom, int right, uint8_t attribute) {
  if (screen.OutputSuppressed || !InsideRectangle(top, left, bottom, right)) return;
  const size_t width = static_cast<size_t>(right - left + 1);
  for (int row = top; row < bottom; ++row)
    std::memcpy(&screen.cells[CellNumber(row, left)], &screen.cells[CellNumber(row + 1, left)],
                width * sizeof(Cell));
  for (int column = left; column <= right; ++column)
    screen.cells[CellNumber(bottom, column)] = Cell{' ', attribute};
}

void PlaceCursor(Screen& screen, int row, int column) {
  if (screen.OutputSuppressed) return;
  screen.cursor.row = row;
  screen.cursor.column = column;
}

void HideCursor(Screen& screen) {
  screen.cursor.row = kScreenRows;
  screen.cursor.column = 0;
}

void SetCursorShape(Screen& screen, bool insert) { screen.cursor.insert_shape = insert; }

}  // namespace planx
