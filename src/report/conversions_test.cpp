/*
 * Checks the number and text conversions against tables of inputs and expected results. Each test
 * walks its table and names the failing case in the message. The writers and the right-justifier
 * work in place on raw bytes, so their buffers carry extra characters around the field that must
 * come through unchanged. The tables also pin down results for characters that are not digits.
 */
#include "report/conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace planx {
namespace {

using namespace std::literals;

// The count is needed because the converted fields have no terminator.
std::string AsText(const uint8_t* bytes, int count) {
  return std::string(reinterpret_cast<const char*>(bytes), count);
}

// Passes on only the address, so the text must hold at least as many characters as the routine
// under test reads.
const uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

TEST(Conversions, TwoDigitTextWritesValueModulo100) {
  struct Case {
    uint8_t value;
    const char* text;
  } const cases[] = {
      {0, "00"},   {7, "07"},   {42, "42"},  {99, "99"},
      {100, "00"}, {199, "99"}, {200, "00"}, {255, "55"},
  };
  for (const Case& c : cases) {
    // The third byte is a guard: it must still be "#" after the two digits are written.
    uint8_t out[3] = {'#', '#', '#'};
    TwoDigitText(c.value, out);
    EXPECT_EQ(AsText(out, 2), c.text) << "value " << int{c.value};
    EXPECT_EQ(out[2], '#') << "value " << int{c.value} << " wrote past 2";
  }
}

TEST(Conversions, FourDigitTextKeepsLeadingZerosAndMarksOverflow) {
  struct Case {
    uint16_t value;
    // From 10000 up the first character is "x", so 10000 and 20000 give the same text.
    const char* text;
  } const cases[] = {
      {0, "0000"},     {42, "0042"},    {1984, "1984"},  {9999, "9999"},  {10000, "x000"},
      {10999, "x999"}, {12345, "x345"}, {20000, "x000"}, {65535, "x535"},
  };
  for (const Case& c : cases) {
    uint8_t out[5] = {'#', '#', '#', '#', '#'};
    FourDigitText(c.value, out);
    EXPECT_EQ(AsText(out, 4), c.text) << "value " << c.value;
    EXPECT_EQ(out[4], '#') << "value " << c.value << " wrote past 4";
  }
}

TEST(Conversions, TwoDigitValueUsesLowFourBits) {
  struct Case {
    std::string_view text;
    int value;
  } const cases[] = {
      {"  ", 0}, {"00", 0}, {"07", 7}, {" 7", 7}, {"7 ", 70}, {"99", 99}, {"1:", 20}, {"??", 165},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TwoDigitValue(Bytes(c.text)), c.value) << "'" << c.text << "'";
  }
}

TEST(Conversions, FourDigitValueLimitsOnlyTheFirstDigit) {
  struct Case {
    std::string_view text;
    int value;
  } const cases[] = {
      {"0000", 0},    {"9999", 9999}, {"    ", 0},   {" 205", 205}, {"  61", 61},   {"-001", -1},
      {"-120", -120}, {"-999", -999}, {":999", 999}, {"?999", 999}, {"12:0", 1300}, {"1???", 2665},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FourDigitValue(Bytes(c.text)), c.value) << "'" << c.text << "'";
  }
}

TEST(Conversions, RightJustifyMovesTextToTheRightEnd) {
  struct Case {
    // Only blanks at the right end move to the front; the inner one of "1 2 " stays between its
    // digits.
    const char* before;
    const char* after;
  } const cases[] = {
      {"6 ", " 6"},     {"12", "12"},     {"  ", "  "},     {"2  ", "  2"},   {"1   ", "   1"},
      {" 1  ", "   1"}, {"1 2 ", " 1 2"}, {"12 3", "12 3"}, {"    ", "    "}, {"205 ", " 205"},
  };
  for (const Case& c : cases) {
    // The field sits inside a larger buffer to show nothing outside it moves.
    std::string buffer = "[" + std::string(c.before) + "]";
    // Leaves out the two brackets, and the call starts one byte in, past the opening one.
    const int width = static_cast<int>(buffer.size()) - 2;
    RightJustify(reinterpret_cast<uint8_t*>(buffer.data()) + 1, width);
    EXPECT_EQ(buffer, "[" + std::string(c.after) + "]") << "'" << c.before << "'";
  }
}

TEST(Conversions, SameTextIgnoringCaseClearsBitFive) {
  struct Case {
    // Clearing bit 5 also pairs characters that are not letters: a blank (20h) with 00h, "[" (5Bh)
    // with "{" (7Bh), and "1" (31h) with 11h. The sv suffix keeps the zero byte inside its view.
    std::string_view a;
    std::string_view b;
    int count;
    bool same;
  } const cases[] = {
      {"Activities", "ACTIVITIES", 10, true},
      {"activities", "ACTIVITIES", 10, true},
      {"Activities", "ACTIVITIEZ", 10, false},
      {"Activities", "ACTIVITIEZ", 9, true},
      {"XCTIVITIES", "ACTIVITIES", 10, false},
      {"A", "B", 1, false},
      {" ", "\0"sv, 1, true},
      {"[", "{", 1, true},
      {"1", "\x11", 1, true},
      {"1", "2", 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameTextIgnoringCase(Bytes(c.a), Bytes(c.b), c.count), c.same)
        << "'" << c.a << "' vs '" << c.b << "' over " << c.count;
  }
}

}  // namespace
}  // namespace planx
