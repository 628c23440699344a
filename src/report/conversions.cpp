/*
 * Turns numbers into fixed-width digit characters and back by plain arithmetic on the bytes, in
 * buffers the caller owns and without a terminator.
 */
#include "report/conversions.h"

namespace planx {

namespace {

uint8_t Digit(int value) { return static_cast<uint8_t>('0' + value); }

}  // namespace

void TwoDigitText(uint8_t value, uint8_t* out2) {
  const int two = value % 100;
  out2[0] = Digit(two / 10);
  out2[1] = Digit(two % 10);
}

void FourDigitText(uint16_t value, uint8_t* out4) {
  int rest = value;
  if (rest >= 10000) {
    out4[0] = 'x';
    rest %= 1000;
  } else {
    out4[0] = Digit(rest / 1000);
    rest %= 1000;
  }
  out4[1] = Digit(rest / 100);
  out4[2] = Digit(rest / 10 % 10);
  out4[3] = Digit(rest % 10);
}

int16_t FourDigitValue(const uint8_t* text4) {
  // A leading "-" is 2Dh, whose low bits give 13; the limit makes that 0, so "-120" sums to 120
  // before it is negated.
  int d1 = text4[0] & 0x0F;
  if (d1 > 9) d1 = 0;
  int value = d1 * 1000 + (text4[1] & 0x0F) * 100 + (text4[2] & 0x0F) * 10 + (text4[3] & 0x0F);
  if (text4[0] == '-') value = -value;
  return static_cast<int16_t>(value);
}

void RightJustify(uint8_t* field, int width) {
  // The pass limit ends the loop for an all-blank field, whose last character stays blank however
  // often it is shifted.
  for (int pass = 0; pass < width - 1 && field[width - 1] == ' '; ++pass) {
    for (int i = width - 1; i > 0; --i) field[i] = field[i - 1];
    field[0] = ' ';
  }
}

bool SameTextIgnoringCase(const uint8_t* a, const uint8_t* b, int count) {
  for (int i = 0; i < count; ++i) {
    if ((a[i] & ~0x20) != (b[i] & ~0x20)) return false;
  }
  return true;
}

}  // namespace planx
