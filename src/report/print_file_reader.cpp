#include "report/print_file_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "report/activity_line.h"
#include "report/block_stops.h"

namespace planx {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kBackslash = 0x5C;
constexpr uint8_t kPageBreak = 0x02;  // another form feed
constexpr int16_t kDropped = -1;
// A byte that the mapping drops (SUB), to fill a block with nothing.
constexpr uint8_t kDroppedByte = 0x1A;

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

constexpr uint8_t kLineFeed = 0x0A;

// The mapping of a file with Unix line ends: its LF stands for CR LF, whose
// CR ends the line and whose LF is dropped.
constexpr std::array<int16_t, 256> MakeUnixCharMap() {
  std::array<int16_t, 256> map = MakeCharMap();
  map[kLineFeed] = PrintFileReader::kCarriageReturn;
  return map;
}
constexpr std::array<int16_t, 256> kUnixCharMap = MakeUnixCharMap();

// The maps differ in the LF alone, which both treat as no ordinary byte.
constexpr bool MapsDifferInTheLineFeedAlone() {
  for (int b = 0; b < 256; ++b) {
    if ((kCharMap[b] != kUnixCharMap[b]) != (b == kLineFeed)) return false;
  }
  return kCharMap[kLineFeed] != kLineFeed && kUnixCharMap[kLineFeed] != kLineFeed;
}
static_assert(MapsDifferInTheLineFeedAlone());

// FindStop below looks for exactly these three bytes as page ends, and
// for CR (and LF with Unix line ends) as line ends.
constexpr bool OnlyThreeBytesEndAPage(const std::array<int16_t, 256>& map) {
  for (int b = 0; b < 256; ++b) {
    const bool page_end = b == PrintFileReader::kFormFeed || b == kBackslash || b == kPageBreak;
    if ((map[b] == PrintFileReader::kFormFeed) != page_end) return false;
  }
  return true;
}
static_assert(OnlyThreeBytesEndAPage(kCharMap) && OnlyThreeBytesEndAPage(kUnixCharMap));
constexpr bool LineEndsAre(const std::array<int16_t, 256>& map, uint8_t second) {
  for (int b = 0; b < 256; ++b) {
    const bool line_end = b == PrintFileReader::kCarriageReturn || b == second;
    if ((map[b] == PrintFileReader::kCarriageReturn) != line_end) return false;
  }
  return true;
}
static_assert(LineEndsAre(kCharMap, PrintFileReader::kCarriageReturn) &&
              LineEndsAre(kUnixCharMap, kLineFeed));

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

// ReadLine finds the end of a run by the block's stop bits, and the bytes
// below 20h or backslashes that are not in the table it copies one by one.
constexpr bool EveryStopIsBelowBlankOrBackslash(const std::array<bool, 256>& stops) {
  for (int b = kBlank; b < 256; ++b) {
    if (stops[b] && b != kBackslash) return false;
  }
  return true;
}
static_assert(EveryStopIsBelowBlankOrBackslash(kRunStops));

// Stored after the block (and in the slack behind it) so that a scan needs
// no bound check per byte; a form feed stops both scans.
constexpr uint8_t kSentinel = PrintFileReader::kFormFeed;

// Sixteen bytes compared at once; a lane of a comparison is FFh where it
// holds and 00h where not.
using Lanes = uint8_t __attribute__((vector_size(16)));

// The index (0 to 15) of the first lane of `hits` that holds, or 16.
int FirstHit(Lanes hits) {
  uint64_t halves[2];
  std::memcpy(halves, &hits, sizeof halves);
  if (halves[0] != 0) return __builtin_ctzll(halves[0]) / 8;
  if (halves[1] != 0) return 8 + __builtin_ctzll(halves[1]) / 8;
  return 16;
}

// The first byte from `p` on that maps to a form feed (backslash, 02h or the
// form feed itself), and with `with_cr` also a CR or `second_line_end`. A
// sentinel must stop the scan, with 15 readable bytes after it.
template <bool with_cr>
const uint8_t* FindStop(const uint8_t* p, uint8_t second_line_end) {
  for (;; p += 16) {
    Lanes bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    Lanes hits =
        (bytes == PrintFileReader::kFormFeed) | (bytes == kBackslash) | (bytes == kPageBreak);
    if constexpr (with_cr) {
      hits |= (bytes == PrintFileReader::kCarriageReturn) | (bytes == second_line_end);
    }
    const int first = FirstHit(hits);
    if (first < 16) return p + first;
  }
}

// The separators of the start and of the finish of an activity line, all
// six looked at without a branch: the scans ask it of every line. With SSE2
// as two 16-byte loads (columns 0-15 and 11-26) compared at once with the
// separators' places, whose constants stay in vector registers.
#if defined(__SSE2__)
constexpr int kSecondLoad = activity_line::kStart + date_time::kColon;
// The bytes HasActivitySeparators reads from a line's start.
constexpr int kActivitySeparatorBytes = kSecondLoad + 16;

// The bit of a column in the compare mask of the load that begins at
// column `load`.
constexpr uint32_t BitOf(int column, int load) { return uint32_t{1} << (column - load); }

bool HasActivitySeparators(const uint8_t* columns) {
  using activity_line::kFinish;
  using activity_line::kStart;
  using date_time::kColon;
  using date_time::kDateSlash1;
  using date_time::kDateSlash2;
  static_assert(kFinish + kColon - kSecondLoad < 16 && kStart + kColon < 16);
  // The separators wanted at their places in each load; the other lanes
  // hold 0, and their bits of the compare are not looked at.
  alignas(16) static constexpr uint8_t kFirstWants[16] = {0, 0, '/', 0,   0, '/', 0, 0,
                                                          0, 0, 0,   ':', 0, 0,   0, 0};
  alignas(16) static constexpr uint8_t kSecondWants[16] = {0, 0,   0, 0, 0, 0, '/', 0,
                                                           0, '/', 0, 0, 0, 0, 0,   ':'};
  static_assert(kFirstWants[kStart + kDateSlash1] == '/' &&
                kFirstWants[kStart + kDateSlash2] == '/' && kFirstWants[kStart + kColon] == ':');
  static_assert(kSecondWants[kFinish + kDateSlash1 - kSecondLoad] == '/' &&
                kSecondWants[kFinish + kDateSlash2 - kSecondLoad] == '/' &&
                kSecondWants[kFinish + kColon - kSecondLoad] == ':');
  constexpr uint32_t kFirstBits =
      BitOf(kStart + kDateSlash1, 0) | BitOf(kStart + kDateSlash2, 0) | BitOf(kStart + kColon, 0);
  constexpr uint32_t kSecondBits = BitOf(kFinish + kDateSlash1, kSecondLoad) |
                                   BitOf(kFinish + kDateSlash2, kSecondLoad) |
                                   BitOf(kFinish + kColon, kSecondLoad);
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + kSecondLoad));
  const uint32_t hits =
      static_cast<uint32_t>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(first, _mm_load_si128(reinterpret_cast<const __m128i*>(kFirstWants))))) |
      static_cast<uint32_t>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(second, _mm_load_si128(reinterpret_cast<const __m128i*>(kSecondWants)))))
          << 16;
  constexpr uint32_t kWanted = kFirstBits | kSecondBits << 16;
  return (hits & kWanted) == kWanted;
}
#else
constexpr int kActivitySeparatorBytes = activity_line::kFinish + date_time::kColon + 1;

bool HasActivitySeparators(const uint8_t* columns) {
  const uint8_t* start = columns + activity_line::kStart;
  const uint8_t* finish = columns + activity_line::kFinish;
  return ((start[date_time::kDateSlash1] ^ '/') | (start[date_time::kDateSlash2] ^ '/') |
          (start[date_time::kColon] ^ ':') | (finish[date_time::kDateSlash1] ^ '/') |
          (finish[date_time::kDateSlash2] ^ '/') | (finish[date_time::kColon] ^ ':')) == 0;
}
#endif

// The last column that HasActivitySeparators looks at, and the number of
// columns of an activity line's start and finish texts.
constexpr int kActivitySeparatorsEnd = activity_line::kFinish + date_time::kColon;
constexpr int kActivityTextsEnd = activity_line::kFinish + date_time::kLength;

}  // namespace

LineEndKind LineEndsOf(const uint8_t* block, size_t size) {
  if (std::memchr(block, PrintFileReader::kCarriageReturn, size) != nullptr)
    return LineEndKind::kCarriageReturn;
  if (std::memchr(block, kLineFeed, size) != nullptr) return LineEndKind::kUnix;
  return LineEndKind::kUndecided;
}

PrintFileReader::PrintFileReader(PrintFileSource* source) : source_(source) {
  SetUnixLineEnds(false);
  std::memset(buffer_, 0, kBlockSize);
  std::memset(buffer_ + kBlockSize, kSentinel, kSlack);
  std::memset(report_line_, kBlank, sizeof report_line_);
  report_line_[0] = 0;
}

void PrintFileReader::Rewind() {
  told_size_ = false;
  next_block_ = 0;
  position_ = kBlockSize;
  resume_position_ = 0;
  mark_ = ReadMark{};
}

bool PrintFileReader::ReadNextBlock() {
  block_in_buffer_ = next_block_;
  uint8_t* lent = nullptr;
  size_t got = source_->LendBlock(next_block_, &lent);
  if (lent != nullptr && next_block_ > 0) {
    buffer_ = lent;
    std::memset(buffer_ + kBlockSize, kSentinel, kSlack);
  } else {
    // The first block is kept in the reader's own room, since deciding how
    // lines end may read the blocks after it from the source.
    buffer_ = own_block_;
    got = lent != nullptr ? got : source_->ReadBlock(next_block_, buffer_);
    if (lent != nullptr) std::memcpy(buffer_, lent, std::min<size_t>(got, kBlockSize));
  }
  got = std::min<size_t>(got, kBlockSize);
  ++next_block_;
  const int resume = resume_position_;
  resume_position_ = 0;
  stops_marked_ = false;
  if (block_in_buffer_ == 0 && got > 0) SetUnixLineEnds(FirstBlockTellsUnixLineEnds(got));
  if (FillUp(got) == 0) {
    position_ = kBlockSize;
    return false;
  }
  position_ = resume;
  return true;
}

size_t PrintFileReader::FillUp(size_t got) {
  uint64_t size = 0, line_feeds = 0;
  const uint64_t block_start = uint64_t{block_in_buffer_} * kBlockSize;
  const uint64_t blanks_from = block_start + got;
  // A source that ended before the end of the file (a termination signal, a
  // file that changed meanwhile) ends the reading there, as for any file.
  if (!unix_line_ends_ || got == kBlockSize || (got == 0 && block_in_buffer_ == 0) ||
      !SizeAndLineFeeds(&size, &line_feeds) ||
      (got > 0 ? blanks_from != size : block_start < size)) {
    std::memset(buffer_ + got, 0, kBlockSize - got);
    return got;
  }
  // The twin is longer by a CR for each LF; its blanks follow the last byte.
  const uint64_t twin_blanks = (kBlockSize - (size + line_feeds) % kBlockSize) % kBlockSize;
  const uint64_t blanks_to = std::min(size + twin_blanks, block_start + kBlockSize);
  const size_t blanks = blanks_to > blanks_from ? static_cast<size_t>(blanks_to - blanks_from) : 0;
  if (got == 0 && blanks == 0) return 0;
  std::memset(buffer_ + got, 0, blanks);
  std::memset(buffer_ + got + blanks, kDroppedByte, kBlockSize - got - blanks);
  return got > 0 ? got : kBlockSize;
}

bool PrintFileReader::SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds) {
  if (!told_size_) told_size_ = source_->SizeAndLineFeeds(&told_bytes_, &told_line_feeds_);
  *size = told_bytes_;
  *line_feeds = told_line_feeds_;
  return told_size_;
}

bool PrintFileReader::FirstBlockTellsUnixLineEnds(size_t got) {
  LineEndKind ends = LineEndsOf(buffer_, got);
  uint8_t later[kBlockSize];
  for (uint32_t number = 1; ends == LineEndKind::kUndecided && got == kBlockSize; ++number) {
    got = std::min<size_t>(source_->ReadBlock(number, later), kBlockSize);
    ends = LineEndsOf(later, got);
  }
  return ends == LineEndKind::kUnix;
}

void PrintFileReader::SetUnixLineEnds(bool unix_line_ends) {
  unix_line_ends_ = unix_line_ends;
  map_ = unix_line_ends ? kUnixCharMap.data() : kCharMap.data();
  second_line_end_ = unix_line_ends ? kLineFeed : kCarriageReturn;
}

int PrintFileReader::NextChar() {
  for (;;) {
    if (position_ >= kBlockSize && !ReadNextBlock()) return kEndOfFile;
    const int c = map_[buffer_[position_++]];
    if (c != kDropped) return c;
  }
}

void PrintFileReader::MarkStops() {
  static const BlockStopMarker mark_block = FastestBlockStopMarker();
  mark_block(buffer_, stops_);
  stops_[kStopWords] = 1;  // the sentinel just after the block
  stops_marked_ = true;
}

const uint8_t* PrintFileReader::NextControlOrBackslash(const uint8_t* p) {
  if (!stops_marked_) MarkStops();
  const int index = static_cast<int>(p - buffer_);
  int word = index / 64;
  uint64_t bits = stops_[word] & (~uint64_t{0} << (index % 64));
  while (bits == 0) bits = stops_[++word];
  return buffer_ + 64 * word + __builtin_ctzll(bits);
}

bool PrintFileReader::ReadShortPlainLine(int* end) {
  if (position_ >= kBlockSize) return false;
  // An LF is dropped, unless it ends the line (Unix line ends).
  const uint8_t* const start =
      buffer_ + position_ + (buffer_[position_] == kLineFeed && !unix_line_ends_);
  // The sentinel after the block stops the scan.
  const uint8_t* const stop = NextControlOrBackslash(start);
  const int length = static_cast<int>(stop - start);
  if (stop >= buffer_ + kBlockSize || length >= kReportLineLength - 1 ||
      (map_[*stop] != kCarriageReturn && map_[*stop] != kFormFeed))
    return false;
  std::memcpy(report_line_, start, length);
  std::memset(report_line_ + length, kBlank, kReportLineLength - length);
  if (length == 0) report_line_[0] = 0;
  position_ = static_cast<int>(stop - buffer_);  // the line end stays unread
  last_line_end_ = static_cast<uint8_t>(map_[*stop]);
  *end = last_line_end_;
  return true;
}

// Most lines are short and plain: ReadShortPlainLine takes them in one
// piece. Otherwise each run of bytes up to the next stop (below 20h or a
// backslash) is copied into the line in one piece and the stop is taken
// alone; the part of the line left unused is blanked at the end.
int PrintFileReader::ReadLine() {
  int short_line_end;
  if (ReadShortPlainLine(&short_line_end)) return short_line_end;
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
    const int length = static_cast<int>(std::min(NextControlOrBackslash(run), run_limit) - run);
    std::memcpy(report_line_ + column, run, length);
    column += length;
    position_ += length;
    if (column == available) {
      end = report_line_[column - 1];
      last_line_end_ = static_cast<uint8_t>(end);
      break;
    }
    if (position_ == kBlockSize) continue;

    const int c = map_[buffer_[position_]];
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

template <bool with_cr>
int PrintFileReader::ScanFor() {
  for (;;) {
    if (position_ >= kBlockSize && !ReadNextBlock()) return kEndOfFile;
    // The sentinel after the block ends every scan.
    const uint8_t* p = FindStop<with_cr>(buffer_ + position_, second_line_end_);
    const int index = static_cast<int>(p - buffer_);
    if (index < kBlockSize) {
      position_ = index + 1;
      return map_[*p];
    }
    position_ = kBlockSize;  // stopped at the sentinel: go on with the next block
  }
}

bool PrintFileReader::SkipLine() {
  const int c = ScanFor<true>();
  if (c == kEndOfFile) return false;
  if (c == kFormFeed) last_line_end_ = kFormFeed;
  return true;
}

bool PrintFileReader::SkipPage() {
  if (ScanFor<false>() == kEndOfFile) return false;
  last_line_end_ = kFormFeed;
  source_->PageSkipped();
  mark_ = ReadMark{block_in_buffer_, static_cast<uint16_t>(position_)};
  return true;
}

ReadMark MarkBefore(uint64_t offset) {
  if (offset == 0) return ReadMark{};
  return ReadMark{static_cast<uint32_t>((offset - 1) / kBlockSize),
                  static_cast<uint16_t>((offset - 1) % kBlockSize + 1)};
}

ReaderPlace PrintFileReader::Place() const {
  const uint64_t offset = position_ < kBlockSize
                              ? uint64_t{block_in_buffer_} * kBlockSize + position_
                              : uint64_t{next_block_} * kBlockSize + resume_position_;
  return ReaderPlace{offset, mark_, last_line_end_, unix_line_ends_};
}

void PrintFileReader::MoveTo(const ReaderPlace& place) {
  told_size_ = false;
  next_block_ = static_cast<uint32_t>(place.offset / kBlockSize);
  position_ = kBlockSize;
  resume_position_ = static_cast<int>(place.offset % kBlockSize);
  SetUnixLineEnds(place.unix_line_ends);
  mark_ = place.mark;
  last_line_end_ = place.last_line_end;
}

void PrintFileReader::ReturnToMark() {
  told_size_ = false;
  next_block_ = mark_.block;
  resume_position_ = mark_.position;
  ReadNextBlock();
}

bool PrintFileReader::IsActivityLine() const { return HasActivitySeparators(report_line_); }

// One pass over the block's stop bits: a line runs from its start to the
// next stop, and the next line begins after that stop (and after an LF
// there that the mapping drops, the next stop but one). The locals stand
// for the members until the loop ends.
template <bool kUnixLineEnds, bool kPageLines>
PrintFileReader::Skimmed PrintFileReader::SkimLinesOf(
    uint64_t end, const uint8_t* (&activity_lines)[kMostSkimmedLines]) {
  Skimmed skimmed;
  if (position_ >= kBlockSize) return skimmed;
  if (!stops_marked_) MarkStops();
  const uint64_t block_offset = uint64_t{block_in_buffer_} * kBlockSize;
  // The reader is at `end` or past it once its position reaches this; the
  // skimming ends there or at the end of the block.
  const int end_position = end >= block_offset + kBlockSize
                               ? kBlockSize + 1
                               : static_cast<int>(end - std::min(end, block_offset));
  const int last_position = std::min(end_position, kBlockSize);
  // An LF where a line begins is dropped, unless it ends the line (no byte
  // is 100h).
  constexpr int dropped_first = kUnixLineEnds ? 0x100 : kLineFeed;
  // The byte besides CR that ends a line.
  constexpr int second_line_end = kUnixLineEnds ? kLineFeed : kCarriageReturn;
  static_assert(kActivitySeparatorBytes <= kSlack);
  // The block in a local: the stores into `activity_lines` might otherwise
  // be taken to change the member.
  const uint8_t* const block = buffer_;
  int position = position_;
  int found = 0;
  int last_start = -1;
  int start = position + (block[position] == dropped_first);
  // The stops at or after `start`: those of word `word` in `bits`.
  int word = start / 64;
  uint64_t bits = stops_[word] & (~uint64_t{0} << (start % 64));
  for (;;) {
    while (bits == 0) bits = stops_[++word];  // the sentinel's bit ends the search
    const int stop = 64 * word + __builtin_ctzll(bits);
    const int length = stop - start;
    if (stop >= kBlockSize || length >= kReportLineLength - 1) break;
    const int byte = block[stop];
    const bool carriage_return = (byte == kCarriageReturn) | (byte == second_line_end);
    if (!carriage_return && (kPageLines || map_[byte] != kFormFeed)) break;
    // Column 26 of a shorter line is a blank. The columns looked at lie in
    // the buffer and its slack, also past a short line.
    const bool activity =
        carriage_return & (length > kActivitySeparatorsEnd) & HasActivitySeparators(block + start);
    if (activity && length < kActivityTextsEnd) break;
    activity_lines[found] = block + start;
    found += activity;
    ++skimmed.lines;
    last_start = start;
    position = stop + 1;  // SkipLine takes the line end
    if (position >= last_position) break;
    bits &= bits - 1;
    start = position;
    if (block[position] == dropped_first) {
      // The dropped LF is the next stop.
      ++start;
      while (bits == 0) bits = stops_[++word];
      bits &= bits - 1;
    }
  }
  skimmed.activity_lines = found;
  if (last_start < 0) return skimmed;
  skimmed.at_end = position >= end_position;
  // The last line taken ends just before the position.
  const int last_length = position - 1 - last_start;
  const int last_byte = block[position - 1];
  last_line_end_ =
      last_byte == kCarriageReturn || last_byte == second_line_end ? kCarriageReturn : kFormFeed;
  position_ = position;
  std::memcpy(report_line_, block + last_start, last_length);
  std::memset(report_line_ + last_length, kBlank, kReportLineLength - last_length);
  if (last_length == 0) report_line_[0] = 0;
  return skimmed;
}

PrintFileReader::Skimmed PrintFileReader::SkimLines(
    uint64_t end, const uint8_t* (&activity_lines)[kMostSkimmedLines], bool page_lines) {
  // The line ends and what a page line does are constants of each loop.
  if (unix_line_ends_) {
    return page_lines ? SkimLinesOf<true, true>(end, activity_lines)
                      : SkimLinesOf<true, false>(end, activity_lines);
  }
  return page_lines ? SkimLinesOf<false, true>(end, activity_lines)
                    : SkimLinesOf<false, false>(end, activity_lines);
}

}  // namespace planx
