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

// The bytes that ReadLine cannot copy into the line as they are: those the
// mapping changes or drops, and the CR, form feed and TAB it acts on.
constexpr std::array<bool, 256> MakeRunStops() {
  std::array<bool, 256> stops{};
  for (int b = 0; b < 256; ++b) {
    stops[b] = kCharMap[b] != b || b == PrintFileReader::kCarriageReturn ||
               b == PrintFileReader::kFormFeed || b == kTab;
  }
  return stops;
}
constexpr std::array<bool, 256> kRunStops = MakeRunStops();

// Passes over the eight-byte words from `p` that hold no byte below 20h and
// no backslash; stops at the first word that may hold one, or where fewer
// than eight bytes are left before `limit`.
const uint8_t* SkipPlainWords(const uint8_t* p, const uint8_t* limit) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x80 * kOnes;
  while (limit - p >= 8) {
    uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    // `below_blank` is non-zero exactly when one of the eight bytes is below
    // 20h, `backslashes` when one is a backslash. (The borrows can mark more
    // bytes than that, never a word without such a byte.)
    const uint64_t below_blank = (bytes - kBlank * kOnes) & ~bytes & kHighBits;
    const uint64_t xored = bytes ^ (kBackslash * kOnes);
    const uint64_t backslashes = (xored - kOnes) & ~xored & kHighBits;
    if ((below_blank | backslashes) != 0) break;
    p += 8;
  }
  return p;
}

// Where the run of bytes from `p` ends: at the first byte of kRunStops, or at
// `limit`. Every stop is below 20h or a backslash, so whole words without
// such a byte are passed over; the table decides the rest.
const uint8_t* EndOfRun(const uint8_t* p, const uint8_t* limit) {
  p = SkipPlainWords(p, limit);
  while (p != limit && !kRunStops[*p]) ++p;
  return p;
}

// The word-at-a-time scans rely on this.
constexpr bool EveryStopIsBelowBlankOrBackslash(const std::array<bool, 256>& stops) {
  for (int b = kBlank; b < 256; ++b) {
    if (stops[b] && b != kBackslash) return false;
  }
  return true;
}
static_assert(EveryStopIsBelowBlankOrBackslash(kRunStops) &&
              EveryStopIsBelowBlankOrBackslash(kLineStops) &&
              EveryStopIsBelowBlankOrBackslash(kPageStops));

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

// Copies each run of ordinary bytes into the line in one piece and takes the
// bytes of kRunStops one at a time; the part of the line left unused is
// blanked at the end.
int PrintFileReader::ReadLine() {
  const int available = last_line_end_ == kFormFeed ? kReportLineLength - 1 : kReportLineLength;
  int column = 0;
  int end;
  for (;;) {
    if (position_ >= kBlockSize && !ReadNextBlock()) {
      end = 0;
      last_line_end_ = 0;
      break;
    }
    const uint8_t* const run = buffer_ + position_;
    const uint8_t* const run_limit = run + std::min(available - column, kBlockSize - position_);
    const int length = static_cast<int>(EndOfRun(run, run_limit) - run);
    std::memcpy(report_line_ + column, run, length);
    column += length;
    position_ += length;
    if (column == available) {
      end = report_line_[column - 1];
      last_line_end_ = static_cast<uint8_t>(end);
      break;
    }
    if (position_ == kBlockSize) continue;

    const int c = kCharMap[buffer_[position_]];
    if (c == kCarriageReturn || c == kFormFeed) {
      end = c;  // left unread: the next read takes it again
      last_line_end_ = static_cast<uint8_t>(c);
      break;
    }
    ++position_;
    if (c == kDropped) continue;
    if (c == kTab) {
      // Blanks, at least one, up to the next column where the columns still
      // available are a multiple of 8.
      int blanks = (available - column) % 8;
      if (blanks == 0) blanks = 8;
      std::memset(report_line_ + column, kBlank, blanks);
      column += blanks;
      if (column == available) {
        end = kBlank;  // LastLineEnd stays as it was
        break;
      }
      continue;
    }
    report_line_[column++] = static_cast<uint8_t>(c);  // the blank of a NUL
    if (column == available) {
      end = c;
      last_line_end_ = static_cast<uint8_t>(c);
      break;
    }
  }
  std::memset(report_line_ + column, kBlank, kReportLineLength - column);
  if (column == 0) report_line_[0] = 0;
  return end;
}

int PrintFileReader::ScanFor(const bool* stops) {
  for (;;) {
    if (position_ >= kBlockSize && !ReadNextBlock()) return kEndOfFile;
    // Line and page stops are all below 20h or a backslash; the sentinel
    // after the block ends every scan.
    const uint8_t* p = SkipPlainWords(buffer_ + position_, buffer_ + kBlockSize + 1);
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
