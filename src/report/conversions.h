// Conversions between numbers and the fixed-width digit fields that the
// program keeps in its display and configuration lines, plus a field
// right-justifier and a case-blind compare. Texts are code page 437 bytes
// addressed by their first character; widths are fixed or passed in.
//
// None of these routines fails or checks its input beyond what each one
// says: out-of-range characters simply produce the values described.
#pragma once

#include <cstdint>

namespace planx {

// Writes the value modulo 100 as two digits, tens first: 7 -> "07",
// 255 -> "55".
void TwoDigitText(uint8_t value, uint8_t* out2);

// Writes four characters: the thousands, hundreds, tens and units digits.
// A value of 10000 or more is written as "x" and its last three digits
// (12345 -> "x345"). Leading zeros are kept.
void FourDigitText(uint16_t value, uint8_t* out4);

// 10 x (low four bits of the first character) + (low four bits of the
// second). A blank counts as 0; the largest result is 165.
inline uint8_t TwoDigitValue(const uint8_t* text2) {
  return static_cast<uint8_t>((text2[0] & 0x0F) * 10 + (text2[1] & 0x0F));
}

// 1000 x d1 + 100 x d2 + 10 x d3 + d4, where each d is the low four bits of
// its character and d1 counts as 0 when above 9. The result is negated when
// the first character is "-". Later characters are not limited to 9.
int16_t FourDigitValue(const uint8_t* text4);

// Moves the text of a blank-padded field of `width` (at least 2) characters
// to its right end: "2  " -> "  2". A field of blanks stays blank.
void RightJustify(uint8_t* field, int width);

// True when the first `count` (at least 1) bytes of both texts agree with
// bit 5 cleared, so letters compare without regard to case.
bool SameTextIgnoringCase(const uint8_t* a, const uint8_t* b, int count);

}  // namespace planx
