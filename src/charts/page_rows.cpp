#include "charts/page_rows.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "report/activity_line.h"

namespace planx {

namespace {

// The state bit of an activity line by its start (bit 1) and finish (bit 0)
// markers, as BarStateOf reads them.
constexpr uint8_t kMarkerStates[4] = {column_state::kPlanned, column_state::kSpecial,
                                      column_state::kInProcess, column_state::kFinished};

// 64 bytes 00h, then 64 bytes FFh: the bytes from kRamp + 64 - n + c on
// are FFh for the columns from c on that are not below n.
constexpr struct Ramp {
  uint8_t bytes[128];
  constexpr Ramp() : bytes() {
    for (int i = 64; i < 128; ++i) bytes[i] = 0xFF;
  }
} kRamp;

// Sixteen columns' bytes at a time: plain vector moves where the machine has
// them (GCC and Clang lower the type to whatever it offers).
using Columns16 = uint8_t __attribute__((vector_size(16)));

// FFh in each of the sixteen columns from `at` on that is not below `n`.
Columns16 NotBelow(int n, int at) {
  Columns16 bytes;
  std::memcpy(&bytes, kRamp.bytes + 64 - std::min(n, 64) + at, sizeof bytes);
  return bytes;
}

// ORs `bits` into the columns of `span`'s bar and SPECIAL into its over-due
// columns: without a branch on how long they are, in three runs of sixteen
// columns (each stored where the next line's marks load it) and the last
// column.
void MarkSpan(const CoveredSpan& span, uint8_t bits, uint8_t* states) {
  static_assert(kSummaryBarWidth == 3 * sizeof(Columns16) + 1);
  for (int at = 0; at < kSummaryBarWidth - 1; at += sizeof(Columns16)) {
    const Columns16 bar_end = NotBelow(span.bar_end, at);
    Columns16 marked;
    std::memcpy(&marked, states + at, sizeof marked);
    marked |= (NotBelow(span.first, at) & ~bar_end & bits) |
              (bar_end & ~NotBelow(span.overdue_end, at) & column_state::kSpecial);
    std::memcpy(states + at, &marked, sizeof marked);
  }
  constexpr int kLast = kSummaryBarWidth - 1;
  if (span.first <= kLast && kLast < span.bar_end) states[kLast] |= bits;
  if (span.bar_end <= kLast && kLast < span.overdue_end) states[kLast] |= column_state::kSpecial;
}

bool SameClockTime(const ClockTime& a, const ClockTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

constexpr PlotIndex ShownState(uint8_t states) {
  if (states & column_state::kSpecial) return kSpecial;
  if (states & column_state::kInProcess) return kInProcess;
  if (states & column_state::kPlanned) return kPlanned;
  return kFinished;
}

// The state shown for each set of states (the high four bits of a column).
constexpr struct ShownStates {
  PlotIndex of[16];
  constexpr ShownStates() : of() {
    for (int set = 0; set < 16; ++set) of[set] = ShownState(static_cast<uint8_t>(set << 4));
  }
} kShownStates;

// Whether the short line that ends just before `start`, a place where a
// piece can begin, comes after a CR (or the LF of a file with Unix line
// ends), so that no reading takes it as the heading of a page. A page row
// whose heading ends with its form feed reads on into the next page: its
// lines begin with a SkipLine, which takes that form feed.
bool EndsALaterLine(SharedPrintFile& file, uint64_t start, bool unix_line_ends) {
  if (start < 2) return false;
  uint8_t bytes[kShortLine + 1];
  const uint64_t first = start - 1 >= sizeof bytes ? start - 1 - sizeof bytes : 0;
  size_t got = 0;
  if (!file.ReadAt(first, bytes, static_cast<size_t>(start - 1 - first), &got) ||
      got != start - 1 - first)
    return false;
  for (size_t i = got; i > 0; --i) {
    const uint8_t b = bytes[i - 1];
    if (b == 0x0D || (unix_line_ends && b == 0x0A)) return true;
    if (b == 0x0C || b == '\\' || b == 0x02) return false;
  }
  return false;
}

// The starts of the pieces of the rest of a file from `from` on: `from`,
// then pieces of at least `smallest` bytes, twice as many each time up to
// `largest`: the first rows are soon there, and later the threads that read
// ahead of the printing wait and are woken less often.
std::vector<uint64_t> AheadStarts(SharedPrintFile& file, uint64_t size, uint64_t from,
                                  bool unix_line_ends, uint64_t smallest, uint64_t largest) {
  std::vector<uint64_t> starts{from};
  uint64_t step = std::max<uint64_t>(smallest, 1);
  for (uint64_t at = from + 1; at < size;) {
    const uint64_t start = PieceStartAt(file, size, at, unix_line_ends);
    if (start == 0) {
      // No place where a piece can begin in the 64 KB looked at: on after
      // them.
      at += 64 * 1024;
      continue;
    }
    if (start >= size) break;
    if (!EndsALaterLine(file, start, unix_line_ends)) {
      at = start;
      continue;
    }
    starts.push_back(start);
    at = start + step;
    step = std::min(step * 2, std::max<uint64_t>(largest, 1));
  }
  return starts;
}

}  // namespace

bool SameMarks(const MarkRule& a, const MarkRule& b) {
  return a.help_colour == b.help_colour && a.flag_overdue == b.flag_overdue &&
         (!a.flag_overdue || SameClockTime(a.now, b.now)) && a.grid_colour == b.grid_colour &&
         std::memcmp(&a.plot, &b.plot, sizeof a.plot) == 0;
}

void ColumnCells(const MarkRule& marks, const uint8_t* states, Cell* cells) {
  // Cells as little-endian 16-bit numbers: the character in the low byte,
  // the colour in the high one.
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 &&
                std::endian::native == std::endian::little);
  const auto cell = [](uint8_t ch, uint8_t colour) {
    return static_cast<uint16_t>(ch | colour << 8);
  };
  // The cell shown for each set of states (the high four bits), in the
  // state's own colour; a column of none shows the dot grid.
  uint16_t shown[16] = {};
  for (int set = 1; set < 16; ++set) {
    const PlotIndex state = kShownStates.of[set];
    shown[set] = cell(marks.plot.character[state], marks.plot.colour[state]);
  }
  const uint16_t grid[2] = {cell(' ', marks.grid_colour), cell('.', marks.grid_colour)};
  // Without a branch on what a column holds: masks of all ones or none.
  const auto column_cell = [&](int c) {
    const unsigned set = states[c] >> 4;
    const unsigned colour = states[c] & column_state::kColours;
    const unsigned marked = 0u - (set != 0 ? 1u : 0u);
    const unsigned coloured = 0u - (colour != 0 ? 1u : 0u);
    const unsigned mark = (shown[set] & ~(coloured & 0xFF00u)) | colour << 8;
    return static_cast<uint16_t>((mark & marked) | (grid[c % 4 == 0] & ~marked));
  };
  // Eight columns that no activity covers at a time (most of a row): the
  // dot grid of eight columns is the same from any multiple of eight.
  constexpr int kEight = 8;
  uint16_t grid_eight[kEight];
  for (int c = 0; c < kEight; ++c) grid_eight[c] = grid[c % 4 == 0];
  uint16_t row[kSummaryBarWidth];
  int c = 0;
  for (; c + kEight <= kSummaryBarWidth; c += kEight) {
    uint64_t eight;
    std::memcpy(&eight, states + c, sizeof eight);
    if (eight == 0) {
      std::memcpy(row + c, grid_eight, sizeof grid_eight);
    } else {
      for (int i = c; i < c + kEight; ++i) row[i] = column_cell(i);
    }
  }
  for (; c < kSummaryBarWidth; ++c) row[c] = column_cell(c);
  std::memcpy(cells, row, sizeof row);
}

void MarkActivity(const MarkRule& marks, const ColumnTimes& columns, const uint8_t* line,
                  uint8_t* states) {
  namespace layout = activity_line;
  const int markers = (line[layout::kStartMarker] == layout::kMarker ? 2 : 0) |
                      (line[layout::kFinishMarker] == layout::kMarker ? 1 : 0);
  const uint8_t state = kMarkerStates[markers];
  // The colour column, else the HELP colour of a reference flag
  // (BarColourOverride); a colour of 0 sets no bit.
  const uint8_t colour_column = line[layout::kColour];
  const uint8_t flag_colour =
      line[layout::kReferenceFlag] == layout::kMarker ? marks.help_colour : 0;
  const uint8_t colour =
      (colour_column != ' ' ? colour_column : flag_colour) & column_state::kColours;
  uint64_t now = 0;
  const uint64_t* overdue_until = nullptr;
  if (marks.flag_overdue && state == column_state::kInProcess) {
    now = NowOrderKey(marks.now);
    overdue_until = &now;
  }
  const CoveredSpan span = CoveredKeyColumns(columns, TextOrderKey(line + layout::kStart),
                                             TextOrderKey(line + layout::kFinish), overdue_until);
  // Most activities of a summary mark one column.
  const int length = span.overdue_end - span.first;
  if (length == 1) {
    states[span.first] |= span.bar_end > span.first ? state | colour : column_state::kSpecial;
  } else if (length > 1) {
    MarkSpan(span, state | colour, states);
  }
}

void ReadPageStates(PrintFileReader& reader, const MarkRule& marks, const ColumnTimes& columns,
                    uint8_t* states) {
  // Each line: SkipLine takes the line end before it, ReadLine reads it; the
  // page ends with a form feed or the file. Plain lines that end with a CR
  // are skimmed in the reader's block.
  if (!reader.SkipLine()) return;
  const uint8_t* activity_lines[PrintFileReader::kMostSkimmedLines];
  for (;;) {
    const PrintFileReader::Skimmed skimmed = reader.SkimLines(kToTheEnd, activity_lines, true);
    for (int i = 0; i < skimmed.activity_lines; ++i)
      MarkActivity(marks, columns, activity_lines[i], states);
    const int end = reader.ReadLine();
    if (end == 0 || end == PrintFileReader::kFormFeed) return;
    if (reader.IsActivityLine()) MarkActivity(marks, columns, reader.ReportLine(), states);
    if (!reader.SkipLine()) return;
  }
}

void DrawnRows::Use(bool in_use, const FileVersion& version, const ColumnRule& rule,
                    const MarkRule& marks) {
  if (in_use_ && in_use && version == version_ && SameRule(rule, rule_) && SameMarks(marks, marks_))
    return;
  in_use_ = in_use;
  version_ = version;
  rule_ = rule;
  marks_ = marks;
  std::fill(std::begin(numbers_), std::end(numbers_), -1);
}

void DrawnRows::Keep(int row, const PageRow& cells, const ColumnRule& rule, const MarkRule& marks) {
  // The first row is read after a rewind, which leaves the end of the line
  // read before it as it was: its heading's tabs depend on that.
  if (!in_use_ || row <= 0 || !SameRule(rule, rule_) || !SameMarks(marks, marks_)) return;
  numbers_[row % kRows] = row;
  rows_[row % kRows] = cells;
}

const PageRow* DrawnRows::Find(int row) const {
  if (!in_use_ || row < 0 || numbers_[row % kRows] != row) return nullptr;
  return &rows_[row % kRows];
}

// The rows are gathered in a local vector (with the memory the piece came
// with) and stored once: the pieces stand side by side, and a thread that
// wrote its piece's vector at every row would take its neighbours' from
// the threads reading them.
void ReadPiecePages(PrintFileSource* source, const MarkRule& marks, const ColumnTimes& columns,
                    PiecePages* piece) {
  PrintFileReader reader(source);
  reader.MoveTo(piece->start);
  std::vector<PageRow> rows = std::move(piece->rows);
  bool ends_file = true;
  for (bool skip = piece->first;; skip = true) {
    if (skip) {
      if (!reader.SkipPage()) break;
      const uint64_t at = reader.Place().offset;
      if (at >= piece->end) {
        piece->mismatched = at != piece->end;
        ends_file = false;
        break;
      }
    }
    if (reader.ReadLine() == 0) break;
    PageRow& row = rows.emplace_back();
    std::memcpy(row.heading, reader.ReportLine(), kPageNameLength);
    uint8_t states[kSummaryBarWidth] = {};
    ReadPageStates(reader, marks, columns, states);
    ColumnCells(marks, states, row.bars);
    row.end = reader.Place();
  }
  piece->rows = std::move(rows);
  piece->ends_file = ends_file;
}

std::vector<PiecePages> AheadPieces(SharedPrintFile& file, uint64_t size, const ReaderPlace& place,
                                    uint64_t largest) {
  const std::vector<uint64_t> starts =
      AheadStarts(file, size, place.offset, place.unix_line_ends, largest / 32, largest);
  std::vector<PiecePages> pieces(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    PiecePages& pages = pieces[i];
    pages.first = i == 0;
    pages.start = i == 0 ? place
                         : ReaderPlace{starts[i], MarkBefore(starts[i]), PrintFileReader::kFormFeed,
                                       place.unix_line_ends};
    pages.end = i + 1 < starts.size() ? starts[i + 1] : kToTheEnd;
  }
  return pieces;
}

bool PageRowsAhead::Next(SharedPrintFile& file, const std::function<uint64_t()>& size_of,
                         const ReaderPlace& place, const ColumnTimes& columns,
                         const MarkRule& marks, PageRow* row) {
  if (refused_) return false;
  if (!running_ || !(place == expected_) || !SameRule(columns.rule, columns_.rule) ||
      !SameMarks(marks, marks_)) {
    Stop();
    if (!Start(file, size_of(), place, columns, marks)) {
      refused_ = true;
      return false;
    }
  }
  for (;;) {
    // A piece that is done is no longer touched by the threads.
    Piece& piece = pieces_[piece_index_];
    if (!piece_ready_) {
      std::unique_lock lock(mutex_);
      piece_done_.wait(lock, [&piece] { return piece.done; });
      piece_ready_ = true;
    }
    if (piece.failed || piece.pages.mismatched) break;
    if (row_index_ < piece.pages.rows.size()) {
      *row = piece.pages.rows[row_index_++];
      expected_ = row->end;
      ++rows_given_;
      return true;
    }
    if (piece.pages.ends_file || piece_index_ + 1 >= pieces_.size()) break;
    std::lock_guard lock(mutex_);
    // The piece that may be read now takes over the rows' memory, so that
    // the threads allocate nothing once the first pieces are read.
    const size_t next_allowed = piece_index_ + 1 + window_;
    if (next_allowed < pieces_.size()) {
      pieces_[next_allowed].pages.rows = std::move(piece.pages.rows);
      pieces_[next_allowed].pages.rows.clear();
    }
    ++piece_index_;
    row_index_ = 0;
    piece_ready_ = false;
    // One more piece may be read.
    room_.notify_one();
  }
  Stop();
  refused_ = true;
  return false;
}

bool PageRowsAhead::Start(SharedPrintFile& file, uint64_t size, const ReaderPlace& place,
                          const ColumnTimes& columns, const MarkRule& marks) {
  const unsigned processors = ProcessorCount();
  if (processors < 2 || place.offset >= size || size - place.offset < minimum_bytes_) return false;
  std::vector<PiecePages> pages = AheadPieces(file, size, place, piece_bytes_);
  pieces_ = std::vector<Piece>(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) pieces_[i].pages = std::move(pages[i]);
  columns_ = columns;
  marks_ = marks;
  expected_ = place;
  piece_index_ = 0;
  row_index_ = 0;
  piece_ready_ = false;
  next_to_take_ = 0;
  stopping_ = false;
  // The reader's own thread draws and prints the rows meanwhile.
  const size_t wanted = std::min<size_t>({processors - 1, kMostThreads, pieces_.size()});
  window_ = 2 * wanted;
  for (thread_count_ = 0; thread_count_ < wanted; ++thread_count_) {
    const size_t i = thread_count_;
    sources_[i] = std::make_unique<PieceSource>(&file);
    helpers_[i] = Helper{this, sources_[i].get()};
    if (!sources_[i]->usable() || !threads_[i].Start(&helpers_[i])) break;
  }
  if (thread_count_ == 0) {
    Stop();
    return false;
  }
  running_ = true;
  return true;
}

PageRowsAhead::Piece* PageRowsAhead::TakePiece() {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] {
    return stopping_ || next_to_take_ >= pieces_.size() || next_to_take_ <= piece_index_ + window_;
  });
  if (stopping_ || next_to_take_ >= pieces_.size()) return nullptr;
  return &pieces_[next_to_take_++];
}

// Each thread marks with copies of its own: the reader's thread writes the
// members beside them for every row it takes, which would take their cache
// line from every thread at every row.
void PageRowsAhead::Work(PieceSource* source) {
  const MarkRule marks = marks_;
  const ColumnTimes columns = columns_;
  while (Piece* piece = TakePiece()) {
    ReadPiecePages(source, marks, columns, &piece->pages);
    std::lock_guard lock(mutex_);
    // A read error ends the reading of this thread's source for good.
    piece->failed = source->failed();
    piece->done = true;
    piece_done_.notify_one();
  }
}

void PageRowsAhead::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (WorkerThread& thread : threads_) thread.Join();
  thread_count_ = 0;
  for (auto& source : sources_) source.reset();
  pieces_.clear();
  running_ = false;
  refused_ = false;
  stopping_ = false;
}

}  // namespace planx
