#include "report/piece_scan.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <thread>

namespace planx {

namespace {

constexpr size_t kLookAhead = 64 * 1024;

// What a byte ends, looked up in one step where the look for piece starts
// takes a file byte by byte: a page (form feed, backslash, 02h), a line (a
// CR or a page end), a line in a file of Unix line ends (LF).
constexpr uint8_t kEndsPage = 1, kEndsLine = 2, kEndsUnixLine = 4;
constexpr std::array<uint8_t, 256> kEnds = [] {
  std::array<uint8_t, 256> ends{};
  for (const uint8_t page_end : {0x0C, 0x5C, 0x02}) ends[page_end] = kEndsPage | kEndsLine;
  ends[0x0D] = kEndsLine;
  ends[0x0A] = kEndsUnixLine;
  return ends;
}();

bool IsPageEndByte(uint8_t b) { return kEnds[b] & kEndsPage; }
// The kEnds bits that end a line in a file with or without Unix line ends.
uint8_t LineEnds(bool unix_line_ends) {
  return unix_line_ends ? kEndsLine | kEndsUnixLine : kEndsLine;
}

// The first place in [from, from + kLookAhead) of a file of `size` bytes
// where a piece can begin, or 0 when there is none (or the file cannot be
// read there). Read a block at a time: the place is normally at the end of
// the page, a few KB on.
uint64_t PieceStartAfter(SharedPrintFile& file, uint64_t size, uint64_t from, bool unix_line_ends) {
  // The bytes from kShortLine before `from` on, so that the line before a
  // form feed at `from` can be measured too.
  const uint64_t first = from >= kShortLine ? from - kShortLine : 0;
  const uint64_t limit = std::min<uint64_t>(size, first + kLookAhead + kShortLine);
  // Just after the last line end seen; none yet (the line is longer than
  // the bytes read show) unless the bytes begin the file.
  std::optional<uint64_t> line_start;
  if (first == 0) line_start = 0;
  const uint8_t line_ends = LineEnds(unix_line_ends);
  uint8_t bytes[kBlockSize];
  for (uint64_t at = first; at < limit;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kBlockSize, limit - at));
    size_t got = 0;
    if (!file.ReadAt(at, bytes, count, &got)) return 0;
    for (size_t i = 0; i < got; ++i) {
      const uint8_t b = bytes[i];
      if ((kEnds[b] & line_ends) == 0) continue;
      const uint64_t offset = at + i;
      const bool short_line = line_start && offset - *line_start < kShortLine;
      if (IsPageEndByte(b) && short_line && offset >= from) return offset + 1;
      line_start = offset + 1;
    }
    if (got < count) return 0;
    at += got;
  }
  return 0;
}

// The LFs of `count` bytes, eight at a time: a byte of `word ^ LFs` is 0
// where the byte is an LF, and only there adding 7Fh to its low seven bits
// leaves its top bit clear.
uint64_t LineFeedsIn(const uint8_t* bytes, size_t count) {
  constexpr uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0AULL;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  uint64_t found = 0;
  size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    const uint64_t x = word ^ kLineFeeds;
    found += static_cast<uint64_t>(__builtin_popcountll(~(((x & kLow7) + kLow7) | x) & ~kLow7));
  }
  for (; at < count; ++at) found += bytes[at] == 0x0A;
  return found;
}

}  // namespace

int PieceCount(uint64_t size) {
  constexpr uint64_t kPieceBytes = 1 << 20;
  constexpr uint64_t kMostPieces = 64;
  return static_cast<int>(std::clamp<uint64_t>(size / kPieceBytes, 1, kMostPieces));
}

unsigned ProcessorsOfThisProcess() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::thread::hardware_concurrency();
}

unsigned ProcessorCount() {
  // Asking costs a system call each time; a scan asks at its start.
  static const unsigned processors = ProcessorsOfThisProcess();
  return processors;
}

int PieceThreadCount() {
  return static_cast<int>(std::clamp(ProcessorCount(), 1u, unsigned{kMostPieceThreads}));
}

bool UnixLineEndsOf(SharedPrintFile& file) {
  uint8_t block[kBlockSize];
  for (uint64_t at = 0;; at += kBlockSize) {
    size_t got = 0;
    if (!file.ReadAt(at, block, sizeof block, &got)) return false;
    const LineEndKind ends = LineEndsOf(block, got);
    if (ends != LineEndKind::kUndecided) return ends == LineEndKind::kUnix;
    if (got < sizeof block) return false;
  }
}

std::vector<uint64_t> PieceStarts(SharedPrintFile& file, uint64_t size, int pieces, uint64_t from) {
  std::vector<uint64_t> starts{from};
  if (from >= size) return starts;
  const bool unix_line_ends = UnixLineEndsOf(file);
  for (int k = 0; k < pieces; ++k) {
    const uint64_t at = PieceStartAfter(
        file, size, from + (k == 0 ? 1 : (size - from) / pieces * k), unix_line_ends);
    // A place at the very end of the file would begin an empty piece.
    if (at > starts.back() && at < size) starts.push_back(at);
  }
  return starts;
}

uint64_t PieceStartAt(SharedPrintFile& file, uint64_t size, uint64_t at, bool unix_line_ends) {
  return PieceStartAfter(file, size, at, unix_line_ends);
}

bool LastPageStart(SharedPrintFile& file, uint64_t size, uint64_t* start) {
  std::vector<uint8_t> bytes(std::min<uint64_t>(kLookAhead, size));
  for (uint64_t end = size; end > 0;) {
    const uint64_t first = end > kLookAhead ? end - kLookAhead : 0;
    size_t got = 0;
    if (!file.ReadAt(first, bytes.data(), end - first, &got) || got != end - first) return false;
    for (size_t i = got; i > 0; --i) {
      if (IsPageEndByte(bytes[i - 1])) {
        *start = first + i;
        return true;
      }
    }
    end = first;
  }
  *start = 0;
  return true;
}

bool CountLineFeeds(SharedPrintFile& file, uint64_t* size, uint64_t* line_feeds) {
  uint8_t bytes[kLookAhead];
  uint64_t count = 0;
  for (uint64_t at = 0;;) {
    size_t got = 0;
    if (!file.ReadAt(at, bytes, sizeof bytes, &got)) return false;
    count += LineFeedsIn(bytes, got);
    at += got;
    if (got < sizeof bytes) {
      *size = at;
      *line_feeds = count;
      return true;
    }
  }
}

bool PieceSource::SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds) {
  if (!counted_) counted_ = CountLineFeeds(*file_, &size_, &line_feeds_);
  *size = size_;
  *line_feeds = line_feeds_;
  return counted_;
}

void PieceSource::TakeBackLoan() {
  if (!lent_) return;
  std::memcpy(window_.get() + lent_end_, after_loan_, kBlockSlack);
  lent_ = false;
}

bool PieceSource::HoldBlock(uint32_t number) {
  if (window_valid_ && number >= window_first_ && number < window_first_ + kWindowBlocks)
    return true;
  window_first_ = number;
  window_valid_ = file_->ReadAt(uint64_t{number} * kBlockSize, window_.get(),
                                kWindowBlocks * kBlockSize, &window_bytes_);
  if (!window_valid_) failed_ = true;
  return window_valid_;
}

size_t PieceSource::ReadBlock(uint32_t number, uint8_t* buffer) {
  uint8_t* lent = nullptr;
  const size_t got = LendBlock(number, &lent);
  if (lent != nullptr) std::memcpy(buffer, lent, got);
  return got;
}

size_t PieceSource::LendBlock(uint32_t number, uint8_t** block) {
  TakeBackLoan();
  *block = nullptr;  // then ReadBlock tells the same
  if (failed_ || !HoldBlock(number)) return 0;
  const size_t start = size_t{number - window_first_} * kBlockSize;
  if (start >= window_bytes_) return 0;
  lent_end_ = start + kBlockSize;
  std::memcpy(after_loan_, window_.get() + lent_end_, kBlockSlack);
  lent_ = true;
  *block = window_.get() + start;
  return std::min<size_t>(kBlockSize, window_bytes_ - start);
}

}  // namespace planx
