// The screen buffer and the only operations that change it. The buffer holds
// 27 rows; rows 25 and 26 are never shown and serve as a parking place for
// the cursor and for hidden one-character command fields. Every write names
// the colour (attribute) of the cells it writes.
#pragma once

#include <cstdint>

#include "host/cell.h"

namespace planx {

struct Screen {
  Cell cells[kBufferCells];
  CursorState cursor;
  bool output_suppressed = false;
};

constexpr int CellNumber(int row, int column) { return row * kScreenColumns + column; }

// Writes `count` cells from `cell` on, each with the next character of `text`
// and `colour`; runs continue across row ends. Returns the cell after the
// last one. While output is suppressed nothing is written, but the returned
// cell still advances by `count`. Cells outside the buffer are skipped.
int WriteText(Screen& screen, uint8_t colour, const uint8_t* text, int count, int cell);
int WriteText(Screen& screen, uint8_t colour, const char* text, int cell);  // a C string
int WriteText(Screen& screen, uint8_t colour, const char* text, int row, int column);
// The same, written even while output is suppressed.
int WriteTextAlways(Screen& screen, uint8_t colour, const uint8_t* text, int count, int cell);
// Writes `count` whole cells from `cell` on (those inside the buffer).
void WriteCells(Screen& screen, const Cell* cells, int count, int cell);

// The character and attribute of one cell (a blank for cells outside the buffer).
Cell ReadCell(const Screen& screen, int cell);

// Every cell of the rectangle becomes a blank with `attribute`.
void ClearWindow(Screen& screen, int top, int left, int bottom, int right, uint8_t attribute);
// The rows of the rectangle move up by one; the bottom row becomes blanks.
void ScrollWindowUp(Screen& screen, int top, int left, int bottom, int right, uint8_t attribute);

void PlaceCursor(Screen& screen, int row, int column);
void HideCursor(Screen& screen);
void SetCursorShape(Screen& screen, bool insert);

}  // namespace planx
