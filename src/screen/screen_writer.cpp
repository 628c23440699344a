#include "screen/screen_writer.h"

#include <algorithm>
#include <cstring>

namespace planx {

namespace {

int Put(Screen& screen, uint8_t colour, const uint8_t* text, int count, int cell) {
  // Only the part of the text that lies inside the buffer is written.
  const int first = std::max(0, -cell);
  const int end = std::min(count, kBufferCells - cell);
  for (int i = first; i < end; ++i) screen.cells[cell + i] = Cell{text[i], colour};
  return cell + count;
}

// Sets `count` cells (at most a row) to `value`, by way of 16-bit numbers,
// which the compiler fills with vector stores.
void FillCells(Cell* cells, int count, Cell value) {
  static_assert(sizeof(Cell) == 2);
  uint16_t number;
  std::memcpy(&number, &value, sizeof number);
  uint16_t row[kScreenColumns];
  for (uint16_t& cell : row) cell = number;
  std::memcpy(cells, row, static_cast<size_t>(count) * sizeof(Cell));
}

bool InsideRectangle(int top, int left, int bottom, int right) {
  return top >= 0 && left >= 0 && bottom < kBufferRows && right < kScreenColumns && top <= bottom &&
         left <= right;
}

}  // namespace

int WriteText(Screen& screen, uint8_t colour, const uint8_t* text, int count, int cell) {
  if (screen.output_suppressed) return cell + count;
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
  if (screen.output_suppressed) return;
  const int first = std::max(cell, 0);
  const int end = std::min(cell + count, kBufferCells);
  if (first < end)
    std::memcpy(&screen.cells[first], cells + (first - cell),
                static_cast<size_t>(end - first) * sizeof(Cell));
}

Cell ReadCell(const Screen& screen, int cell) {
  if (cell < 0 || cell >= kBufferCells) return Cell{};
  return screen.cells[cell];
}

void ClearWindow(Screen& screen, int top, int left, int bottom, int right, uint8_t attribute) {
  if (screen.output_suppressed || !InsideRectangle(top, left, bottom, right)) return;
  const int width = right - left + 1;
  for (int row = top; row <= bottom; ++row)
    FillCells(&screen.cells[CellNumber(row, left)], width, Cell{' ', attribute});
}

void ScrollWindowUp(Screen& screen, int top, int left, int bottom, int right, uint8_t attribute) {
  if (screen.output_suppressed || !InsideRectangle(top, left, bottom, right)) return;
  const size_t width = static_cast<size_t>(right - left + 1);
  // Row by row: the two rows of a copy do not overlap, where one move of
  // the whole window would copy over itself, which is slow. Whole rows are
  // copied with a size the compiler knows, into plain vector moves.
  for (int row = top; row < bottom; ++row) {
    Cell* to = &screen.cells[CellNumber(row, left)];
    const Cell* from = &screen.cells[CellNumber(row + 1, left)];
    if (width == kScreenColumns) {
      std::memcpy(to, from, kScreenColumns * sizeof(Cell));
    } else {
      std::memcpy(to, from, width * sizeof(Cell));
    }
  }
  FillCells(&screen.cells[CellNumber(bottom, left)], static_cast<int>(width), Cell{' ', attribute});
}

void PlaceCursor(Screen& screen, int row, int column) {
  if (screen.output_suppressed) return;
  screen.cursor.row = row;
  screen.cursor.column = column;
}

void HideCursor(Screen& screen) {
  screen.cursor.row = kScreenRows;
  screen.cursor.column = 0;
}

void SetCursorShape(Screen& screen, bool insert) { screen.cursor.insert_shape = insert; }

}  // namespace planx
