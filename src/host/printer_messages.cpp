/*
 * Keeps the tail of a byte stream in memory and turns it into text a terminal can show. Take
 * appends and at times cuts the front away, counting what goes; Text narrows the rest to the final
 * window, states the count and passes the bytes through VisibleText. That asks SequenceAt which
 * bytes from 0x80 up form a character to copy whole.
 */
#include "host/printer_messages.h"

namespace planx {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string* text, unsigned char byte) {
  *text += "\\x";
  *text += kHex[byte >> 4];
  *text += kHex[byte & 0x0F];
}

// The length of the UTF-8 sequence that starts at `at` (2 to 4), or 0 when
// none does there or it encodes a C1 control.
size_t SequenceAt(const std::string& bytes, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  // A sequence cut off by the end of the bytes counts as none; without this test byte(i) could
  // read past them.
  if (length == 0 || at + length > bytes.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) ||
      (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F)) {
    return 0;
  }
  if (lead == 0xC2 && byte(1) < 0xA0) return 0;  // U+0080 to U+009F
  return length;
}

}  // namespace

void PrinterMessages::Take(const char* bytes, size_t count) {
  kept_.append(bytes, count);
  // Waiting for twice the limit spares most calls the erase, which moves 65536 bytes.
  if (kept_.size() <= 2 * kKeptBytes) return;
  const size_t dropped = kept_.size() - kKeptBytes;
  kept_.erase(0, dropped);
  left_out_ += dropped;
}

std::string PrinterMessages::Text() const {
  size_t start = kept_.size() > kKeptBytes ? kept_.size() - kKeptBytes : 0;
  uint64_t left_out = left_out_ + start;
  std::string text;
  if (left_out > 0) {
    // The window may begin inside a line, so the rest of that line goes too and is counted. Where
    // no line feed follows, or only one as the last byte, nothing is skipped, or no text would
    // remain.
    const size_t line_end = kept_.find('\n', start);
    if (line_end != std::string::npos && line_end + 1 < kept_.size()) {
      left_out += line_end + 1 - start;
      start = line_end + 1;
    }
    text = "planx: " + std::to_string(left_out) +
           " bytes of what the printer programs said were left out; the last ones follow\n";
  }
  text += VisibleText(kept_.substr(start));
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

std::string VisibleText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
      text += static_cast<char>(byte);
      ++at;
    } else if (byte < 0x20 || byte == 0x7F) {
      text += '^';
      // Adding 0x40 gives the caret letter: 0x1B becomes 0x5B, '['.
      text += byte == 0x7F ? '?' : static_cast<char>(byte + 0x40);
      ++at;
    } else if (const size_t length = SequenceAt(bytes, at); length > 0) {
      text.append(bytes, at, length);
      at += length;
    } else {
      AppendHex(&text, byte);
      ++at;
    }
  }
  return text;
}

}  // namespace planx
