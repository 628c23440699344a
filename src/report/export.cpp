#include "report/export.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "host/cp437.h"
#include "report/activity_line.h"
#include "report/piece_scan.h"
#include "report/report_pages.h"

namespace planx {

namespace {

constexpr size_t kFlushBytes = 60 * 1024;
constexpr int kTextEnd = kReportLineLength;

const char kCsvHeader[] =
    "page,heading,keyword,start,finish,start_text,finish_text,state,colour,reference,amount,"
    "text\r\n";

// Tests of the eight bytes of a word at once.
constexpr uint64_t kEveryByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;
// Some byte is below `n` (at most 128).
constexpr bool AnyByteBelow(uint64_t word, uint8_t n) {
  return ((word - kEveryByte * n) & ~word & kHighBits) != 0;
}
constexpr bool AnyByteIs(uint64_t word, uint8_t byte) {
  return AnyByteBelow(word ^ (kEveryByte * byte), 1);
}

// The length of the first `count` bytes at `bytes` without the blanks at
// their end; eight at a time while there are eight.
int WithoutTrailingBlanks(const uint8_t* bytes, int count) {
  for (uint64_t word; count >= 8; count -= 8) {
    std::memcpy(&word, bytes + count - 8, 8);
    if (word != kEveryByte * ' ') break;
  }
  while (count > 0 && bytes[count - 1] == ' ') --count;
  return count;
}

// The state the two markers give.
const char* StateOf(const uint8_t* line) {
  const bool started = line[activity_line::kStartMarker] == activity_line::kMarker;
  const bool finished = line[activity_line::kFinishMarker] == activity_line::kMarker;
  if (started) return finished ? "finished" : "in-process";
  return finished ? "special" : "planned";
}

// The UTF-8 form of each code page 437 byte, as the screen shows it.
struct Utf8Form {
  char bytes[4];
  uint8_t length;
};

// Writes the rows as the reader meets the pages. Values are first put into
// `field_` as UTF-8 and then written in the form's quoting into `out_`,
// which goes to the sink whenever it has grown large.
class ActivityWriter {
 public:
  // Writes to `sink`, in pieces of about kFlushBytes.
  ActivityWriter(ExportFormat format, ExportSink& sink) : ActivityWriter(format, &sink, &own_) {
    own_.reserve(kFlushBytes + 4096);
  }
  // Appends everything to `*text`.
  ActivityWriter(ExportFormat format, std::string* text) : ActivityWriter(format, nullptr, text) {}

 private:
  ActivityWriter(ExportFormat format, ExportSink* sink, std::string* text)
      : format_(format), sink_(sink), out_(*text) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string utf8;
      AppendUtf8(&utf8, Cp437ToUnicode(static_cast<uint8_t>(byte)));
      Utf8Form& form = utf8_[byte];
      form.length = static_cast<uint8_t>(utf8.size());
      std::memcpy(form.bytes, utf8.data(), utf8.size());
    }
    // What the form must quote (CSV) or escape (JSON); no byte maps to a
    // control character.
    special_[static_cast<uint8_t>('"')] = kCsvSpecial | kJsonSpecial;
    special_[static_cast<uint8_t>(',')] = kCsvSpecial;
    special_[static_cast<uint8_t>('\\')] = kJsonSpecial;
    special_mask_ = format == ExportFormat::kCsv ? kCsvSpecial : kJsonSpecial;
  }

 public:
  void Begin(const ExportNames& names) {
    if (format_ == ExportFormat::kCsv) {
      out_ += kCsvHeader;
      return;
    }
    out_ += "{\"project\": ";
    AppendJsonValue(&out_, names.project);
    out_ += ", \"file\": ";
    AppendJsonValue(&out_, names.file);
    out_ += ", \"pages\": [";
  }

  void BeginPage(int number, const uint8_t* heading) {
    const ResourcePage kind = ResourcePageOf(heading);
    amounts_ = kind == ResourcePage::kResource;
    page_number_ = std::to_string(number);
    const int first = PageNameColumn(heading);
    Text(heading + first, kPageNameLength - first, true);
    page_heading_.clear();
    keyword_.clear();
    if (format_ == ExportFormat::kCsv) {
      AppendCsvField(&page_heading_, field_);
      keyword_ = KeywordOf(kind);
      return;
    }
    AppendJsonValue(&page_heading_, field_);
    AppendJsonValue(&keyword_, KeywordOf(kind));
    out_ += number == 1 ? "\n" : ",\n";
    out_ += "{\"page\": " + page_number_ + ", \"heading\": " + page_heading_ +
            ", \"keyword\": " + keyword_ + ", \"activities\": [";
    first_activity_ = true;
  }

  void Activity(const uint8_t* line) {
    if (format_ == ExportFormat::kCsv) {
      CsvRow(line);
    } else {
      JsonActivity(line);
    }
    if (sink_ != nullptr && out_.size() >= kFlushBytes) Flush();
  }

  void EndPage() {
    if (format_ == ExportFormat::kJson) out_ += "]}";
  }

  bool Finish() {
    if (format_ == ExportFormat::kJson) out_ += "\n]}\n";
    return Flush();
  }

  bool Flush() {
    if (sink_ == nullptr) return true;
    if (!failed_ && !out_.empty()) failed_ = !sink_->Write(out_.data(), out_.size());
    out_.clear();
    return !failed_;
  }

  bool failed() const { return failed_; }

 private:
  // The `count` characters at `bytes` in UTF-8 into field_, with trailing
  // blanks removed when `trim`; notes whether it holds a character that the
  // form must quote or escape.
  void Text(const uint8_t* bytes, int count, bool trim) {
    if (trim) count = WithoutTrailingBlanks(bytes, count);
    char* out = text_;
    uint8_t special = 0;
    int i = 0;
    // Eight plain ASCII characters at a time, as they are.
    for (uint64_t word; i + 8 <= count; i += 8, out += 8) {
      std::memcpy(&word, bytes + i, 8);
      if ((word & kHighBits) != 0 || AnyByteBelow(word, 0x20) || AnyByteIs(word, 0x7F)) break;
      std::memcpy(out, &word, 8);
      if (AnyByteIs(word, ',')) special |= kCsvSpecial;
      if (AnyByteIs(word, '"')) special |= kCsvSpecial | kJsonSpecial;
      if (AnyByteIs(word, '\\')) special |= kJsonSpecial;
    }
    for (; i < count; ++i) {
      const uint8_t byte = bytes[i];
      special |= special_[byte];
      const Utf8Form& form = utf8_[byte];
      out[0] = form.bytes[0];
      if (form.length > 1) std::memcpy(out + 1, form.bytes + 1, 2);
      out += form.length;
    }
    field_.assign(text_, static_cast<size_t>(out - text_));
    special_field_ = (special & special_mask_) != 0;
  }

  // A one-character column: empty when blank.
  void Flag(uint8_t byte) {
    field_.clear();
    if (byte != ' ') field_.append(utf8_[byte].bytes, utf8_[byte].length);
    special_field_ = (special_[byte] & special_mask_) != 0;
  }

  void Amount(const uint8_t* line) {
    field_.clear();
    special_field_ = false;
    uint32_t amount = 0;
    if (amounts_ && AllocationAmount(line, &amount)) field_ = std::to_string(amount);
  }

  // Each column of the row in turn into field_; `put(key, number)` writes
  // it. `key` is what stands before the value in JSON (with the separator
  // after the value before it), `number` tells a value that is a number.
  template <typename Put>
  void Columns(const uint8_t* line, Put&& put) {
    special_field_ = false;
    field_.clear();
    AppendIsoDateTime(&field_, line + activity_line::kStart);
    put("{\"start\": ", false);
    field_.clear();
    AppendIsoDateTime(&field_, line + activity_line::kFinish);
    put(", \"finish\": ", false);
    Text(line + activity_line::kStart, date_time::kLength, false);
    put(", \"start_text\": ", false);
    Text(line + activity_line::kFinish, date_time::kLength, false);
    put(", \"finish_text\": ", false);
    field_ = StateOf(line);
    special_field_ = false;
    put(", \"state\": ", false);
    Flag(line[activity_line::kColour]);
    put(", \"colour\": ", false);
    Flag(line[activity_line::kReferenceFlag]);
    put(", \"reference\": ", false);
    Amount(line);
    put(", \"amount\": ", true);
    Text(line + activity_line::kName, kTextEnd - activity_line::kName, true);
    put(", \"text\": ", false);
  }

  void CsvRow(const uint8_t* line) {
    out_ += page_number_;
    out_ += ',';
    out_ += page_heading_;
    out_ += ',';
    out_ += keyword_;
    Columns(line, [this](std::string_view, bool) {
      out_ += ',';
      if (special_field_) {
        AppendQuotedCsvField(&out_, field_);
      } else {
        out_ += field_;
      }
    });
    out_ += "\r\n";
  }

  void JsonActivity(const uint8_t* line) {
    out_ += first_activity_ ? "\n" : ",\n";
    first_activity_ = false;
    Columns(line, [this](std::string_view key, bool number) {
      out_ += key;
      if (field_.empty()) {
        out_ += "null";
      } else if (number) {
        out_ += field_;  // a number
      } else if (special_field_) {
        AppendJsonValue(&out_, field_);
      } else {
        out_ += '"';
        out_ += field_;
        out_ += '"';
      }
    });
    out_ += '}';
  }

  const ExportFormat format_;
  ExportSink* const sink_;  // none: everything stays in out_
  static constexpr uint8_t kCsvSpecial = 1;
  static constexpr uint8_t kJsonSpecial = 2;
  Utf8Form utf8_[256];
  uint8_t special_[256] = {};
  uint8_t special_mask_;
  bool special_field_ = false;  // field_ holds what special_mask_ selects
  std::string own_;
  std::string& out_;
  std::string field_;
  char text_[kReportLineLength * 3];  // Text's UTF-8, at most 3 bytes a byte
  // The columns that every row of the page repeats, already in the form.
  std::string page_number_;
  std::string page_heading_;
  std::string keyword_;
  bool amounts_ = false;  // a resource page: its lines carry amounts
  bool first_activity_ = true;
  bool failed_ = false;
};

// Reads pages from where the reader stands (on the first heading) until a
// page has ended at the offset `end` or past it, or the file ends; calls
// `visit(heading, heading_end)` for each page, which reads its lines and
// returns false to stop there. Returns the number of pages.
template <typename Visit>
int ForEachPage(PrintFileReader& reader, uint64_t end, Visit&& visit) {
  for (int pages = 0;;) {
    const int heading_end = reader.ReadLine();
    if (heading_end == 0) return pages;
    ++pages;
    if (!visit(reader.ReportLine(), heading_end)) return pages;
    if (!reader.SkipPage() || reader.Place().offset >= end) return pages;
  }
}

// Writes the pages up to `end`, numbered from `first_page`.
void WritePages(PrintFileReader& reader, uint64_t end, int first_page, ActivityWriter* writer) {
  int page = first_page;
  ForEachPage(reader, end, [&](const uint8_t* heading, int heading_end) {
    writer->BeginPage(page++, heading);
    ForEachActivityLine(reader, heading_end,
                        [writer](const uint8_t* line) { writer->Activity(line); });
    writer->EndPage();
    return !writer->failed();
  });
}

// Takes the lines of the page whose heading the reader has just read, as
// ForEachActivityLine does, up to the form feed that ends the page or the
// end of the file; the plain lines that end with a CR are skimmed in the
// reader's block.
void SkipPageLines(PrintFileReader& reader, int heading_end) {
  if (heading_end == PrintFileReader::kFormFeed || !reader.SkipLine()) return;
  const uint8_t* skimmed[PrintFileReader::kMostSkimmedLines];
  for (;;) {
    reader.SkimLines(kToTheEnd, skimmed, true);
    const int end = reader.ReadLine();
    if (end == 0 || end == PrintFileReader::kFormFeed || !reader.SkipLine()) return;
  }
}

int CountPages(PrintFileReader& reader, uint64_t end) {
  return ForEachPage(reader, end, [&reader](const uint8_t*, int heading_end) {
    SkipPageLines(reader, heading_end);
    return true;
  });
}

// Pieces of about 128 KB: a piece's text is kept until it is written, and
// only a few pieces are under way at a time.
constexpr uint64_t kExportPieceBytes = 128 * 1024;
int ExportPieceCount(uint64_t size) {
  return static_cast<int>(std::max<uint64_t>(1, size / kExportPieceBytes));
}

// A reader at the start of piece `index`: the start of the file, or just
// after the form feed before starts[index].
void PlaceAtPiece(PrintFileReader& reader, const std::vector<uint64_t>& starts, size_t index,
                  bool unix_line_ends) {
  if (index == 0) {
    reader.Rewind();
    return;
  }
  const uint64_t at = starts[index];
  reader.MoveTo(ReaderPlace{at, MarkBefore(at), PrintFileReader::kFormFeed, unix_line_ends});
}

uint64_t PieceEnd(const std::vector<uint64_t>& starts, size_t index) {
  return index + 1 < starts.size() ? starts[index + 1] : kToTheEnd;
}

// Runs `work(reader, index)` for every piece on `threads` threads, each with
// its own source and reader; false when a read failed.
template <typename Work>
bool OnThreads(SharedPrintFile& file, size_t pieces, int threads, Work&& work) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto run = [&] {
    PieceSource source(&file);
    auto reader = std::make_unique<PrintFileReader>(&source);
    for (size_t index; (index = next.fetch_add(1)) < pieces && !failed;) {
      work(*reader, index);
      if (source.failed()) failed = true;
    }
  };
  std::vector<std::thread> running;
  for (int i = 1; i < threads; ++i) running.emplace_back(run);
  run();
  for (std::thread& thread : running) thread.join();
  return !failed;
}

// The starts of the pieces of a file of `size` bytes, about `pieces` of
// them: 0, then for each multiple of size / pieces the first place at or
// after it where a piece can begin (report/piece_scan.h), looked for on
// `threads` threads at once; in order and without repeats.
std::vector<uint64_t> ExportPieceStarts(SharedPrintFile& file, uint64_t size, int pieces,
                                        int threads) {
  std::vector<uint64_t> found(static_cast<size_t>(pieces), 0);
  const bool unix_line_ends = UnixLineEndsOf(file);
  std::atomic<size_t> next{1};
  auto run = [&] {
    for (size_t k; (k = next.fetch_add(1)) < found.size();)
      found[k] = PieceStartAt(file, size, size / found.size() * k, unix_line_ends);
  };
  std::vector<std::thread> running;
  for (int i = 1; i < threads; ++i) running.emplace_back(run);
  run();
  for (std::thread& thread : running) thread.join();
  std::vector<uint64_t> starts{0};
  for (uint64_t at : found)
    if (at > starts.back() && at < size) starts.push_back(at);
  return starts;
}

// The pages of each piece.
std::vector<int> CountPagesOfPieces(SharedPrintFile& file, const std::vector<uint64_t>& starts,
                                    int threads, bool* read_failed) {
  std::vector<int> pages(starts.size());
  const bool unix_line_ends = UnixLineEndsOf(file);
  *read_failed = !OnThreads(file, starts.size(), threads, [&](PrintFileReader& reader, size_t i) {
    PlaceAtPiece(reader, starts, i, unix_line_ends);
    pages[i] = CountPages(reader, PieceEnd(starts, i));
  });
  return pages;
}

// The texts of the pieces on their way from the threads that make them to
// the one that writes them in order. A thread takes the next piece only
// while fewer than `window` pieces after the one written last are taken,
// which bounds the memory whatever the size of the file. Texts already
// written are kept for their memory: a piece's text is large, and memory
// new to the process costs a page fault a page.
class PieceTexts {
 public:
  PieceTexts(size_t count, size_t window) : pieces_(count), window_(window) {}

  // The next piece to make and a text to make it in; false when there is
  // none left or the writing has stopped.
  bool Take(size_t* index, std::string* text) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] {
      return stop_ || next_take_ >= pieces_.size() || next_take_ < next_write_ + window_;
    });
    if (stop_ || next_take_ >= pieces_.size()) return false;
    *index = next_take_++;
    text->clear();
    if (!spare_.empty()) {
      *text = std::move(spare_.back());
      spare_.pop_back();
      text->clear();
    }
    return true;
  }

  void Made(size_t index, std::string* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    pieces_[index].text = std::move(*text);
    pieces_[index].done = true;
    changed_.notify_all();
  }

  // Waits for the text of piece `index`, the one after the piece written
  // last.
  std::string Next(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return pieces_[index].done; });
    next_write_ = index + 1;
    changed_.notify_all();
    return std::move(pieces_[index].text);
  }

  void Written(std::string* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(*text));
  }

  // No more pieces are taken.
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

 private:
  struct Piece {
    std::string text;
    bool done = false;
  };
  std::vector<Piece> pieces_;
  const size_t window_;
  std::vector<std::string> spare_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_take_ = 0;
  size_t next_write_ = 0;
  bool stop_ = false;
};

// Writes the text of every piece, made on `threads` threads, in the order
// of the pieces through `write(text)`, which returns false to stop; at most
// one and a half pieces a thread are under way or waiting to be written.
template <typename Write>
void WritePiecesInOrder(SharedPrintFile& file, const std::vector<uint64_t>& starts,
                        const std::vector<int>& pages, ExportFormat format, int threads,
                        bool* read_failed, Write&& write) {
  const size_t count = starts.size();
  std::vector<int> first_page(count, 1);
  for (size_t i = 1; i < count; ++i) first_page[i] = first_page[i - 1] + pages[i - 1];
  const bool unix_line_ends = UnixLineEndsOf(file);
  PieceTexts texts(count, static_cast<size_t>(threads) + static_cast<size_t>(threads) / 2);
  std::atomic<bool> failed{false};
  auto make = [&] {
    PieceSource source(&file);
    auto reader = std::make_unique<PrintFileReader>(&source);
    size_t index;
    std::string text;
    while (texts.Take(&index, &text)) {
      ActivityWriter writer(format, &text);
      PlaceAtPiece(*reader, starts, index, unix_line_ends);
      WritePages(*reader, PieceEnd(starts, index), first_page[index], &writer);
      if (source.failed()) failed = true;
      texts.Made(index, &text);
    }
  };
  std::vector<std::thread> running;
  for (int i = 0; i < threads; ++i) running.emplace_back(make);
  for (size_t index = 0; index < count; ++index) {
    std::string text = texts.Next(index);
    if (failed || !write(text)) break;
    texts.Written(&text);
  }
  texts.Stop();
  for (std::thread& thread : running) thread.join();
  *read_failed = failed;
}

}  // namespace

bool ExportActivities(PrintFileReader& reader, ExportFormat format, const ExportNames& names,
                      ExportSink& sink) {
  ActivityWriter writer(format, sink);
  writer.Begin(names);
  reader.Rewind();
  WritePages(reader, kToTheEnd, 1, &writer);
  return writer.Finish();
}

bool ExportActivitiesInPieces(SharedPrintFile& file, uint64_t size, ExportFormat format,
                              const ExportNames& names, ExportSink& sink, bool* read_failed) {
  *read_failed = false;
  const int threads = std::max(1, PieceThreadCount());
  const int pieces = ExportPieceCount(size);
  const std::vector<uint64_t> starts =
      ExportPieceStarts(file, size, pieces, std::min(threads, pieces));
  if (starts.size() <= 1) {
    PieceSource source(&file);
    auto reader = std::make_unique<PrintFileReader>(&source);
    const bool written = ExportActivities(*reader, format, names, sink);
    *read_failed = source.failed();
    return written;
  }
  const int piece_threads = std::min(threads, static_cast<int>(starts.size()));
  const std::vector<int> pages = CountPagesOfPieces(file, starts, piece_threads, read_failed);
  if (*read_failed) return true;
  ActivityWriter header(format, sink);
  header.Begin(names);
  if (!header.Flush()) return false;
  bool written = true;
  WritePiecesInOrder(file, starts, pages, format, piece_threads, read_failed,
                     [&sink, &written](const std::string& text) {
                       written = written && sink.Write(text.data(), text.size());
                       return written;
                     });
  if (!written || *read_failed) return written;
  ActivityWriter trailer(format, sink);
  return trailer.Finish();
}

}  // namespace planx
