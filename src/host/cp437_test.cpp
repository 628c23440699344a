#include "host/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace planx {
namespace {

TEST(Cp437Test, KnownGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t unicode;
  };
  const Case kCases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'},
      {0x18, U'\u2191'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
      {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
      {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << "byte " << int{c.byte};
  }
}

// The sweep starts at 1 because 00h shows as a blank, the same glyph as 20h, and would count as a
// repeat. Since each glyph must map back to its own byte, a wrong entry in either direction fails
// here.
TEST(Cp437Test, EveryGlyphIsDistinctAndMapsBack) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t c = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(c).second) << "glyph of byte " << byte << " repeats";
    // Control characters would move the terminal's cursor instead of showing.
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << byte;
    EXPECT_EQ(UnicodeToCp437(c), byte) << "byte " << byte;
  }
}

// The reverse mapping takes more characters than the glyph table holds: U+00DF and U+03B2 both
// give E1h, and U+25B6 gives 10h although that byte shows as U+25BA. A character without a byte
// must give nothing, not a substitute.
TEST(Cp437Test, TypedCharacters) {
  struct Case {
    char32_t unicode;
    std::optional<uint8_t> byte;
  };
  const Case kCases[] = {
      {U'a', 0x61},
      {U'\u00E9', 0x82},
      {U'\u00DF', 0xE1},
      {U'\u03B2', 0xE1},
      {U'\u25B6', 0x10},
      {U'\u00A3', 0x9C},
      {U'\u2126', 0xEA},
      {U'\u4E2D', std::nullopt},
      {U'\u20AC', std::nullopt},
      {U'\U0001F600', std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(UnicodeToCp437(c.unicode), c.byte) << "U+" << std::hex << uint32_t{c.unicode};
  }
}

TEST(Cp437Test, AppendUtf8EncodesEveryLength) {
  struct Case {
    char32_t c;
    std::string utf8;
  };
  // One to four bytes are covered, with U+07FF as the last character that fits in two: its eleven
  // one bits fill DFh and BFh.
  const Case kCases[] = {
      {U'A', "A"},
      {U'\u00E9', "\xC3\xA9"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u2502', "\xE2\x94\x82"},
      {U'\U0001F600', "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : kCases) {
    // The string starts with a character already in it, so an implementation that overwrites
    // instead of appending fails.
    std::string out = "x";
    AppendUtf8(&out, c.c);
    EXPECT_EQ(out, "x" + c.utf8) << "U+" << std::hex << uint32_t{c.c};
  }
}

TEST(Cp437Test, AsciiStandIns) {
  struct Case {
    uint8_t byte;
    char ascii;
  };
  const Case kCases[] = {
      {0x00, ' '}, {0x10, '>'}, {0x11, '<'}, {0x18, '^'}, {0x19, 'v'}, {0x1A, '>'}, {0x1B, '<'},
      {0x1E, '^'}, {0x1F, 'v'}, {0x41, 'A'}, {0x82, 'e'}, {0x99, 'O'}, {0xB0, '#'}, {0xB3, '|'},
      {0xBA, '|'}, {0xBF, '+'}, {0xC4, '-'}, {0xCD, '-'}, {0xC5, '+'}, {0xD9, '+'}, {0xDA, '+'},
      {0xDB, '#'}, {0xDF, '#'}, {0xE1, 'B'}, {0xF1, '+'}, {0xFE, 'o'}, {0xF0, '*'}, {0xFF, ' '},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Cp437ToAscii(c.byte), c.ascii) << "byte " << int{c.byte};
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char ascii = Cp437ToAscii(static_cast<uint8_t>(byte));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << "byte " << byte;
  }
}

}  // namespace
}  // namespace planx
