#include "report/print_file_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace planx {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kBackslash = 0x5C;
constexpr uint8_t kPageBreak = 0x02;  // another form feed
constexpr int16_t kDropped = -1;

// What each byte of the file is delivered as; kDropped for the bytes that
// are skipped (LF, SUB and the ESC that starts a printer escape sequence).
constexpr std::array<int16_t, 256> MakeCharMap() {
  std::array<int16_t, 256> map{};
  for (int b = 0; b < 256; ++b) map[b] = static_cast<int16_t>(b);
  map[kBackslash] = PrintFileReader::kFormFeed;
  map[kPageBreak] = PrintFileReader::kFormFeed;
  map[0x00] = kBlank;
  map[0x0A] = kDropped;
  map[0x1A] = kDropped;
  map[0x1B] = kDropped;
  return map;
}
constexpr std::array<int16_t, 256> kCharMap = MakeCharMap();

// The bytes that map to a form feed, plus CR when `with_cr`.
constexpr std::array<bool, 256> MakeStops(bool with_cr) {
  std::array<bool, 256> stops{};
  for (int b = 0; b < 256; ++b) stops[b] = kCharMap[b] == PrintFileReader::kFormFeed;
  if (with_cr) stops[PrintFileReader::kCarriageReturn] = true;
  return stops;
}
constexpr std::array<bool, 256> kLineStops = MakeStops(true);
constexpr std::array<bool, 256> kPageStops = MakeStops(false);

// Stored after the block so that a scan needs no bound check per byte; it
// must stop both scans.
constexpr uint8_t kSentinel = PrintFileReader::kFormFeed;
static_assert(kLineStops[kSentinel] && kPageStops[kSentinel]);

}  // namespace

PrintFileReader::PrintFileReader(PrintFileSource* source) : source_(source) {
  std::memset(buffer_, 0, sizeof buffer_);
  buffer_[kBlockSize] = kSentinel;
  std::memset(report_line_, kBlank, sizeof report_line_);
  report_line_[0] = 0;
}

void PrintFileReader::Rewind() {
  next_block_ = 0;
  position_ = kBlockSize;
  mark_ = ReadMark{};
}

bool PrintFileReader::ReadNextBlock() {
  block_in_buffer_ = next_block_;
  const size_t got = std::min<size_t>(source_->ReadBlock(next_block_, buffer_), kBlockSize);
  ++next_block_;
  buffer_[kBlockSize] = kSentinel;
  if (got == 0) {
    position_ = kBlockSize;
    return false;
  }
  std::memset(buffer_ + got, 0, kBlockSize - got);
  position_ = 0;
  return true;
}

int PrintFileReader::NextChar() {
  for (;;) {
    if (position_ >= kBlockSize && !ReadNextBlock()) return kEndOfFile;
    const int c = kCharMap[buffer_[position_++]];
    if (c != kDropped) return c;
  }
}

int PrintFileReader::ReadLine() {
  std::memset(report_line_, kBlank, sizeof report_line_);
  report_line_[0] = 0;
  const int available = last_line_end_ == kFormFeed ? kReportLineLength - 1 : kReportLineLength;
  int column = 0;
  for (;;) {
    const int c = NextChar();
    if (c == kEndOfFile) {
      last_line_end_ = 0;
      return 0;
    }
    if (c == kCarriageReturn || c == kFormFeed) {
      --position_;  // the line end was taken from this block: read it again
      last_line_end_ = static_cast<uint8_t>(c);
      return c;
    }
    if (c == kTab) {
      do {
        report_line_[column++] = kBlank;
      } while ((available - column) % 8 != 0);
      if (column == available) return kBlank;
      continue;
    }
    report_line_[column++] = static_cast<uint8_t>(c);
    if (column == available) {
      last_line_end_ = static_cast<uint8_t>(c);
      return c;
    }
  }
}

int PrintFileReader::ScanFor(const bool* stops) {
  for (;;) {
    if (position_ >= kBlockSize && !ReadNextBlock()) return kEndOfFile;
    const uint8_t* p = buffer_ + position_;
    while (!stops[*p]) ++p;
    const int index = static_cast<int>(p - buffer_);
    if (index < kBlockSize) {
      position_ = index + 1;
      return kCharMap[*p];
    }
    position_ = kBlockSize;  // stopped at the sentinel: go on with the next block
  }
}

bool PrintFileReader::SkipLine() {
  const int c = ScanFor(kLineStops.data());
  if (c == kEndOfFile) return false;
  if (c == kFormFeed) last_line_end_ = kFormFeed;
  return true;
}

bool PrintFileReader::SkipPage() {
  if (ScanFor(kPageStops.data()) == kEndOfFile) return false;
  last_line_end_ = kFormFeed;
  source_->PageSkipped();
  mark_ = ReadMark{block_in_buffer_, static_cast<uint16_t>(position_)};
  return true;
}

void PrintFileReader::ReturnToMark() {
  next_block_ = mark_.block;
  if (ReadNextBlock()) position_ = mark_.position;
}

bool PrintFileReader::IsActivityLine() const {
  const uint8_t* line = report_line_;
  return line[2] == '/' && line[5] == '/' && line[11] == ':' && line[17] == '/' &&
         line[20] == '/' && line[26] == ':';
}

}  // namespace planx
