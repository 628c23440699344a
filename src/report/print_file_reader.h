// The print file reader: the one way the program reads the project print
// file. It reads the file in 4096-byte blocks, maps every byte through a
// fixed table, assembles lines of up to 160 columns, skips to line and page
// ends, keeps a mark at the start of the most recent page and recognises the
// date layout of an activity line.
//
// Pages end with a form feed; a backslash and the byte 02h count as form
// feeds. Lines end with CR (the LF after it is dropped) or with the form
// feed that ends their page. A file with Unix line ends, whose first block
// with a line end holds an LF and no CR (a report that went through a Unix
// tool), is read as if each LF were CR LF: there the LF ends a line as the
// CR would. A short last block is completed with NUL bytes,
// which read as blanks: every file that is not a multiple of 4096 bytes long
// delivers blanks up to the end of its last block before end of file. A
// file with Unix line ends delivers the blanks that its twin with CR LF line
// ends would (as far as its source tells its size and its LFs): as many as
// that twin's last block leaves, in its own last block (the rest of which
// holds bytes that the mapping drops) or in one more block, so that the
// twins read alike to their ends.
//
// Nothing here allocates, and the line and page scans look at the few bytes
// that matter with a tight loop over the block, because the charts re-read
// the whole file for every drawing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace planx {

constexpr int kBlockSize = 4096;
constexpr int kReportLineLength = 160;
// The bytes after a block that the reader writes its sentinel into: there
// must be room for them behind a block a source lends.
constexpr int kBlockSlack = 32;

// Where the reader gets its blocks. The program's DOS layer implements it
// (and handles disk errors and retries there); tests implement it over a
// string.
class PrintFileSource {
 public:
  virtual ~PrintFileSource() = default;

  // Reads the 4096-byte block `number` (counted from 0) into `buffer`.
  // Returns the number of bytes read: kBlockSize for a full block, fewer for
  // the last block of the file, 0 when the file ends before this block.
  virtual size_t ReadBlock(uint32_t number, uint8_t* buffer) = 0;

  // The same for a source that holds the block already: `*block` receives
  // where it stands, followed by kBlockSlack bytes that the reader may
  // overwrite, as it may the block itself; valid up to the next call of
  // either. Sets `*block` to null when the source does not lend blocks, and
  // the block is then read with ReadBlock.
  virtual size_t LendBlock(uint32_t number, uint8_t** block) {
    *block = nullptr;
    return 0;
  }

  // Called each time SkipPage takes a form feed, so that the clock keeps
  // running during long scans.
  virtual void PageSkipped() = 0;

  // The size of the file and the number of LFs in it, for the last block of
  // a file with Unix line ends (see PrintFileReader). False when the source
  // cannot tell: that block is then filled up as any file's.
  virtual bool SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds) { return false; }
};

// A place in the file: a block and the index of the next character in it
// (0 to kBlockSize; kBlockSize continues with the following block).
struct ReadMark {
  uint32_t block = 0;
  uint16_t position = 0;
  bool operator==(const ReadMark&) const = default;
};

// Where a reader stands between two calls, all that its later results
// depend on: the offset of the next byte, the mark, LastLineEnd and how the
// file's lines end.
struct ReaderPlace {
  uint64_t offset = 0;
  ReadMark mark;
  uint8_t last_line_end = 0;
  bool unix_line_ends = false;
  bool operator==(const ReaderPlace&) const = default;
};

// How the lines of a file end, as the first block that holds a line end at
// all (a CR or an LF) tells: Unix line ends when that block holds an LF and
// no CR. That is normally the first block, which every reading from the
// start reads anyway; only a file whose first line is longer than a block
// costs reads of its own.
enum class LineEndKind { kUndecided, kCarriageReturn, kUnix };
// What the `size` bytes at `block` tell: kUndecided when they hold neither
// CR nor LF.
LineEndKind LineEndsOf(const uint8_t* block, size_t size);

// The mark that SkipPage takes when the form feed it takes is the byte just
// before `offset` (offset 0: the start of the file, as after Rewind).
ReadMark MarkBefore(uint64_t offset);

class PrintFileReader {
 public:
  static constexpr int kEndOfFile = -1;  // NextChar at the end of the file
  static constexpr uint8_t kCarriageReturn = 0x0D;
  static constexpr uint8_t kFormFeed = 0x0C;

  // The reader starts rewound. `source` must outlive the reader.
  explicit PrintFileReader(PrintFileSource* source);

  PrintFileReader(const PrintFileReader&) = delete;
  PrintFileReader& operator=(const PrintFileReader&) = delete;

  // The next read starts at block 0 and the mark becomes the start of the
  // file. LastLineEnd keeps its value.
  void Rewind();

  // The next mapped character (0 to 255), or kEndOfFile. Backslash and 02h
  // come out as a form feed, NUL as a blank; LF, 1Ah and ESC are dropped,
  // except that LF comes out as CR in a file with Unix line ends.
  int NextChar();

  // Fills ReportLine with the next line and returns what ended it:
  // - kCarriageReturn or kFormFeed: the line end, which stays unread (the
  //   next read returns it again; follow ReadLine with SkipLine);
  // - 0: the end of the file; the characters read stay in the line;
  // - any other value: the line filled up and this is the last character
  //   stored (a blank when a TAB used up the line).
  // The line has 160 columns, 159 when LastLineEnd is a form feed. A TAB
  // stores blanks, at least one, until the columns still available are a
  // multiple of 8. Column 0 holds NUL when the line had no characters.
  int ReadLine();

  // Takes characters up to and including the next CR or form feed (a form
  // feed also sets LastLineEnd). False when the file ends first.
  bool SkipLine();

  // Takes characters up to and including the next form feed, sets
  // LastLineEnd to a form feed, calls PageSkipped and sets the mark just
  // after the form feed. False when the file ends first; the mark is then
  // unchanged.
  bool SkipPage();

  // Reads the mark's block again and continues at the mark. If that block
  // can no longer be read, the reader is at the end of the file.
  void ReturnToMark();

  // How the lines of the file end, as decided when its first block was read
  // last (LineEndsOf that block, or of the first later one with a line end),
  // or as MoveTo set it.
  bool UnixLineEnds() const { return unix_line_ends_; }

  // True when ReportLine holds "/" in columns 2, 5, 17 and 20 and ":" in
  // columns 11 and 26. No other column is tested.
  bool IsActivityLine() const;

  // The most activity lines that one SkimLines can find in a block: each
  // takes its 29 columns (up to the end of its finish) and a line end.
  static constexpr int kMostSkimmedLines = kBlockSize / 30 + 1;
  struct Skimmed {
    int lines = 0;           // the lines taken
    int activity_lines = 0;  // how many places SkimLines stored
    bool at_end = false;     // the last line taken brought the reader to `end`
  };
  // Takes lines from the read position on, each exactly as ReadLine followed
  // by SkipLine would take it, but without assembling it, as long as the
  // line lies whole in the block read last, begins at the read position (or
  // after one LF there that the mapping drops), holds only bytes from 20h up
  // but the backslash, is shorter than 159 columns and ends with a byte that
  // maps to CR or form feed (only CR with `page_lines`: a line that ends
  // its page is left to ReadLine). Stops before any other line, and after a
  // line that brings the reader to the offset `end` or past it. An activity line
  // of fewer than 29 columns is left to ReadLine, since its finish would
  // take blanks from past its end.
  //
  // For each line taken that ends with a CR and is an activity line (as
  // IsActivityLine), stores in `activity_lines` where its column 0 stands in
  // the block; its columns follow there as in ReportLine, valid up to the
  // next read. ReportLine and LastLineEnd end as the last line taken left
  // them. Column 29 of a line of 29 columns is its line end there, which no
  // test of that column for a mark takes for one.
  Skimmed SkimLines(uint64_t end, const uint8_t* (&activity_lines)[kMostSkimmedLines],
                    bool page_lines = false);

  // The kReportLineLength columns of the line last read.
  const uint8_t* ReportLine() const { return report_line_; }

  // What ended the last line or page read or skipped: CR, form feed, the
  // last character stored in a full line, or 0 after end of file.
  uint8_t LastLineEnd() const { return last_line_end_; }

  ReadMark Mark() const { return mark_; }

  ReaderPlace Place() const;
  // Goes on from `place` as from the reader that stood there. Reads
  // nothing yet: the block of its offset is read again by the next read.
  void MoveTo(const ReaderPlace& place);

 private:
  // Reads the next block into the buffer and puts the read position at its
  // start; the first block decides how lines end. False at the end of the
  // file.
  bool ReadNextBlock();
  // Whether the file has Unix line ends, with its first block in the buffer
  // (`got` bytes): told by the first block with a line end, looked for on
  // in the blocks that follow when the first holds none.
  bool FirstBlockTellsUnixLineEnds(size_t got);
  // Fills up the block in the buffer, of which `got` bytes were read, and
  // returns how much of it the file holds: 0 for none (the end of the
  // file), kBlockSize for a block of the blanks of a Unix file's twin.
  size_t FillUp(size_t got);
  // The source's SizeAndLineFeeds, asked once in a reading.
  bool SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds);
  void SetUnixLineEnds(bool unix_line_ends);

  // The whole of ReadLine for a line that lies in the buffer, begins at the
  // read position (or after one LF there that the mapping drops), holds
  // only bytes from 20h up but the backslash, ends with a byte that maps to
  // CR or form feed and is shorter than 159 columns: so it neither fills up
  // nor meets a byte that the mapping changes. False, with nothing done, for
  // any other line.
  bool ReadShortPlainLine(int* end);

  // SkimLines for the file's line ends and the `page_lines` asked for.
  template <bool kUnixLineEnds, bool kPageLines>
  Skimmed SkimLinesOf(uint64_t end, const uint8_t* (&activity_lines)[kMostSkimmedLines]);

  // Marks in stops_ the bytes of the block in the buffer that are below 20h
  // or a backslash, each byte looked at once.
  void MarkStops();
  // The first byte from `p` (in the block or just after it) on that is below
  // 20h or a backslash; the sentinel just after the block when none is.
  const uint8_t* NextControlOrBackslash(const uint8_t* p);

  // Takes characters until a form feed (with `with_cr` also a CR) has been
  // taken, and returns it; kEndOfFile when the file ends first.
  template <bool with_cr>
  int ScanFor();

  PrintFileSource* const source_;

  // The block last read, followed by sentinel bytes that stop every scan
  // (sixteen bytes are looked at in one go) and leave the columns of an
  // activity line's separators readable from any line start in the block:
  // in the reader's own room, or where the source lent it.
  static constexpr int kSlack = kBlockSlack;
  uint8_t own_block_[kBlockSize + kSlack];
  uint8_t* buffer_ = own_block_;
  uint32_t block_in_buffer_ = 0;
  // Bit i of word w is set when byte 64 w + i of the block is below 20h or a
  // backslash; the bit after the block stands for the sentinel. Made for
  // each block when a line search first needs it.
  static constexpr int kStopWords = kBlockSize / 64;
  uint64_t stops_[kStopWords + 1];
  bool stops_marked_ = false;
  uint32_t next_block_ = 0;
  // Index of the next character in buffer_; kBlockSize when the buffer is
  // used up or nothing has been read yet, so that a block read comes next.
  int position_ = kBlockSize;
  // Where the next block read goes on in its block: 0, or the place within
  // it that MoveTo or ReturnToMark went to.
  int resume_position_ = 0;

  uint8_t report_line_[kReportLineLength];
  uint8_t last_line_end_ = 0;
  ReadMark mark_;
  // What each byte is delivered as (see NextChar), and the byte besides CR
  // that ends a line in the scans: LF with Unix line ends, else CR again.
  bool unix_line_ends_ = false;
  const int16_t* map_;
  uint8_t second_line_end_;
  // What the source told of the file's size and LFs (SizeAndLineFeeds),
  // asked once in a reading: until the next Rewind, MoveTo or ReturnToMark.
  bool told_size_ = false;
  uint64_t told_bytes_ = 0;
  uint64_t told_line_feeds_ = 0;
};

}  // namespace planx
