// The summary chart's page rows as the print file gives them: the heading
// of each page and the states of the bar columns that its activity lines
// cover; and the same rows read ahead on several threads, for a print that
// runs through the whole chart one row after the other.
//
// A page row is read by the summary's Down: SkipPage, the heading with
// ReadLine, then ReadPageStates. Ahead, the rest of the file is cut into
// pieces where pieces can begin (report/piece_scan.h): there a page begins
// and a reader put there reads on exactly as the one that came from the
// start, so each piece's rows can be read on a thread of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "charts/chart_frame.h"
#include "host/cell.h"
#include "host/host.h"
#include "report/piece_scan.h"
#include "report/print_file_reader.h"
#include "report/report_pages.h"
#include "report/schedule_time.h"
#include "report/worker_thread.h"
#include "settings/configuration.h"

namespace planx {

constexpr int kSummaryBarWidth = 49;  // screen columns 31 to 79

// The states of a bar column: the states that occur in it (high four bits)
// and the OR of the colour overrides of the activities covering it (low four
// bits).
namespace column_state {
constexpr uint8_t kPlanned = 0x10;
constexpr uint8_t kInProcess = 0x20;
constexpr uint8_t kFinished = 0x40;
constexpr uint8_t kSpecial = 0x80;
constexpr uint8_t kStates = 0xF0;
constexpr uint8_t kColours = 0x0F;
}  // namespace column_state

// What the marks of an activity line depend on besides the line and the
// column times, and how the marked columns are shown.
struct MarkRule {
  uint8_t help_colour = 0;  // a line's colour override is taken against it
  bool flag_overdue = false;
  ClockTime now{};  // the end of an over-due bar, when flag_overdue
  PlotCharacters plot;
  uint8_t grid_colour = 0;  // the dot grid under the bars
};

// Whether two rules mark and show every line alike.
bool SameMarks(const MarkRule& a, const MarkRule& b);

// The bar columns of a row: the dot grid, and over it the state shown in
// each column that the row's activity lines cover: SPECIAL (or over-due),
// then IN-PROCESS, then PLANNED, then FINISHED, in the OR of the colour
// overrides or else the state's own colour.
void ColumnCells(const MarkRule& marks, const uint8_t* states, Cell* cells);

// Marks in `states` the columns that the activity line `line` covers.
void MarkActivity(const MarkRule& marks, const ColumnTimes& columns, const uint8_t* line,
                  uint8_t* states);

// Reads the lines of the page whose heading the reader has just read, up to
// the form feed that ends the page (which stays unread) or the end of the
// file, and marks in `states` (kSummaryBarWidth columns) the columns that
// its activity lines cover.
void ReadPageStates(PrintFileReader& reader, const MarkRule& marks, const ColumnTimes& columns,
                    uint8_t* states);

struct PageRow {
  uint8_t heading[kPageNameLength];  // the first columns of the heading line
  Cell bars[kSummaryBarWidth];       // ColumnCells
  ReaderPlace end;                   // where the reading of the page left the reader
};

// The summary's page rows drawn lately, by their row number (counted from
// 0), for one settled version of the print file, one rule of the columns
// and one set of marks: a redraw under the same ones (a scroll back, Home)
// shows them without reading their pages again.
class DrawnRows {
 public:
  // From now on for these; forgets the rows kept for any other, and keeps
  // none while `in_use` is false.
  void Use(bool in_use, const FileVersion& version, const ColumnRule& rule, const MarkRule& marks);
  // Keeps `cells` as row `row` when they were made under the rule and marks
  // in use.
  void Keep(int row, const PageRow& cells, const ColumnRule& rule, const MarkRule& marks);
  // The row `row` when it is kept, else null.
  const PageRow* Find(int row) const;

 private:
  static constexpr int kRows = 64;  // row r in slot r % kRows
  bool in_use_ = false;
  FileVersion version_;
  ColumnRule rule_{};
  MarkRule marks_;
  int numbers_[kRows] = {};
  PageRow rows_[kRows];
};

// The page rows of one piece, [start, end) of the file (`end` kToTheEnd for
// the rest of it), as the summary's Down reads them one after the other.
// The first piece begins as a reader stands (`first`: its next row begins
// with SkipPage), the others where a piece can begin (a page whose heading
// is the next line). `ends_file`: the last row of the file is among them
// (or there is none); `mismatched`: the reading did not meet `end` where a
// page begins, and the rows count for nothing.
struct PiecePages {
  ReaderPlace start;
  bool first = false;
  uint64_t end = kToTheEnd;
  std::vector<PageRow> rows;
  bool ends_file = false;
  bool mismatched = false;
};

// Reads the rows of `piece` from `source`.
void ReadPiecePages(PrintFileSource* source, const MarkRule& marks, const ColumnTimes& columns,
                    PiecePages* piece);

// The pieces, not read yet, that a reading ahead cuts the rest of a file of
// `size` bytes into, from a reader that stands at `place`: the rest of its
// page, then pieces from about 1/32 of `largest` bytes growing to about
// `largest`.
std::vector<PiecePages> AheadPieces(SharedPrintFile& file, uint64_t size, const ReaderPlace& place,
                                    uint64_t largest);

class PageRowsAhead {
 public:
  // The rest of a file is read ahead in pieces of up to about kPieceBytes,
  // and only when at least kMinimumBytes are left to read.
  static constexpr uint64_t kPieceBytes = 2 << 20;
  static constexpr uint64_t kMinimumBytes = 8 << 20;
  static constexpr size_t kMostThreads = 8;

  PageRowsAhead() = default;
  ~PageRowsAhead() { Stop(); }
  PageRowsAhead(const PageRowsAhead&) = delete;
  PageRowsAhead& operator=(const PageRowsAhead&) = delete;

  // The next page row of a reader that stands at `place` on `file` (whose
  // size `size_of` tells when a reading starts), under `columns` and
  // `marks`: into `row` what SkipPage, the heading and ReadPageStates would
  // give it, with the place where they would leave it. Waits for the
  // threads when the row is not read yet.
  // The rows come one after the other as long as each call asks at the end
  // of the row before under the same columns and marks; any other call
  // starts the reading again from `place`. False when the row is to be read
  // by the reader itself: the last row of the file, a read error or a
  // mismatch on another thread, too little left to read, a processor alone;
  // after a false, false until Stop.
  bool Next(SharedPrintFile& file, const std::function<uint64_t()>& size_of,
            const ReaderPlace& place, const ColumnTimes& columns, const MarkRule& marks,
            PageRow* row);

  // Ends the reading (joins the threads) and forgets what it read.
  void Stop();

  // How many rows Next has given since the start of the run.
  size_t RowsGiven() const { return rows_given_; }

  // Other sizes than kPieceBytes and kMinimumBytes, for the readings that
  // start from now on (tests read small files in many pieces).
  void SetPieces(uint64_t piece_bytes, uint64_t minimum_bytes) {
    piece_bytes_ = piece_bytes;
    minimum_bytes_ = minimum_bytes;
  }

 private:
  struct Piece {
    PiecePages pages;
    bool taken = false;  // a thread reads it or has read it
    bool done = false;
    bool failed = false;  // a read error on its thread
  };

  bool Start(SharedPrintFile& file, uint64_t size, const ReaderPlace& place,
             const ColumnTimes& columns, const MarkRule& marks);
  void Work(PieceSource* source);
  // The piece that a thread is to read next, or null when the reading ends.
  Piece* TakePiece();

  uint64_t piece_bytes_ = kPieceBytes;
  uint64_t minimum_bytes_ = kMinimumBytes;

  bool running_ = false;
  bool refused_ = false;  // a null was answered: no reading ahead until Stop
  ColumnTimes columns_;
  MarkRule marks_;
  ReaderPlace expected_;    // where the reader stands when it asks for the next row
  size_t piece_index_ = 0;  // the piece the next row comes from
  size_t row_index_ = 0;
  bool piece_ready_ = false;  // the piece of piece_index_ is done
  size_t rows_given_ = 0;

  std::mutex mutex_;
  std::condition_variable piece_done_;  // the reader's thread waits for a piece
  std::condition_variable room_;        // the threads wait for a piece to read
  std::vector<Piece> pieces_;
  size_t next_to_take_ = 0;
  size_t window_ = 0;  // how many pieces past the one being used may be read
  bool stopping_ = false;
  // Each thread reads through a source of its own, made on this thread.
  // Threads that cannot be had, or the memory for their sources, leave the
  // reading to those that started; with none, the reader reads itself.
  struct Helper {
    PageRowsAhead* rows;
    PieceSource* source;
    void operator()() { rows->Work(source); }
  };
  std::unique_ptr<PieceSource> sources_[kMostThreads];
  Helper helpers_[kMostThreads];
  WorkerThread threads_[kMostThreads];
  size_t thread_count_ = 0;
};

}  // namespace planx
