/*
 * Checks how bytes are made visible, which part of a long input survives and what very small
 * inputs give. The first test calls VisibleText directly; the others pass bytes through Take to a
 * PrinterMessages of their own and compare what Text returns.
 */
#include "host/printer_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace planx {
namespace {

TEST(PrinterMessagesTest, ControlBytesAndWhatIsNoUtf8AreShown) {
  // The NUL case gives its length, since a plain literal would end at the NUL. Literals are split
  // before 2J because the hex escape would otherwise take in the digit 2.
  const struct {
    std::string bytes;
    std::string shown;
    // clang-format off
  } cases[] = {
      {"lp: no such queue\n", "lp: no such queue\n"},
      {"tab\there\n", "tab\there\n"},
      {"\x1b[2J\x1b]0;owned\x07", "^[[2J^[]0;owned^G"},
      {"cr\rlf\n", "cr^Mlf\n"},
      {std::string("nul\0end", 7), "nul^@end"},
      {"del\x7f", "del^?"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa8"},
      {"csi\xc2\x9b" "2J", "csi\\xC2\\x9B2J"},   // U+009B, a C1 control
      {"bare\x9b" "2J", "bare\\x9B2J"},          // an 8-bit CSI
      {"latin1 caf\xe9", "latin1 caf\\xE9"},
      {"cut \xe2\x82", "cut \\xE2\\x82"},
      {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xC0\\xAF \\xE0\\x80\\xAF"},
      {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.bytes), c.shown) << c.bytes;
}

// The kept text is the end of what was said, whole lines after a line that
// says how much was left out, however the bytes came in.
TEST(PrinterMessagesTest, OnlyTheEndIsKept) {
  constexpr size_t kKept = PrinterMessages::kKeptBytes;
  const std::string line(99, 'x');  // with its line feed, 100 bytes
  // 655 lines make 65500 bytes, just within the limit of 65536; 656 make 65600, the first count
  // past it. The larger cases also pass twice the limit, so Take trims between pieces.
  const struct {
    size_t lines;
    size_t chunk;  // bytes a Take
  } cases[] = {{10, 1}, {655, 100}, {656, 100}, {5000, 4096}, {400000, 65536}, {3000, 1}};
  for (const auto& c : cases) {
    std::string said;
    for (size_t i = 0; i < c.lines; ++i) said += line + "\n";
    PrinterMessages messages;
    for (size_t at = 0; at < said.size(); at += c.chunk) {
      messages.Take(said.data() + at, std::min(c.chunk, said.size() - at));
    }
    const std::string text = messages.Text();
    SCOPED_TRACE(std::to_string(c.lines) + " lines in pieces of " + std::to_string(c.chunk));
    if (said.size() <= kKept) {
      EXPECT_EQ(text, said);
      continue;
    }
    const size_t heading_end = text.find('\n') + 1;
    const std::string kept = text.substr(heading_end);
    EXPECT_LE(kept.size(), kKept);
    // No more than the cut line is lost: the window of 65536 bytes opens with the last 36 bytes of
    // a line, and dropping them leaves 65500, above the bound of 65436.
    EXPECT_GT(kept.size(), kKept - line.size() - 1);
    EXPECT_EQ(kept, said.substr(said.size() - kept.size()));
    EXPECT_EQ(kept.size() % (line.size() + 1), 0u) << "whole lines";
    EXPECT_EQ(text.substr(0, heading_end),
              "planx: " + std::to_string(said.size() - kept.size()) +
                  " bytes of what the printer programs said were left out; the last ones follow\n");
  }
}

TEST(PrinterMessagesTest, NothingSaidIsNoText) {
  PrinterMessages messages;
  EXPECT_EQ(messages.Text(), "");
  // Text adds the missing line feed here, but none to the empty text above.
  messages.Take("no line end", 11);
  EXPECT_EQ(messages.Text(), "no line end\n");
}

}  // namespace
}  // namespace planx
