#include "fuzz_harness.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "charts/chart_frame.h"
#include "charts/job_selection.h"
#include "charts/page_rows.h"
#include "charts/resource_chart.h"
#include "charts/span_scan.h"
#include "fuzz_hosts.h"
#include "fuzz_reference.h"
#include "host/fake_host.h"
#include "host/host.h"
#include "host/key_decoder.h"
#include "host/keys.h"
#include "report/piece_scan.h"
#include "shell/planx.h"
#include "test_helpers.h"

namespace planx::fuzz {

namespace {

// What one run of the program left behind.
struct RunResult {
  int exit_code = 0;
  size_t keys_left = 0;
  bool input_ended = false;
  CursorState cursor;
  std::vector<Cell> screen;  // the last screen shown, rows 0 to 24
};

// `prepare`, when given, sets up the host for the program before the run.
RunResult RunProgram(Workspace& workspace, const std::string& keys,
                     const std::function<void(FakeHost&, const Planx&)>& prepare = nullptr) {
  LastScreenHost host(workspace.directory() + "/", &workspace.folder());
  host.Type(keys);
  auto program = std::make_unique<Planx>(host);
  if (prepare) prepare(host, *program);
  RunResult result;
  result.exit_code = program->Run("DEMO");
  host.CloseAll();
  result.keys_left = host.KeysLeft();
  result.input_ended = host.input_ended;
  result.cursor = host.last_cursor;
  if (!host.screens.empty())
    result.screen.assign(host.screens.back().begin(), host.screens.back().end());
  return result;
}

// The checks that hold after every run on the fake host, which injects no
// fault: nothing can make the program fail, and a shown cursor lies on the
// screen.
std::string CheckRun(const RunResult& run) {
  char text[96];
  if (run.exit_code != 0) {
    std::snprintf(text, sizeof text, "return code %d", run.exit_code);
    return text;
  }
  const CursorState& cursor = run.cursor;
  if (cursor.row < 0 || cursor.column < 0 || cursor.column >= kScreenColumns) {
    std::snprintf(text, sizeof text, "cursor at row %d, column %d", cursor.row, cursor.column);
    return text;
  }
  return "";
}

// A key script that ends without Esc: the program must read every key and
// end because the keys ran out.
std::string CheckScriptRun(const RunResult& run) {
  if (run.keys_left != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "ended with %zu key bytes unread", run.keys_left);
    return text;
  }
  if (!run.input_ended) return "ended before the keys ran out";
  return CheckRun(run);
}

// Script `number` of `make(0)` to `make(count - 1)`, all made at the first
// use: the same keys run again and again.
template <std::string (*make)(int), int count>
const std::string& Script(int number) {
  static const std::array<std::string, count> scripts = [] {
    std::array<std::string, count> made;
    for (int i = 0; i < count; ++i) made[i] = make(i);
    return made;
  }();
  return scripts[number];
}

std::string Keys(std::initializer_list<std::string> parts) {
  std::string keys;
  for (const std::string& part : parts) keys += part;
  return keys;
}

// The key scripts of CheckCharts. Each one answers the sign-on prompt, then
// enters a frame and drives it with a few keys; none ends with Esc. They
// are short, so that a run takes about a millisecond, and together they go
// through every frame: scrolling, window moves, scales, graph start and
// header edits, the job names and notes, every configuration item with a
// chart drawn after it, help, print and fixup, and tours from frame to
// frame. Letters typed where a job name is asked for are prefixes that a
// print file can match.
std::string ChartScript(int number) {
  using namespace key;
  const std::string down = Ext(kDown), up = Ext(kUp), pgdn = Ext(kPgDn), pgup = Ext(kPgUp);
  const std::string left = Ext(kLeft), right = Ext(kRight), home = Ext(kHome);
  const std::string end = Ext(kEnd), tab = "\t", back_tab = Ext(kShiftTab), enter = "\r";
  const std::string f1 = Ext(kF1), f2 = Ext(kF2), f3 = Ext(kF3), f4 = Ext(kF4), f5 = Ext(kF5);
  const std::string f6 = Ext(kF6), f7 = Ext(kF7), f8 = Ext(kF8), f9 = Ext(kF9), f10 = Ext(kF10);
  switch (number) {
    // the summary chart
    case 0: return Keys({"x", f4, down, pgdn, down, up, pgup});
    case 1: return Keys({"x", f4, "+", "+", "-", right, right, tab, left, back_tab, home, end});
    case 2: return Keys({"x", f4, "G", "0301870800", enter, "=", "_"});
    case 3: return Keys({"x", f4, "H", "HDR", enter, "S", up, "+", pgdn, pgdn, pgdn, home});
    case 4: return Keys({"x", f4, "G", "9999999999", enter, "0101870000", enter, down});
    // the resource charts
    case 5: return Keys({"x", f5, down, pgdn, pgdn, up, "+", "-", "-", right, tab, left, home});
    case 6: return Keys({"x", f5, "G", "1231861200", enter, pgdn, f6, down, pgdn, up});
    case 7:
      return Keys({"x", f6, "+", "+", tab, back_tab, home, pgdn, pgdn, "H", "X", enter, "-", down});
    // the job chart, its name list and the notes
    case 8: return Keys({"x", f7, enter, enter, "R", enter, down, pgdn, "+", right});
    case 9: return Keys({"x", f7, "N", "F", enter, down, up, "J", enter, enter, "A", enter});
    case 10: return Keys({"x", f7, enter, f8, down, pgdn, "G", up, "P", enter, down});
    case 11: return Keys({"x", f7, enter, f9, down, pgdn, up, pgup, home, "H", "X", enter});
    case 12: return Keys({"x", f7, enter, f9, "N", "S", enter, down, pgdn, f8, "-", pgdn, pgdn});
    // the configuration items, then a chart drawn with them
    case 13: return Keys({"x", f10, "F", f10, "N", f10, "S", "0012", "30", enter, f4, down});
    case 14: return Keys({"x", f10, "P", "176", right, "14", down, "219", enter, f4, pgdn});
    case 15: return Keys({"x", f10, "C", "01", enter, f10, "L", "00", enter, f5, pgdn});
    case 16:
      return Keys(
          {"x", f10, "H", "HEADER", enter, f10, f1, f10, "O", "P9", enter, "P2", enter, f6, "+"});
    case 17:
      return Keys(
          {"x", f10, "R", "N", f10, "K", f7, "R", enter, down, f9, pgdn, f8, right, f10, "K"});
    // help, print and fixup over the frames
    case 18: return Keys({"x", f4, f1, f2, f3, "ABC", right, down, f3, f2});
    case 19: return Keys({"x", f7, enter, f2, "R", enter, f2, f9, f2, f3, "Z"});
    case 20: return Keys({"x", f4, f1, f1, f5, f2, f6, f3, f2});
    // tours from frame to frame
    case 21:
      return Keys(
          {"x", f4, down, pgdn, up, "+", "-", right, tab, left, home, f5, down, pgdn, f6, down});
    case 22: return Keys({"x", f7, "A", enter, enter, "N", "B", enter, f8, f9, down});
    case 23: return Keys({"x", f10, "F", f4, down, pgdn, f5, f6});
    default: return Keys({"x", f7, "A", enter, f9, f10, "N", f9, down, pgdn});
  }
}

// The key scripts of CheckPrinter: prints from the charts, paged and on
// continuous paper, after a fixup, and the printer items of the
// configuration frame; none ends with Esc.
std::string PrinterScript(int number) {
  using namespace key;
  const std::string f2 = Ext(kF2), f10 = Ext(kF10), down = Ext(kDown);
  switch (number) {
    case 0:  // paging: 16 lines per page, the continuation of the summary
      return Keys({"x", f10, "L16", Ext(kF4), f2, down, f2, Ext(kF5), f2});
    case 1:  // the printer items, twice each (Tab takes the letter again)
      return Keys({"x", f10, "E", "\t", f10, "L20", "\t", "30", f10, "E", Ext(kF6), f2});
    case 2:  // continuous paper, the job chart and the notes
      return Keys({"x", f10, "L00", Ext(kF7), "\r", f2, Ext(kF9), f2, Ext(kF4), f2, f2});
    default:  // a fixup printed, then the help frame, which only beeps
      return Keys({"x", Ext(kF4), Ext(kF3), "ABC", f2, Ext(kF1), f2, Ext(kF4), f2});
  }
}

// The keys of CheckStatusFile: every frame drawn in the colours of the
// record, the colour item (DATE/TIME becomes 05, Enter ends the item), and
// the summary chart again in the converted colours.
std::string StatusScript() {
  using namespace key;
  return Keys({"x", Ext(kF4), Ext(kDown), Ext(kF5), Ext(kF6), Ext(kF7), "R", "\r", Ext(kF9),
               Ext(kF1), Ext(kF10), "C", "05", "\r", Ext(kF4), Ext(kF1)});
}

// The header line and FORMAT colour that the status record `data` gives
// once the configuration frame has been left.
constexpr int kHeaderOffset = 24;
constexpr int kHeaderLength = 78;
constexpr int kFormatOffset = 112;

std::string ExpectedHeader(const uint8_t* data, size_t size) {
  if (size == 0) return std::string(26, ' ') + "VELDT Schedule Systems" + std::string(30, ' ');
  std::string header(kHeaderLength, '\0');
  for (int i = 0; i < kHeaderLength; ++i)
    if (static_cast<size_t>(kHeaderOffset + i) < size)
      header[i] = static_cast<char>(data[kHeaderOffset + i]);
  return header;
}

uint8_t ExpectedFormatColour(const uint8_t* data, size_t size) {
  uint8_t colour = 7;
  if (size > 0) colour = static_cast<size_t>(kFormatOffset) < size ? data[kFormatOffset] : 0;
  return static_cast<uint8_t>((colour % 100) & 0x0F);
}

std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// The pieces of key decoder output of one Feed or TimeOut call.
std::string CheckOneKey(const std::vector<uint8_t>& keys, size_t from, bool time_out) {
  const size_t count = keys.size() - from;
  if (count == 0) return "";
  char text[96];
  if (time_out) {
    if (count == 1 && keys[from] == 0x1B) return "";
    std::snprintf(text, sizeof text, "a time-out gave %zu bytes, first %02X", count, keys[from]);
    return text;
  }
  if (count == 1 && keys[from] != 0 && keys[from] != '\n') return "";
  if (count == 2 && keys[from] == 0 && keys[from + 1] != 0) return "";
  std::snprintf(text, sizeof text, "one byte gave %zu bytes: %02X %02X", count, keys[from],
                count > 1 ? keys[from + 1] : 0);
  return text;
}

// Decodes the input; with `fresh_at_rest` a new decoder takes over at every
// point where nothing is pending. Returns the first broken invariant.
std::string Decode(const uint8_t* data, size_t size, bool fresh_at_rest,
                   std::vector<uint8_t>* keys) {
  KeyDecoder decoder;
  for (size_t i = 0; i < size; ++i) {
    if (fresh_at_rest && !decoder.Pending()) decoder = KeyDecoder();
    const size_t before = keys->size();
    const bool pause = data[i] == kPauseByte;
    if (pause) {
      if (decoder.Pending()) decoder.TimeOut(keys);
      if (decoder.Pending()) return "still pending after a time-out";
    } else {
      decoder.Feed(data[i], keys);
    }
    std::string error = CheckOneKey(*keys, before, pause);
    if (!error.empty()) {
      char where[48];
      std::snprintf(where, sizeof where, " (input byte %zu)", i);
      return error + where;
    }
  }
  if (decoder.Pending()) decoder.TimeOut(keys);  // the input ends with a pause
  return "";
}

}  // namespace

const std::string& SmallPrintFile() {
  static const std::string file = [] {
    const std::string pages[] = {
        Lines({"PERMITS AND DESIGN              SMALL HOUSE - SCHEDULE   STATUS 06/12/87 17:00", "",
               "START          FINISH         ACTIVITY        DESCRIPTION",
               "02/16/87*08:00 02/25/87*17:00 FINAL DRAWINGS  Construction set, rev C",
               "03/02/87*12:00 03/02/87*12:00*BUILDING PERMIT Permit posted at the entrance",
               "03/02/87*08:00L03/04/87*17:00NSOIL TEST       Two borings, lab report to follow",
               "", "  Remark:\twithout dates", "                                    Page 1"}),
        Lines({"ROOFING                         SMALL HOUSE - SCHEDULE   STATUS 06/12/87 17:00",
               "06/03/87*08:00K06/10/87 17:00*DORMERS         Two shed dormers, headers late",
               "06/11/87 08:00 06/16/87 17:00 SHINGLES        Architectural shingles",
               "06/19/87 17:00 06/19/87*17:00ADRIED-IN        Weather-tight"}),
        Lines({"ACTIVITIES DRW ------------------ OWN CREWS ---------------------------"}),
        Lines({"ACTIVITIES FOR CARPENTERS       SMALL HOUSE - SCHEDULE   STATUS 06/12/87 17:00",
               "START          FINISH         ACTIVITY        JOB                           UNITS",
               "03/25/87*08:00L03/27/87*17:00 FORM FOOTINGS   FOUNDATIONS                      3",
               "05/26/87*08:00 05/28/87*17:00 ROOF TRUSSES    FRAMING - ROOF                  10",
               "06/03/87*08:00 06/10/87 17:00 DORMERS         FRAMING - ROOF                   3"}),
        Lines({"ACTIVITIES FOR LABORERS         SMALL HOUSE - SCHEDULE   STATUS 06/12/87 17:00",
               "03/05/87*08:00203/09/87*17:00 CLEAR AND GRUB  SITE PREPARATION                 2",
               "03/09/87*08:00 03/09/87*17:00 STANDBY         SITE PREPARATION              ----"}),
        Lines({"ACTIVITIES SUB OWN CREWS        SMALL HOUSE - SCHEDULE   STATUS 06/12/87 17:00"}),
        Lines({"ACTIVITIES TOT ALL LABOUR       SMALL HOUSE - SCHEDULE   STATUS 06/12/87 17:00"}),
    };
    std::string bytes;
    for (const std::string& page : pages) bytes += (bytes.empty() ? "" : "\f") + page;
    return bytes;
  }();
  return file;
}

std::string CheckCharts(Workspace& workspace, const uint8_t* data, size_t size) {
  if (size == 0) return "";
  workspace.Hold({{"DEMO.PRT", Bytes(data + 1, size - 1)}});
  const std::string& keys = Script<ChartScript, kChartScriptCount>(data[0] % kChartScriptCount);
  return CheckScriptRun(RunProgram(workspace, keys));
}

std::string CheckCommandFile(Workspace& workspace, const uint8_t* data, size_t size) {
  workspace.Hold({{"DEMO.PRT", SmallPrintFile()}, {"DEMO.GKB", Bytes(data, size)}});
  // A terminal, where a flush discards what was typed, and a user who
  // presses Esc at every kEscEvery-th use of the keyboard while the replay
  // runs, and types nothing once it is over. (An Esc then would run an exit
  // part, which may lead back into the start part and its "\x" for ever.)
  // The replay reads its file a byte at a time and polls the keyboard in a
  // loop at each new second: with a clock that stood still between waits,
  // only every kJumpsPerKeyboardPoll-th lap would poll.
  return CheckRun(RunProgram(workspace, "", [](FakeHost& host, const Planx& program) {
    host.read_ms = kReadMs;
    host.flush_discards_script = true;
    host.input_endless = true;
    host.before_keyboard_use = [&host, &program](int use) {
      host.input_endless = program.command.replay_active;
      if (host.input_endless && use % kEscEvery == 0) host.Type("\x1b");
    };
  }));
}

std::string CheckStatusFile(Workspace& workspace, const uint8_t* data, size_t size) {
  workspace.Hold({{"DEMO.PRT", SmallPrintFile()}, {"DEMO.STA", Bytes(data, size)}});
  static const std::string keys = StatusScript();
  RunResult run = RunProgram(workspace, keys);
  std::string error = CheckScriptRun(run);
  if (!error.empty()) return error;
  if (run.screen.size() != static_cast<size_t>(kVisibleCells)) return "no screen shown";
  const std::string header = ExpectedHeader(data, size);
  const uint8_t format = ExpectedFormatColour(data, size);
  for (int i = 0; i < kHeaderLength; ++i) {
    const Cell& cell = run.screen[1 + i];
    if (cell.ch == static_cast<uint8_t>(header[i]) && cell.attr == format) continue;
    char text[128];
    std::snprintf(text, sizeof text,
                  "row 0, column %d shows %02X in %02X; the header line has %02X in %02X", 1 + i,
                  cell.ch, cell.attr, static_cast<uint8_t>(header[i]), format);
    return text;
  }
  return "";
}

std::string CheckPrinter(Workspace& workspace, const uint8_t* data, size_t size) {
  if (size == 0) return "";
  workspace.Hold({{"DEMO.PRT", SmallPrintFile()}});
  PrinterHost host(workspace.directory() + "/", &workspace.folder(), data, size);
  host.Type(Script<PrinterScript, kPrinterScriptCount>(data[0] % kPrinterScriptCount));
  auto program = std::make_unique<Planx>(host);
  host.screen = &program->screen;
  RunResult run;
  run.exit_code = program->Run("DEMO");
  host.CloseAll();
  run.keys_left = host.KeysLeft();
  run.input_ended = host.input_ended;
  run.cursor = host.last_cursor;
  if (!host.error.empty()) return host.error;
  if (host.TerminationSignal() == 0) return CheckScriptRun(run);
  if (run.exit_code == 128 + host.signal) return "";
  char text[64];
  std::snprintf(text, sizeof text, "return code %d after signal %d", run.exit_code, host.signal);
  return text;
}

std::string CheckKeyDecoder(const uint8_t* data, size_t size) {
  std::vector<uint8_t> whole, fresh;
  std::string error = Decode(data, size, false, &whole);
  if (error.empty()) error = Decode(data, size, true, &fresh);
  if (!error.empty()) return error;
  if (whole != fresh) return "a decoder with nothing pending gave other keys than a new one";
  return "";
}

}  // namespace planx::fuzz

namespace planx::fuzz {

namespace {

// A print file in memory, as a reader's source and as a shared file.
class MemoryFile : public PrintFileSource, public SharedPrintFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t ReadBlock(uint32_t number, uint8_t* buffer) override {
    size_t got = 0;
    ReadAt(uint64_t{number} * kBlockSize, buffer, kBlockSize, &got);
    return got;
  }
  void PageSkipped() override {}
  bool SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds) override {
    *size = bytes_.size();
    *line_feeds = static_cast<uint64_t>(std::count(bytes_.begin(), bytes_.end(), '\n'));
    return true;
  }
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count, size_t* got) override {
    *got = offset >= bytes_.size() ? 0 : std::min<size_t>(count, bytes_.size() - offset);
    if (*got > 0) std::memcpy(buffer, bytes_.data() + offset, *got);
    return true;
  }

 private:
  std::string bytes_;
};

struct ScanOutcome {
  Span span;
  ReaderPlace place;
  std::string line;  // the report line at the end
  bool operator==(const ScanOutcome& other) const {
    return span.found == other.span.found && span.lines == other.span.lines &&
           place == other.place && line == other.line &&
           (!span.found || (std::memcmp(span.earliest, other.span.earliest, 14) == 0 &&
                            std::memcmp(span.latest, other.span.latest, 14) == 0));
  }
};

// Puts the reader at the start with LastLineEnd a form feed or not, the way
// a reading of a page before would leave it.
void StartReader(PrintFileReader& reader, bool after_form_feed) {
  reader.MoveTo(
      ReaderPlace{0, ReadMark{},
                  after_form_feed ? PrintFileReader::kFormFeed : PrintFileReader::kCarriageReturn});
}

ScanOutcome Outcome(const PrintFileReader& reader, const Span& span) {
  return ScanOutcome{
      span, reader.Place(),
      std::string(reinterpret_cast<const char*>(reader.ReportLine()), kReportLineLength)};
}

// Into how many pieces a file of `size` bytes is cut: 2, and 3 to 9 by its
// size, so that the inputs try every cut.
std::array<int, 2> CutsOf(size_t size) { return {2, 3 + static_cast<int>(size % 7)}; }

// FindHeading in pieces, as a whole and as the first piece with the rest
// kept, against the plain search.
std::string CheckHeadingSearch(MemoryFile& file, const std::string& bytes) {
  // The first byte of the file: some later headings may begin with it too.
  for (const uint8_t first : {bytes.empty() ? uint8_t{'A'} : static_cast<uint8_t>(bytes[0])}) {
    const auto matches = [first](const uint8_t* heading) { return heading[0] == first; };
    uint64_t from = 0, expected = 0;
    if (!PlainHeadingSearch(bytes, 0, matches, &from, &expected)) return "";
    for (const int pieces : CutsOf(bytes.size())) {
      const std::vector<uint64_t> starts = PieceStarts(file, bytes.size(), pieces, from);
      PrintFileReader reader(&file);
      const ReaderPlace page{from, MarkBefore(from), PrintFileReader::kFormFeed,
                             UnixLineEndsOf(file)};
      reader.MoveTo(page);
      const HeadingFound found =
          FindHeading(reader, file, starts, kToTheEnd, matches, PieceThreads::kNone);
      uint64_t kept = found.at;
      if (starts.size() > 1) {
        reader.MoveTo(page);
        const HeadingFound head =
            FindHeading(reader, file, {from}, starts[1], matches, PieceThreads::kNone);
        kept = head.at != 0 ? head.at : found.after_first;
      }
      if (found.at != expected || kept != expected) {
        char text[128];
        std::snprintf(
            text, sizeof text, "heading search in %zu pieces found %llu (kept: %llu), not %llu",
            starts.size(), static_cast<unsigned long long>(found.at),
            static_cast<unsigned long long>(kept), static_cast<unsigned long long>(expected));
        return text;
      }
    }
  }
  return "";
}

}  // namespace

namespace {

// The summary's page rows as the reader reads them from the start (the
// first page, then a SkipPage and the heading for each further row, and
// each line with SkipLine and ReadLine),
// against the same rows read ahead in pieces, one piece after the other
// here, from the end of one of those rows:
// the same headings, bars and places, and each piece ending where the next
// one begins.
std::string CheckPageRows(MemoryFile& file, uint64_t size) {
  MarkRule marks;
  marks.help_colour = 12;
  marks.flag_overdue = true;
  marks.now = ClockTime{1987, 3, 12, 10, 0, 0};
  marks.grid_colour = 7;
  ColumnTimes columns;
  UpdateColumnTimes(ColumnRule{ScheduleTime{87, 3, 10, 8, 0}, TimeStep{6, 0}, kSummaryBarWidth},
                    &columns);
  // The plain reading takes each line of a page with SkipLine and ReadLine.
  const auto read_row = [&](PrintFileReader& reader, PageRow* row) {
    std::memcpy(row->heading, reader.ReportLine(), kPageNameLength);
    uint8_t states[kSummaryBarWidth] = {};
    while (reader.SkipLine()) {
      const int end = reader.ReadLine();
      if (end == 0 || end == PrintFileReader::kFormFeed) break;
      if (reader.IsActivityLine()) MarkActivity(marks, columns, reader.ReportLine(), states);
    }
    ColumnCells(marks, states, row->bars);
    row->end = reader.Place();
  };
  const auto same = [](const PageRow& a, const PageRow& b) {
    return std::memcmp(a.heading, b.heading, sizeof a.heading) == 0 &&
           std::equal(std::begin(a.bars), std::end(a.bars), std::begin(b.bars)) && a.end == b.end;
  };

  PrintFileReader plain(&file);
  StartReader(plain, false);
  if (plain.ReadLine() == 0) return "";
  constexpr size_t kMostRows = 300;
  std::vector<PageRow> rows(1);
  read_row(plain, &rows[0]);
  while (rows.size() < kMostRows && plain.SkipPage() && plain.ReadLine() != 0)
    read_row(plain, &rows.emplace_back());
  const bool every_row = rows.size() < kMostRows;

  // One reading ahead a file, from the end of its first or of a middle row,
  // in pieces of up to 64 or 1024 bytes, chosen by the file's size, so that
  // the inputs try each.
  const size_t from = size % 2 == 0 ? 0 : rows.size() / 2;
  const uint64_t largest = size % 3 == 0 ? 1024 : 64;
  std::vector<PiecePages> pieces = AheadPieces(file, size, rows[from].end, largest);
  PieceSource source(&file);
  size_t next = from + 1;
  for (PiecePages& piece : pieces) {
    ReadPiecePages(&source, marks, columns, &piece);
    if (piece.mismatched) return "a piece of page rows does not end where the next begins";
    for (const PageRow& row : piece.rows) {
      if (next == rows.size()) {
        if (every_row) return "more rows read ahead than the reader reads";
        break;
      }
      if (!same(row, rows[next])) {
        char text[96];
        std::snprintf(text, sizeof text, "page row %zu read ahead from row %zu differs", next,
                      from);
        return text;
      }
      ++next;
    }
    if (piece.ends_file || next == rows.size()) break;
  }
  if (every_row && next != rows.size()) return "rows read ahead end early";
  return "";
}

// `starts` says from where the scans read: the start of the file as the
// first line of the file, after a form feed, or both.
enum class Starts { kFirstLine, kAfterFormFeed, kBoth };

std::string CheckPieceScansOf(const std::string& bytes, Starts starts_from) {
  const size_t size = bytes.size();
  MemoryFile file(bytes);
  // Where the pieces begin depends on the file and the cut only.
  const std::array<int, 2> cuts = CutsOf(size);
  const std::array<std::vector<uint64_t>, 2> starts_of = {PieceStarts(file, size, cuts[0]),
                                                          PieceStarts(file, size, cuts[1])};
  for (const bool by_pages : {false, true}) {
    auto scan = [by_pages](PrintFileReader& reader, uint64_t end, Span* span) {
      *span = Span{};
      if (by_pages) {
        ScanResourceSpan(reader, end, span);
      } else {
        ScanLineSpan(reader, end, span);
      }
    };
    for (const bool after_form_feed : {false, true}) {
      if (starts_from == (after_form_feed ? Starts::kFirstLine : Starts::kAfterFormFeed)) continue;
      PrintFileReader plain(&file);
      StartReader(plain, after_form_feed);
      Span plain_span;
      scan(plain, kToTheEnd, &plain_span);
      const ScanOutcome expected = Outcome(plain, plain_span);
      const uint8_t start_end =
          after_form_feed ? PrintFileReader::kFormFeed : PrintFileReader::kCarriageReturn;
      const Span byte_by_byte =
          by_pages ? PlainResourceSpan(bytes, start_end) : PlainLineSpan(bytes, start_end);
      if (!(ScanOutcome{byte_by_byte, expected.place, expected.line} == expected))
        return std::string(by_pages ? "resource page" : "line") +
               " scan differs from the byte-by-byte reading" +
               (after_form_feed ? " after a form feed" : "");
      for (size_t cut = 0; cut < cuts.size(); ++cut) {
        const int pieces = cuts[cut];
        const std::vector<uint64_t>& starts = starts_of[cut];
        PrintFileReader reader(&file);
        StartReader(reader, after_form_feed);
        std::vector<Span> spans(starts.size());
        const size_t scanned = ScanPieces(
            reader, file, starts, by_pages,
            [&](PrintFileReader& piece, uint64_t end, size_t index) {
              scan(piece, end, &spans[index]);
            },
            PieceThreads::kNone);
        Span span;
        for (size_t index = 0; index < scanned; ++index) TakeSpan(&span, spans[index]);
        if (!(Outcome(reader, span) == expected)) {
          char text[128];
          std::snprintf(text, sizeof text, "%s scan in %zu pieces (%d asked for)%s differs",
                        by_pages ? "resource page" : "line", starts.size(), pieces,
                        after_form_feed ? " after a form feed" : "");
          return text;
        }
      }
    }
  }
  const std::string rows_error = CheckPageRows(file, bytes.size());
  if (!rows_error.empty()) return rows_error;
  return CheckHeadingSearch(file, bytes);
}

}  // namespace

std::string CheckPieceScans(const uint8_t* data, size_t size, PieceScanForms forms) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // Chosen by size: the file as it is or with Unix line ends, read from the
  // first line or after a form feed.
  const bool every = forms == PieceScanForms::kEvery;
  const bool unix_only = !every && size / 3 % 2 == 1;
  const Starts starts = every               ? Starts::kBoth
                        : size / 5 % 2 == 0 ? Starts::kFirstLine
                                            : Starts::kAfterFormFeed;
  if (!unix_only) {
    const std::string error = CheckPieceScansOf(bytes, starts);
    if (!error.empty() || !every) return error;
  }
  // The same file with Unix line ends: every CR an LF.
  std::replace(bytes.begin(), bytes.end(), '\r', '\n');
  const std::string error = CheckPieceScansOf(bytes, starts);
  return error.empty() ? "" : error + " with Unix line ends";
}

}  // namespace planx::fuzz
