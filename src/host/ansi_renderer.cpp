/*
 * Turns a screen of PC text cells into terminal escape sequences, appended to the caller's string.
 * RenderAnsi compares the new cells with those already shown and passes the changed ones to a
 * CellWriter, which leaves out moves and styles that are already in force. StyleOf translates the
 * attribute byte and AppendSgr spells the style out; AppendAttributeSgr offers the same two steps
 * for a single attribute. The cursor is dealt with last, because drawing moves it.
 */
#include "host/ansi_renderer.h"

#include <cstdint>

#include "host/cp437.h"

namespace planx {
namespace {

// ANSI colour number of each PC colour 0 to 7 (PC order is BGR, ANSI RGB).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The CGA palette, for 24-bit colour.
struct Rgb {
  int r, g, b;
};
// Indexed by PC colour, with the bright ones from 8 on. Colour 6 has its green halved, which makes
// it brown instead of dark yellow.
constexpr Rgb kCgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// How one cell looks, in terminal terms. Colours of -1 are the terminal's
// own (monochrome).
struct Style {
  int foreground = -1;
  int background = -1;
  // Set for monochrome only; in colour, brightness is part of the foreground number, 8 to 15.
  bool intense = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool invisible = false;
  bool operator==(const Style&) const = default;
};

// In colour, 0x1E gives foreground 14 on background 1, and 0x9E the same with blink. In monochrome
// the colour bits select effects instead: 0x70 is reverse, 0x01 underlined and 0x09 underlined and
// intense.
Style StyleOf(uint8_t attr, bool mono) {
  Style style;
  style.blink = (attr & 0x80) != 0;
  if (!mono) {
    style.foreground = attr & 0x0F;
    style.background = (attr >> 4) & 0x07;
    return style;
  }
  if (InvisibleInMono(attr)) {
    // Drops the blink bit taken over above, so all invisible cells share one style.
    style = Style();
    style.invisible = true;
    return style;
  }
  style.intense = (attr & 0x08) != 0;
  if ((attr & 0x70) == 0x70) {
    style.reverse = true;
  } else {
    style.underline = (attr & 0x07) == 1;
  }
  return style;
}

// Takes values from 0 up. The digits come out lowest first and are appended in reverse; the do
// loop makes 0 yield one digit.
void AppendNumber(std::string* out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out->push_back(digits[--count]);
}

void AppendRgb(std::string* out, const char* introducer, const Rgb& rgb) {
  out->append(introducer);
  AppendNumber(out, rgb.r);
  out->push_back(';');
  AppendNumber(out, rgb.g);
  out->push_back(';');
  AppendNumber(out, rgb.b);
}

void AppendSgr(std::string* out, const Style& style, bool truecolor) {
  // Starts with a reset, so nothing of the style before remains and each sequence is complete in
  // itself. Attribute 0x1E in 16 colours becomes 0;93;44, from 90 + 3 and 40 + 4. An invisible
  // style adds no code; Put writes a blank for it.
  out->append("\x1b[0");
  // StyleOf sets both colours or neither, so testing one is enough.
  if (style.foreground >= 0) {
    if (truecolor) {
      AppendRgb(out, ";38;2;", kCgaPalette[style.foreground]);
      AppendRgb(out, ";48;2;", kCgaPalette[style.background]);
    } else {
      out->push_back(';');
      const int fg = style.foreground;
      AppendNumber(out, fg < 8 ? 30 + kAnsiColour[fg] : 90 + kAnsiColour[fg - 8]);
      out->push_back(';');
      AppendNumber(out, 40 + kAnsiColour[style.background]);
    }
  }
  if (style.intense) out->append(";1");
  if (style.underline) out->append(";4");
  if (style.blink) out->append(";5");
  if (style.reverse) out->append(";7");
  out->push_back('m');
}

void AppendCursorPosition(std::string* out, int row, int column) {
  out->append("\x1b[");
  // Terminals count rows and columns from 1, cells from 0.
  AppendNumber(out, row + 1);
  out->push_back(';');
  AppendNumber(out, column + 1);
  out->push_back('H');
}

// False for a cursor parked below the shown rows, which is how HideCursor hides it.
bool Visible(const CursorState& cursor) {
  return cursor.row >= 0 && cursor.row < kScreenRows && cursor.column >= 0 &&
         cursor.column < kScreenColumns;
}

// Writes cells while keeping track of where the terminal's cursor is and
// which style is in force, so that moves and SGR runs are only sent when
// they change.
class CellWriter {
 public:
  CellWriter(const AnsiOptions& options, std::string* out) : options_(options), out_(out) {}

  // Sends nothing; it just records where the terminal's cursor already is.
  void AssumeCursorAt(int row, int column) {
    position_known_ = true;
    row_ = row;
    column_ = column;
  }

  void MoveTo(int row, int column) {
    if (position_known_ && row == row_ && column == column_) return;
    AppendCursorPosition(out_, row, column);
    AssumeCursorAt(row, column);
  }

  // Neighbouring changed cells in a row need one move between them, since each character advances
  // the cursor; a gap costs another move.
  void Put(int row, int column, const Cell& cell) {
    MoveTo(row, column);
    const Style style = StyleOf(cell.attr, options_.mono);
    if (!style_known_ || style != style_) {
      AppendSgr(out_, style, options_.truecolor);
      style_ = style;
      style_known_ = true;
    }
    const uint8_t ch = style.invisible ? ' ' : cell.ch;
    if (options_.utf8) {
      AppendUtf8(out_, Cp437ToUnicode(ch));
    } else {
      out_->push_back(Cp437ToAscii(ch));
    }
    // After the last column the column is 80, which no move asks for: the
    // terminal is then in its pending-wrap state, and the next cell is
    // always reached by an explicit move.
    ++column_;
  }

 private:
  const AnsiOptions& options_;
  std::string* out_;
  bool position_known_ = false;
  int row_ = 0;
  int column_ = 0;
  // False in a new writer, so the first cell of each render sends its full style whatever the
  // terminal had before.
  bool style_known_ = false;
  Style style_;
};

}  // namespace

void AppendAttributeSgr(uint8_t attr, const AnsiOptions& options, std::string* out) {
  AppendSgr(out, StyleOf(attr, options.mono), options.truecolor);
}

// A null `shown` means that nothing is known of the terminal: it is cleared, and all cells, the
// cursor's visibility and its shape are sent.
void RenderAnsi(const ShownScreen* shown, const Cell* cells, const CursorState& cursor,
                const AnsiOptions& options, std::string* out) {
  CellWriter writer(options, out);
  if (shown == nullptr) {
    // The reset comes first because many terminals clear with the background colour in force.
    out->append("\x1b[0m\x1b[2J");
  } else if (Visible(shown->cursor)) {
    // A render with a visible cursor ends by moving there, so the position is known. After a
    // hidden one it is not, and the first cell gets an explicit move.
    writer.AssumeCursorAt(shown->cursor.row, shown->cursor.column);
  }
  for (int i = 0; i < kVisibleCells; ++i) {
    if (shown != nullptr && shown->cells[i] == cells[i]) continue;
    writer.Put(i / kScreenColumns, i % kScreenColumns, cells[i]);
  }

  const bool was_visible = shown != nullptr && Visible(shown->cursor);
  if (!Visible(cursor)) {
    if (shown == nullptr || was_visible) out->append("\x1b[?25l");
  } else {
    writer.MoveTo(cursor.row, cursor.column);
    if (!was_visible) out->append("\x1b[?25h");
  }
  if (shown == nullptr || shown->cursor.insert_shape != cursor.insert_shape) {
    // Steady block for insert, steady underline otherwise.
    out->append(cursor.insert_shape ? "\x1b[2 q" : "\x1b[4 q");
  }
}

}  // namespace planx
