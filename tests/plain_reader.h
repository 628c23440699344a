// The print file reader's rules written out plainly, byte by byte over the
// whole file at once, for the tests and fuzz targets that compare the
// reader (which works in blocks and scans runs of bytes) with them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "report/print_file_reader.h"

namespace planx {

// The rule for Unix line ends, written out: an LF and no CR in the first
// block of 4096 bytes that holds either.
inline bool PlainUnixLineEnds(const std::string& data) {
  for (size_t at = 0; at < data.size(); at += kBlockSize) {
    const std::string block = data.substr(at, kBlockSize);
    if (block.find('\r') != std::string::npos) return false;
    if (block.find('\n') != std::string::npos) return true;
  }
  return false;
}

// The file padded with NUL to whole blocks (a file with Unix line ends:
// with the NULs that its twin with CR LF line ends has after its last byte,
// then SUB bytes, which the mapping drops, to whole blocks), one position,
// the mapping table and the line rules of the reader applied one byte at a
// time. The reader must give exactly the same results.
class PlainReader {
 public:
  // Starts at the beginning of the file with LastLineEnd `last_line_end`.
  explicit PlainReader(const std::string& file, uint8_t last_line_end = 0)
      : data_(file), unix_(PlainUnixLineEnds(file)), last_line_end_(last_line_end) {
    if (unix_) {
      const size_t line_feeds = static_cast<size_t>(std::count(file.begin(), file.end(), '\n'));
      data_.append((kBlockSize - (file.size() + line_feeds) % kBlockSize) % kBlockSize, '\0');
    }
    data_.resize((data_.size() + kBlockSize - 1) / kBlockSize * kBlockSize, unix_ ? '\x1a' : '\0');
    std::memset(line_, ' ', sizeof line_);
    line_[0] = 0;
  }

  void Rewind() { position_ = mark_ = 0; }
  void ReturnToMark() { position_ = mark_; }

  int NextChar() {
    while (position_ < data_.size()) {
      const uint8_t b = static_cast<uint8_t>(data_[position_++]);
      if (b == 0x5C || b == 0x02) return kPlainFF;
      if (b == 0x00) return ' ';
      if (b == 0x0A && unix_) return kPlainCR;
      if (b != 0x0A && b != 0x1A && b != 0x1B) return b;
    }
    return kPlainEOF;
  }

  int ReadLine() {
    std::memset(line_, ' ', sizeof line_);
    line_[0] = 0;
    const int available = last_line_end_ == kPlainFF ? 159 : 160;
    int column = 0;
    for (;;) {
      const int c = NextChar();
      if (c == kPlainEOF) {
        last_line_end_ = 0;
        return 0;
      }
      if (c == kPlainCR || c == kPlainFF) {
        --position_;
        last_line_end_ = static_cast<uint8_t>(c);
        return c;
      }
      if (c == '\t') {
        do {
          line_[column++] = ' ';
        } while ((available - column) % 8 != 0);
        if (column == available) return ' ';
        continue;
      }
      line_[column++] = static_cast<uint8_t>(c);
      if (column == available) {
        last_line_end_ = static_cast<uint8_t>(c);
        return c;
      }
    }
  }

  bool SkipLine() {
    for (int c = NextChar(); c != kPlainEOF; c = NextChar()) {
      if (c == kPlainFF) last_line_end_ = kPlainFF;
      if (c == kPlainCR || c == kPlainFF) return true;
    }
    return false;
  }

  bool SkipPage() {
    for (int c = NextChar(); c != kPlainEOF; c = NextChar()) {
      if (c == kPlainFF) {
        last_line_end_ = kPlainFF;
        mark_ = position_;
        ++pages_skipped;
        return true;
      }
    }
    return false;
  }

  const uint8_t* ReportLine() const { return line_; }
  uint8_t LastLineEnd() const { return last_line_end_; }
  size_t Mark() const { return mark_; }
  // The offset of the next byte.
  size_t Position() const { return position_; }
  int pages_skipped = 0;

 private:
  static constexpr int kPlainCR = PrintFileReader::kCarriageReturn;
  static constexpr int kPlainFF = PrintFileReader::kFormFeed;
  static constexpr int kPlainEOF = PrintFileReader::kEndOfFile;

  std::string data_;
  const bool unix_;  // Unix line ends: LF reads as CR
  size_t position_ = 0;
  size_t mark_ = 0;
  uint8_t last_line_end_;
  uint8_t line_[kReportLineLength];
};

}  // namespace planx
