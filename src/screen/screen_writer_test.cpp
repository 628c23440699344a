/*
 * Checks that WriteText clips a text at both ends of the screen buffer, yet still returns the
 * start cell plus the full count and leaves the cursor alone.
 */
#include "screen/screen_writer.h"

#include <gtest/gtest.h>

namespace planx {
namespace {

TEST(ScreenWriter, WriteTextSkipsCellsOutsideTheBuffer) {
  struct Case {
    const char* name;
    int cell;
    int count;
    int first_written;  // the cell of the first character written, or -1
    int written;        // how many cells are written
  };
  const uint8_t text[] = "ABCDEFGH";
  const Case cases[] = {
      {"inside", 100, 8, 100, 8},
      {"across the start", -3, 8, 0, 5},
      {"across the end", kBufferCells - 2, 8, kBufferCells - 2, 2},
      {"before the buffer", -8, 8, -1, 0},
      {"after the buffer", kBufferCells, 8, -1, 0},
      {"nothing to write", 10, 0, -1, 0},
  };
  for (const Case& c : cases) {
    Screen screen{};
    const int next = WriteText(screen, 0x1E, text, c.count, c.cell);
    EXPECT_EQ(next, c.cell + c.count) << c.name;
    int seen = 0;
    for (int at = 0; at < kBufferCells; ++at) {
      // The screen starts as Cell{} throughout, so a cell that differs now was written by the
      // call.
      if (screen.cells[at] == Cell{}) continue;
      // With a start cell of -3, cell 0 must hold index 3, the letter D.
      const int index = at - c.cell;
      ASSERT_TRUE(index >= 0 && index < c.count) << c.name << ": cell " << at;
      EXPECT_EQ(screen.cells[at].ch, text[index]) << c.name << ": cell " << at;
      EXPECT_EQ(screen.cells[at].attr, 0x1E) << c.name;
      // Cells are scanned upwards, so the first one found is the lowest cell written.
      if (seen == 0) {
        EXPECT_EQ(at, c.first_written) << c.name;
      }
      ++seen;
    }
    EXPECT_EQ(seen, c.written) << c.name;
    // Nothing is written past the cells either.
    const Screen fresh{};
    EXPECT_TRUE(screen.cursor == fresh.cursor) << c.name;
  }
}

}  // namespace
}  // namespace planx
