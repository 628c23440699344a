// Turns the text screen (code page 437 cells with PC attributes) into the
// bytes that show it on an ANSI terminal: cursor moves, SGR colour runs and
// UTF-8 glyphs (or ASCII stand-ins), for the changed cells only.
#pragma once

#include <string>

#include "host/cell.h"

namespace planx {

struct AnsiOptions {
  // The monochrome adapter: attributes become underline, intense, reverse,
  // blink or invisible instead of colours.
  bool mono = false;
  // Exact CGA colours as 24-bit SGR instead of the 16 ANSI colours.
  bool truecolor = false;
  // Glyphs in UTF-8; otherwise their nearest ASCII characters.
  bool utf8 = true;
};

// What the terminal shows after an update.
struct ShownScreen {
  Cell cells[kVisibleCells];
  CursorState cursor;
};

// Appends to `*out` the bytes that change the terminal from `shown` to
// showing `cells` (kVisibleCells of them, rows 0 to 24) and `cursor`.
// With `shown` null the terminal's content is taken as unknown: it is
// cleared and every cell, the cursor and its shape are sent. Nothing is
// appended when nothing changed.
//
// Colours: PC colours are BGR, so foreground 0 to 7 become ANSI colours
// {0,4,2,6,1,5,3,7} (SGR 30+), 8 to 15 SGR 90+; background 0 to 7 SGR 40+,
// and attribute bit 7 blinks (SGR 5).
// Monochrome: (attr & 77h) = 00h is invisible (blanks), a background of 7
// is reverse (70h), otherwise foreground 1 underlines (01h); bit 3 is
// intense (0Fh), bit 7 blinks; 07h is normal.
// Cursor: a row of 25 or more hides it (CSI ?25l); otherwise it is shown and
// placed. Its shape (CSI 2 q block for insert, CSI 4 q underline) is sent
// when it changes.
void RenderAnsi(const ShownScreen* shown, const Cell* cells, const CursorState& cursor,
                const AnsiOptions& options, std::string* out);

// Appends the SGR sequence of attribute `attr` as RenderAnsi sends it (it
// starts with SGR 0, so it stands alone).
void AppendAttributeSgr(uint8_t attr, const AnsiOptions& options, std::string* out);

// The monochrome adapter shows no character in a cell of this attribute.
constexpr bool InvisibleInMono(uint8_t attr) { return (attr & 0x77) == 0; }

}  // namespace planx
