/*
 * Checks the renderer by what a terminal would show, not by comparing long byte strings. Terminal
 * hands RenderAnsi the screen it last showed, feeds the resulting bytes to a VtScreen and
 * remembers the new cells for the next difference. VtScreen keeps its grid, colours and cursor
 * between updates, so a wrong difference shows up as a wrong cell later. The tests then compare
 * that grid with the cells they asked for, and match exact bytes where the amount sent matters.
 */
#include "host/ansi_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/cp437.h"

namespace planx {
namespace {

// The look of one terminal cell. Colours are SGR numbers (30 to 37, 90 to 97,
// 40 to 47), kRgb | 0xRRGGBB for 24-bit colour, or -1 for the default.
constexpr int kRgb = 0x1000000;
// The tables below fill this by position, so reordering the fields would change the meaning of
// their entries. The kRgb bit lies above the 24 colour bits, which keeps black (0x000000) distinct
// from both the SGR numbers and the default of -1.
struct Look {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Look&) const = default;
};

// GoogleTest uses this to print both looks when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Look& look) {
  return os << "fg " << look.fg << " bg " << look.bg << (look.bold ? " bold" : "")
            << (look.underline ? " underline" : "") << (look.blink ? " blink" : "")
            << (look.reverse ? " reverse" : "");
}

// A small terminal: enough of a VT100 to apply what the renderer sends.
// Anything it does not know is a test failure, as is scrolling.
class VtScreen {
 public:
  struct Glyph {
    char32_t ch = ' ';
    Look look;
  };

  // The glyph count starts again with each call, so it tells the cost of one update; the grid,
  // look, cursor and a pending wrap carry over from the call before.
  void Apply(const std::string& bytes) {
    glyphs_written_ = 0;
    size_t i = 0;
    while (i < bytes.size()) {
      const uint8_t byte = static_cast<uint8_t>(bytes[i]);
      if (byte == 0x1B) {
        i = ApplySequence(bytes, i + 1);
      } else {
        i = ApplyText(bytes, i);
      }
    }
  }

  const Glyph& at(int row, int column) const { return grid_[row][column]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }
  int glyphs_written() const { return glyphs_written_; }

 private:
  // Takes the index after the ESC and returns the one after the sequence. The parts are told apart
  // by byte range: parameters 30h to 3Fh, intermediates 20h to 2Fh, then one final byte. For CSI 4
  // q with its blank, the parameters are "4", the intermediate is the blank and the final byte is
  // q, which sets cursor shape 4.
  size_t ApplySequence(const std::string& bytes, size_t i) {
    if (i >= bytes.size() || bytes[i] != '[') {
      ADD_FAILURE() << "ESC not followed by [";
      return i;
    }
    ++i;
    std::string parameters;
    std::string intermediates;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) parameters += bytes[i++];
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) intermediates += bytes[i++];
    if (i >= bytes.size()) {
      ADD_FAILURE() << "cut-off sequence";
      return i;
    }
    const char final_byte = bytes[i++];
    const std::vector<int> numbers = Numbers(parameters);
    const int first = numbers.empty() ? 0 : numbers[0];
    if (final_byte == 'H' && intermediates.empty()) {
      // Positions on the wire count from 1, and a missing or zero number means 1: "5;1" becomes
      // row 4, column 0.
      row_ = (first > 0 ? first : 1) - 1;
      column_ = (numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1) - 1;
      // An explicit move cancels the wrap left over from writing the last column; otherwise the
      // next glyph would land one row too low.
      wrap_pending_ = false;
      EXPECT_TRUE(row_ < kScreenRows && column_ < kScreenColumns) << "cursor moved off the grid";
    } else if (final_byte == 'J' && first == 2) {
      for (auto& line : grid_) std::fill(std::begin(line), std::end(line), Glyph());
    } else if (final_byte == 'm') {
      ApplySgr(numbers);
    } else if ((final_byte == 'h' || final_byte == 'l') && parameters == "?25") {
      cursor_visible_ = final_byte == 'h';
    } else if (final_byte == 'q' && intermediates == " ") {
      cursor_shape_ = first;
    } else {
      ADD_FAILURE() << "unknown sequence CSI " << parameters << intermediates << final_byte;
    }
    return i;
  }

  // Splits at semicolons, with an empty place counting as 0: "0;93;44" gives 0, 93, 44 and "5;"
  // gives 5, 0. Private parameters, which begin with a question mark, give no numbers; the cursor
  // switch compares their text instead.
  static std::vector<int> Numbers(const std::string& parameters) {
    std::vector<int> numbers;
    if (parameters.empty() || parameters[0] == '?') return numbers;
    numbers.push_back(0);
    for (char c : parameters) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    return numbers;
  }

  // Attributes add up until a 0 resets them, so a renderer that forgets the reset leaves blink or
  // bold on later cells. An empty list counts as a reset too.
  void ApplySgr(const std::vector<int>& numbers) {
    if (numbers.empty()) look_ = Look();
    for (size_t k = 0; k < numbers.size(); ++k) {
      const int n = numbers[k];
      if (n == 0) {
        look_ = Look();
      } else if (n == 1) {
        look_.bold = true;
      } else if (n == 4) {
        look_.underline = true;
      } else if (n == 5) {
        look_.blink = true;
      } else if (n == 7) {
        look_.reverse = true;
      } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
        look_.fg = n;
      } else if (n >= 40 && n <= 47) {
        look_.bg = n;
      } else if ((n == 38 || n == 48) && k + 4 < numbers.size() && numbers[k + 1] == 2) {
        // A 24-bit colour takes five numbers: 38;2;170;85;0 sets the foreground to kRgb |
        // 0xAA5500. The four after the first are skipped below, or they would be taken for
        // attributes of their own.
        const int rgb = kRgb | numbers[k + 2] << 16 | numbers[k + 3] << 8 | numbers[k + 4];
        (n == 38 ? look_.fg : look_.bg) = rgb;
        k += 4;
      } else {
        ADD_FAILURE() << "unknown SGR " << n;
      }
    }
  }

  // Decodes one UTF-8 character and puts it at the cursor. The shift leaves 5, 4 or 3 payload bits
  // of a lead byte of 2, 3 or 4 bytes. For E2 94 80 the lead gives 2, the next byte makes 94h and
  // the last makes 2500h, a horizontal line.
  size_t ApplyText(const std::string& bytes, size_t i) {
    const uint8_t lead = static_cast<uint8_t>(bytes[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
      if (i + k >= bytes.size()) {
        ADD_FAILURE() << "cut-off UTF-8";
        return bytes.size();
      }
      c = c << 6 | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    }
    // Carriage returns and line feeds fail here as well, so the renderer has to place its text
    // with cursor sequences.
    if (c < 0x20 || c == 0x7F) ADD_FAILURE() << "control character " << int(c);
    // The wrap is delayed as on a VT100: a glyph in column 79 leaves the cursor there, and the
    // next glyph moves to the following row first. That is why the bottom right corner can be
    // written without scrolling, while one glyph more is a failure.
    if (wrap_pending_) {
      wrap_pending_ = false;
      column_ = 0;
      if (++row_ == kScreenRows) {
        ADD_FAILURE() << "the screen scrolled";
        row_ = kScreenRows - 1;
      }
    }
    grid_[row_][column_] = Glyph{c, look_};
    ++glyphs_written_;
    if (column_ == kScreenColumns - 1) {
      wrap_pending_ = true;
    } else {
      ++column_;
    }
    return i + length;
  }

  Glyph grid_[kScreenRows][kScreenColumns];
  Look look_;
  int row_ = 0;
  int column_ = 0;
  bool wrap_pending_ = false;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  int glyphs_written_ = 0;
};

// A terminal that is updated the way the host updates it.
struct Terminal {
  explicit Terminal(AnsiOptions terminal_options = AnsiOptions()) : options(terminal_options) {}

  // The first call passes null and so asks for a full redraw; later calls pass what was shown
  // before. The vector must hold kVisibleCells cells, since all of it is copied into shown.cells.
  // The bytes are returned for tests that check them exactly.
  std::string Show(const std::vector<Cell>& cells, const CursorState& cursor) {
    std::string out;
    RenderAnsi(has_shown ? &shown : nullptr, cells.data(), cursor, options, &out);
    vt.Apply(out);
    std::copy(cells.begin(), cells.end(), shown.cells);
    shown.cursor = cursor;
    has_shown = true;
    return out;
  }

  AnsiOptions options;
  ShownScreen shown;
  bool has_shown = false;
  VtScreen vt;
};

// Row 25 is just below the visible rows 0 to 24, which hides the cursor.
const CursorState kHidden{25, 0, false};

std::vector<Cell> Blank(uint8_t attr = 0x07) {
  return std::vector<Cell>(kVisibleCells, Cell{' ', attr});
}

// The text is code page 437 bytes ended by a zero. Nothing stops at column 79: a longer text runs
// on into the next row.
void Write(std::vector<Cell>* cells, int row, int column, const char* text, uint8_t attr) {
  for (int i = 0; text[i] != 0; ++i) {
    (*cells)[row * kScreenColumns + column + i] = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

// ANSI SGR numbers of the PC colours, written out.
constexpr int kForegroundSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
// The PC has blue in bit 0 and red in bit 2, ANSI the other way round, so blue (1) is 44 and red
// (4) is 41.
constexpr int kBackgroundSgr[8] = {40, 44, 42, 46, 41, 45, 43, 47};

// Fits the 16-colour UTF-8 mode, not monochrome, 24-bit colour or ASCII. Attribute 8Ah, for
// example, must show foreground 10 (SGR 92), background 0 (SGR 40) and blink. The ASSERT macros
// leave this helper at the first wrong cell but do not stop the test that called it.
void ExpectGridShows(const VtScreen& vt, const std::vector<Cell>& cells) {
  for (int i = 0; i < kVisibleCells; ++i) {
    const VtScreen::Glyph& glyph = vt.at(i / kScreenColumns, i % kScreenColumns);
    const Cell& cell = cells[i];
    ASSERT_EQ(glyph.ch, Cp437ToUnicode(cell.ch)) << "cell " << i;
    ASSERT_EQ(glyph.look.fg, kForegroundSgr[cell.attr & 0x0F]) << "cell " << i;
    ASSERT_EQ(glyph.look.bg, kBackgroundSgr[(cell.attr >> 4) & 7]) << "cell " << i;
    ASSERT_EQ(glyph.look.blink, (cell.attr & 0x80) != 0) << "cell " << i;
  }
}

TEST(AnsiRendererTest, FullRedrawShowsEveryCell) {
  std::vector<Cell> cells(kVisibleCells);
  for (int i = 0; i < kVisibleCells; ++i) {
    // The character runs through all 256 codes. The attribute changes every third cell, and as 37
    // is odd it also reaches all 256 values, so both runs of one colour and changes between them
    // occur. Cell 5 gets character 5 and attribute 25h.
    cells[i] = Cell{static_cast<uint8_t>(i), static_cast<uint8_t>((i / 3) * 37)};
  }
  Terminal terminal;
  terminal.Show(cells, kHidden);
  ExpectGridShows(terminal.vt, cells);
  EXPECT_FALSE(terminal.vt.cursor_visible());
}

TEST(AnsiRendererTest, Colours) {
  struct Case {
    uint8_t attr;
    Look look;
  };
  const Case kCases[] = {
      {0x07, {37, 40}},
      {0x01, {34, 40}},
      {0x04, {31, 40}},
      {0x06, {33, 40}},
      {0x0E, {93, 40}},
      {0x1E, {93, 44}},
      {0x4F, {97, 41}},
      {0x30, {30, 46}},
      {0x8A, {92, 40, false, false, true}},
      {0xF9, {94, 47, false, false, true}},
  };
  for (const Case& c : kCases) {
    std::vector<Cell> cells = Blank();
    // The cell stands among others of attribute 07h, so its colours have to begin in the middle of
    // a row.
    cells[5] = Cell{'X', c.attr};
    Terminal terminal;
    terminal.Show(cells, kHidden);
    EXPECT_EQ(terminal.vt.at(0, 5).look, c.look) << "attribute " << std::hex << int{c.attr};
  }
}

// Foreground 6 is the special case of the CGA palette: brown, with green at half strength (55h),
// where the pattern of the other dark colours would give AAAA00.
TEST(AnsiRendererTest, TrueColoursAreCga) {
  struct Case {
    uint8_t attr;
    int fg, bg;
  };
  const Case kCases[] = {
      {0x06, 0xAA5500, 0x000000},
      {0x1E, 0xFFFF55, 0x0000AA},
      {0x78, 0x555555, 0xAAAAAA},
      {0x4B, 0x55FFFF, 0xAA0000},
  };
  AnsiOptions options;
  options.truecolor = true;
  for (const Case& c : kCases) {
    std::vector<Cell> cells = Blank();
    cells[0] = Cell{'X', c.attr};
    Terminal terminal(options);
    terminal.Show(cells, kHidden);
    EXPECT_EQ(terminal.vt.at(0, 0).look, (Look{kRgb | c.fg, kRgb | c.bg}))
        << "attribute " << std::hex << int{c.attr};
  }
}

// Covers the rules where they overlap. 80h is still invisible, because the blink bit is outside
// the 77h mask. 09h has foreground bits 1 and bit 3, so it is underlined and bold. 1Fh has a
// background other than 7 and foreground bits 7, which leaves bold alone.
TEST(AnsiRendererTest, MonochromeAttributes) {
  struct Case {
    uint8_t attr;
    bool shows_text;
    Look look;
  };
  const Case kCases[] = {
      {0x00, false, {}},
      {0x08, false, {}},
      {0x80, false, {}},
      {0x01, true, {-1, -1, false, true}},
      {0x07, true, {}},
      {0x0F, true, {-1, -1, true}},
      {0x09, true, {-1, -1, true, true}},
      {0x70, true, {-1, -1, false, false, false, true}},
      {0xF0, true, {-1, -1, false, false, true, true}},
      {0x87, true, {-1, -1, false, false, true}},
      {0x1F, true, {-1, -1, true}},                       // white on blue: intense
      {0x74, true, {-1, -1, false, false, false, true}},  // red on grey: reverse
  };
  AnsiOptions options;
  options.mono = true;
  for (const Case& c : kCases) {
    std::vector<Cell> cells = Blank();
    cells[0] = Cell{'X', c.attr};
    Terminal terminal(options);
    terminal.Show(cells, kHidden);
    EXPECT_EQ(terminal.vt.at(0, 0).ch, c.shows_text ? U'X' : U' ') << std::hex << int{c.attr};
    EXPECT_EQ(terminal.vt.at(0, 0).look, c.look) << "attribute " << std::hex << int{c.attr};
  }
}

TEST(AnsiRendererTest, AsciiFallback) {
  std::vector<Cell> cells = Blank();
  const uint8_t kBox[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xDB, 0x18, 0x82};
  for (int i = 0; i < 7; ++i) cells[i].ch = kBox[i];
  AnsiOptions options;
  options.utf8 = false;
  Terminal terminal(options);
  const std::string out = terminal.Show(cells, kHidden);
  // Checks the raw bytes and not just the glyphs, since a single byte from 80h up would mean that
  // UTF-8 got through.
  for (char c : out) ASSERT_LT(static_cast<uint8_t>(c), 0x80);
  std::string row0;
  for (int i = 0; i < 7; ++i) row0 += static_cast<char>(terminal.vt.at(0, i).ch);
  EXPECT_EQ(row0, "+-+|#^e");
}

TEST(AnsiRendererTest, UpdateSendsChangedCellsOnly) {
  std::vector<Cell> before = Blank(0x17);
  Write(&before, 3, 10, "PROJECT SUMMARY", 0x1F);
  Terminal terminal;
  terminal.Show(before, kHidden);

  struct Change {
    int row, column;
    const char* text;
    uint8_t attr;
  };
  const Change kChanges[] = {
      {3, 18, "TOTALS", 0x1E},  // overwrites inside a run
      {0, 79, "A", 0x4F},       // the last column ...
      {1, 0, "B", 0x4F},        // ... and the first of the next row
      {24, 78, "YZ", 0x70},     // the bottom right corner
      {12, 0, "\xC9\xCD\xBB", 0x17},
  };
  std::vector<Cell> after = before;
  int changed = 0;
  for (const Change& change : kChanges) {
    Write(&after, change.row, change.column, change.text, change.attr);
    // Adding up whole lengths works because every cell written differs from the one before: the
    // first four changes bring a new attribute, the last one new characters. The sum is 6 + 1 + 1
    // + 2 + 3 = 13.
    changed += static_cast<int>(strlen(change.text));
  }
  const std::string out = terminal.Show(after, kHidden);
  ExpectGridShows(terminal.vt, after);
  // An exact count also fails a renderer that bridges a gap by sending unchanged cells again.
  EXPECT_EQ(terminal.vt.glyphs_written(), changed);

  EXPECT_EQ(terminal.Show(after, kHidden), "") << "nothing changed, nothing sent";
}

TEST(AnsiRendererTest, UpdateAfterManyChangesMatchesFullRedraw) {
  std::vector<Cell> cells = Blank();
  Terminal terminal;
  terminal.Show(cells, kHidden);
  // A fixed seed makes each run produce the same cells, so a failure can be repeated; the unsigned
  // arithmetic wraps by definition.
  uint32_t seed = 12345;
  for (int step = 0; step < 20; ++step) {
    for (int k = 0; k < 150; ++k) {
      seed = seed * 1103515245 + 12345;
      cells[(seed >> 8) % kVisibleCells] =
          Cell{static_cast<uint8_t>(seed >> 4), static_cast<uint8_t>(seed >> 20)};
    }
    terminal.Show(cells,
                  CursorState{static_cast<int>(seed % 27), static_cast<int>(seed % 80), false});
    // Checking after each of the 20 steps catches an update that depends wrongly on the cursor or
    // colours left by the one before. The cursor row is 0 to 26, so hidden positions come up among
    // the visible ones.
    ExpectGridShows(terminal.vt, cells);
  }
}

// The steps share one Terminal, and each expectation counts on the state left by the Show before
// it, so they cannot be reordered or dropped singly.
TEST(AnsiRendererTest, Cursor) {
  const std::vector<Cell> cells = Blank();
  Terminal terminal;

  terminal.Show(cells, CursorState{3, 10, false});
  EXPECT_TRUE(terminal.vt.cursor_visible());
  EXPECT_EQ(terminal.vt.row(), 3);
  EXPECT_EQ(terminal.vt.column(), 10);
  EXPECT_EQ(terminal.vt.cursor_shape(), 4);  // underline

  // A move alone sends the move alone.
  EXPECT_EQ(terminal.Show(cells, CursorState{4, 0, false}), "\x1b[5;1H");

  // Writing a cell elsewhere brings the cursor back.
  std::vector<Cell> changed = cells;
  changed[0].ch = 'Q';
  terminal.Show(changed, CursorState{4, 0, false});
  EXPECT_EQ(terminal.vt.row(), 4);
  EXPECT_EQ(terminal.vt.column(), 0);

  // The shape is sent when it changes, and only then.
  std::string out = terminal.Show(changed, CursorState{4, 0, true});
  // The position is unchanged, so the bytes hold the shape and no move.
  EXPECT_EQ(out, "\x1b[2 q");
  EXPECT_EQ(terminal.vt.cursor_shape(), 2);
  EXPECT_EQ(terminal.Show(changed, CursorState{4, 1, true}).find(" q"), std::string::npos);

  // Row 25 and beyond hide it; showing it again places it.
  terminal.Show(changed, CursorState{25, 0, true});
  EXPECT_FALSE(terminal.vt.cursor_visible());
  // Rows 25 and 26 are both hidden, so going from one to the other sends nothing although the
  // cursor state differs.
  EXPECT_EQ(terminal.Show(changed, CursorState{26, 5, true}), "");
  terminal.Show(changed, CursorState{24, 79, true});
  EXPECT_TRUE(terminal.vt.cursor_visible());
  EXPECT_EQ(terminal.vt.row(), 24);
  EXPECT_EQ(terminal.vt.column(), 79);
}

// Calls RenderAnsi without a Terminal to see the bytes of a first update, where visibility and
// shape must be stated even if they match what a terminal starts with.
TEST(AnsiRendererTest, FullRedrawStatesEverything) {
  const std::vector<Cell> cells = Blank();
  AnsiOptions options;
  std::string out;
  RenderAnsi(nullptr, cells.data(), CursorState{0, 0, false}, options, &out);
  // Searching backwards from position 0 can match there alone, which makes this a test of the
  // prefix.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << "starts by clearing";
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(out.find("\x1b[4 q"), std::string::npos);
  // RenderAnsi appends, so without this the second check would also search the bytes of the first
  // call.
  out.clear();
  RenderAnsi(nullptr, cells.data(), kHidden, options, &out);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
}

}  // namespace
}  // namespace planx
