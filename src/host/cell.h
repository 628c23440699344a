// One character cell of the text screen: a code page 437 character and a
// PC text-mode attribute byte (low nibble foreground, high nibble background,
// bit 7 blink).
#pragma once

#include <cstdint>

namespace planx {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;  // rows shown
constexpr int kBufferRows = 27;  // rows held: 25 and 26 are invisible
constexpr int kVisibleCells = kScreenColumns * kScreenRows;
constexpr int kBufferCells = kScreenColumns * kBufferRows;

// The cursor as the host shows it. A row of 25 or more hides it.
struct CursorState {
  int row = 25;
  int column = 0;
  bool insert_shape = false;  // block cursor (insert) instead of underline
  bool operator==(const CursorState&) const = default;
};

}  // namespace planx
