// Reading one print file with several readers at once, each on its own
// thread and its own piece of the file, for the scans that read the whole
// file line by line or page by page (the span scans of the charts).
//
// A piece begins just after a form feed byte (form feed, backslash or 02h)
// that ends a short line: fewer than kShortLine bytes since the CR or form
// feed before it (or the LF, in a file with Unix line ends). Even with every byte a TAB such a line
// cannot fill the 159 or 160 columns of the report line, so every ReadLine that reads it stops at
// that form feed and returns it, and every scan takes it as the end of a page: the next byte begins
// a page with LastLineEnd a form feed, however the reading arrived there. A reader put there reads
// on exactly as the one that came from the start of the file. Lines never cross such a place, since
// a form feed ends every line.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "report/print_file_reader.h"
#include "report/worker_thread.h"

namespace planx {

// A print file that several threads may read at the same time.
class SharedPrintFile {
 public:
  virtual ~SharedPrintFile() = default;
  // Reads up to `count` bytes at `offset` into `buffer`; `*got` receives the
  // number read (0 at the end of the file). False on a read error.
  [[nodiscard]] virtual bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count,
                                    size_t* got) = 0;
};

// Lines of fewer bytes than this cannot fill a report line (8 columns a byte).
constexpr int kShortLine = 20;

// The end of a piece that runs to the end of the file.
constexpr uint64_t kToTheEnd = std::numeric_limits<uint64_t>::max();

// How many pieces a scan of `size` bytes goes in: one per MB, at most 64.
// There are more pieces than threads, so that a thread that starts late or
// runs slowly takes fewer of them.
int PieceCount(uint64_t size);

// The number of processors that this process may run on (its affinity, as
// taskset or a container's processor set limit it), else the number the
// system has; 0 when it cannot tell.
unsigned ProcessorsOfThisProcess();

// ProcessorsOfThisProcess as it was the first time it was asked.
unsigned ProcessorCount();

// How many threads read the pieces of a scan, the calling thread among them:
// one per processor, at most kMostPieceThreads.
int PieceThreadCount();

// The starts of the pieces of the part of a file of `size` bytes from
// `from` on: `from`; the first place after it where a piece can begin (see
// above), normally the end of its page, so that the first piece, the only
// one that depends on how the reader stands at the start, is short; then
// for each multiple of (size - from) / pieces (pieces from 1 up) past `from`
// the first such place at or after it. Each is looked for in the 64 KB that
// follow; the starts are in order and without repeats. Only `from` when the
// file cannot be read or has no such place.
std::vector<uint64_t> PieceStarts(SharedPrintFile& file, uint64_t size, int pieces,
                                  uint64_t from = 0);

// The first place at or after `at` where a piece can begin, looked for in
// the 64 KB that follow; 0 when there is none there or the file cannot be
// read.
uint64_t PieceStartAt(SharedPrintFile& file, uint64_t size, uint64_t at, bool unix_line_ends);

// The offset just after the last byte of the first `size` that ends a page
// (form feed, backslash or 02h), read from the end backwards: where the last
// page begins; 0 when no byte ends a page. False when the file cannot be
// read that far.
[[nodiscard]] bool LastPageStart(SharedPrintFile& file, uint64_t size, uint64_t* start);

// The size of the file and the number of LFs in it, read through to its
// end 64 KB at a time. False when the file cannot be read.
bool CountLineFeeds(SharedPrintFile& file, uint64_t* size, uint64_t* line_feeds);

// Whether the file has Unix line ends (LineEndsOf its first block that
// holds a line end); false when it cannot be read.
bool UnixLineEndsOf(SharedPrintFile& file);

// Blocks for a reader on another thread: from a SharedPrintFile, 64 KB at a
// time. A read error ends the file for that reader and is remembered. Each
// source has cache lines of its own: the sources of a scan are made one
// after the other, and their threads write them at every block.
class alignas(64) PieceSource : public PrintFileSource {
 public:
  // The window is made here, on the thread that makes the source, so that
  // the threads of a scan allocate nothing: a thread's first allocation
  // would map a memory arena of its own.
  // Without the memory for its window (a small limit on the address space)
  // the source is not usable: every read fails.
  explicit PieceSource(SharedPrintFile* file)
      : file_(file), window_(new (std::nothrow) uint8_t[kWindowBlocks * kBlockSize + kBlockSlack]) {
    failed_ = window_ == nullptr;
  }
  size_t ReadBlock(uint32_t number, uint8_t* buffer) override;
  // Lends the block in the window: the bytes after it that the reader
  // overwrites are kept, and put back at the next call.
  size_t LendBlock(uint32_t number, uint8_t** block) override;
  void PageSkipped() override {}
  // Counted once, when a reader first asks.
  bool SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds) override;
  bool usable() const { return window_ != nullptr; }
  bool failed() const { return failed_; }

 private:
  static constexpr uint32_t kWindowBlocks = 16;
  // Puts back the bytes after the block lent last, if a block is lent.
  void TakeBackLoan();
  // Reads the window that holds block `number` unless it holds it already;
  // false on a read error.
  bool HoldBlock(uint32_t number);
  SharedPrintFile* const file_;
  const std::unique_ptr<uint8_t[]> window_;
  uint32_t window_first_ = 0;
  size_t window_bytes_ = 0;
  bool window_valid_ = false;
  bool failed_ = false;
  // The bytes after the block lent last, and where they stand in the window.
  bool lent_ = false;
  size_t lent_end_ = 0;
  uint8_t after_loan_[kBlockSlack];
  bool counted_ = false;
  uint64_t size_ = 0;
  uint64_t line_feeds_ = 0;
};

// Whether the pieces between the first and the last run on threads of their
// own, or one after the other on the calling thread (the same readings,
// for fuzzing without the cost of threads).
enum class PieceThreads { kMany, kNone };

// The most threads that read the pieces of a scan (PieceThreadCount).
constexpr int kMostPieceThreads = 8;

// Runs `scan(reader, end, index)` on every piece: piece `index` begins at
// starts[index] and ends at the next start (the last at kToTheEnd); the scan
// reads from where the reader stands up to `end`, the start of the next
// piece, which it meets exactly. The first and the last piece run on
// `reader` itself, on this thread, one after the other, so that the reader
// ends as a scan of the whole file would leave it. The pieces between are
// shared out among the threads (PieceThreadCount, this one too once it has
// done the first and the last): each takes the next piece that no thread
// has taken yet, on a reader of its own over `file`. A thread that cannot
// be had, or the memory for its reader, leaves its share to the others and
// to this thread; the pieces are the same. The first piece begins
// as `reader` stands (rewound); the others with LastLineEnd a form feed,
// the line ends of the file (UnixLineEndsOf) and, when `marks_pages` (the
// scan takes pages with SkipPage), the mark that SkipPage takes there, else
// the mark that `reader` has.
//
// Returns the number of pieces scanned. When a read of another reader
// failed, the pieces count for nothing: `reader` goes back to where it stood
// and the whole file is scanned again as piece 0 on this thread (where the
// reader's own source handles the read errors); 1 is returned.
template <typename Scan>
size_t ScanPieces(PrintFileReader& reader, SharedPrintFile& file,
                  const std::vector<uint64_t>& starts, bool marks_pages, Scan&& scan,
                  PieceThreads threads = PieceThreads::kMany) {
  const ReaderPlace start = reader.Place();
  if (starts.size() <= 1) {
    scan(reader, kToTheEnd, size_t{0});
    return 1;
  }
  const bool unix_line_ends = UnixLineEndsOf(file);
  auto place_of = [&](size_t index) {
    const uint64_t at = starts[index];
    return ReaderPlace{at, marks_pages ? MarkBefore(at) : start.mark, PrintFileReader::kFormFeed,
                       unix_line_ends};
  };
  const size_t last = starts.size() - 1;
  std::atomic<size_t> next_piece{1};
  auto take_pieces = [&](PieceSource* source) {
    for (size_t index; (index = next_piece.fetch_add(1)) < last;) {
      PrintFileReader piece_reader(source);
      piece_reader.MoveTo(place_of(index));
      scan(piece_reader, starts[index + 1], index);
    }
  };
  // One source for each thread that takes pieces, this one's first, made
  // here so that the threads allocate nothing; none when there is no piece
  // between the first and the last. A source without its memory fails its
  // reads, and the whole file is read again below.
  const size_t helpers =
      threads == PieceThreads::kMany ? std::min<size_t>(PieceThreadCount() - 1, last - 1) : 0;
  std::unique_ptr<PieceSource> sources[kMostPieceThreads];
  const size_t source_count = last > 1 ? helpers + 1 : 0;
  for (size_t i = 0; i < source_count; ++i) sources[i] = std::make_unique<PieceSource>(&file);
  struct Helper {
    decltype(take_pieces)* take;
    PieceSource* source;
    void operator()() { (*take)(source); }
  };
  Helper work[kMostPieceThreads];
  WorkerThread running[kMostPieceThreads];
  size_t used = source_count > 0 ? 1 : 0;  // sources[0] up to here take pieces
  for (; used < source_count && sources[used]->usable(); ++used) {
    work[used] = Helper{&take_pieces, sources[used].get()};
    if (!running[used].Start(&work[used])) break;
  }
  scan(reader, starts[1], size_t{0});
  reader.MoveTo(place_of(last));
  scan(reader, kToTheEnd, last);
  if (source_count > 0) take_pieces(sources[0].get());
  for (WorkerThread& thread : running) thread.Join();
  bool failed = false;
  for (size_t i = 0; i < used; ++i) failed |= sources[i]->failed();
  if (!failed) return starts.size();
  reader.MoveTo(start);
  scan(reader, kToTheEnd, size_t{0});
  return 1;
}

}  // namespace planx
