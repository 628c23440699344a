// Code page 437, the character set of the PC text screen, and its forms on a
// terminal: Unicode glyphs for a UTF-8 terminal and plain ASCII stand-ins for
// any other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace planx {

// The Unicode glyph of a code page 437 byte. Bytes 01h to 1Fh and 7Fh are
// the PC's picture glyphs, not control characters; 00h shows as a blank.
char32_t Cp437ToUnicode(uint8_t byte);

// The code page 437 byte of a character, or nothing when the code page has
// no such character. Characters 00h to 7Fh map to themselves; the glyphs of
// the table above and a few other Unicode forms of the same glyphs map back.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// Appends the UTF-8 form of `c` to `*out`.
void AppendUtf8(std::string* out, char32_t c);

// The nearest printable ASCII character (20h to 7Eh) to a code page 437
// glyph: box lines become + - |, blocks #, arrows ^ v > <, accented letters
// their base letter.
char Cp437ToAscii(uint8_t byte);

}  // namespace planx
