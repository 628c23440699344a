#include "charts/job_selection.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

#include "charts/chart_frame.h"
#include "console/field_entry.h"
#include "host/keys.h"
#include "output/print_command.h"
#include "report/piece_scan.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"

namespace planx {

namespace {

constexpr int kNameLength = 30;
constexpr int kNameRow = 1;
constexpr int kNameColumn = 13;

// The name list: two names to a row at columns 5 and 45 from row 5; a list
// page is full when the next name would stand at row 22 column 40 or later,
// that is after 35 names.
constexpr int kListStart = CellNumber(5, 5);
constexpr int kListEnd = CellNumber(22, 40);
constexpr int kListStep = 40;

// Letters match whatever their case: bit 5 is cleared on both sides.
constexpr uint8_t kCaseBit = 0x20;

// The three display characters of the Enter key (a left-pointing triangle, a
// horizontal line and a lower right corner), then the text.
constexpr char kMoreNamesPrompt[] = "\x11\xC4\xD9 FOR MORE";

// Lists `heading` if the list page being filled is the one requested, and
// moves the list position on in any case.
void ListHeading(Screen& screen, StatusRecord& status, JobState& job, const uint8_t* heading) {
  if (job.list_pages_filled == job.list_page_requested - 1) {
    WriteText(screen, status.DataBaseColour(), heading, kNameLength, job.list_cell);
  }
  job.list_cell += kListStep;
  if (job.list_cell >= kListEnd) {
    job.more_names = true;
    job.list_cell = kListStart;
    ++job.list_pages_filled;
  }
}

// The first compare_prefix characters of the name against the heading. A
// name whose first character is the zero byte, or a prefix of 0, matches
// nothing.
bool Matches(const JobState& job, const uint8_t* heading) {
  if (job.job_name[0] == 0 || job.compare_prefix < 1) return false;
  for (int i = 0; i < job.compare_prefix; ++i) {
    if ((job.job_name[i] & ~kCaseBit) != (heading[i] & ~kCaseBit)) return false;
  }
  return true;
}

void ShowFound(Screen& screen, StatusRecord& status, JobState& job, const uint8_t* heading) {
  std::memcpy(job.job_name, heading, kNameLength);
  std::memcpy(job.remembered_job, heading, kNameLength);
  const uint8_t colour = status.DataBaseColour();
  WriteText(screen, colour, job.job_name, kNameLength, CellNumber(kNameRow, kNameColumn));
  ClearWindow(screen, 1, 49, 1, 79, colour);
  ClearWindow(screen, 3, 0, 23, 79, colour);
}

// After a search without a match: the next list page is requested when the
// one shown was filled completely, and the prompt says so when a list page
// was full.
void ShowNotFound(Screen& screen, StatusRecord& status, JobState& job) {
  if (job.list_page_requested <= job.list_pages_filled) {
    ++job.list_page_requested;
    if (job.more_names) WriteText(screen, status.HelpColour(), kMoreNamesPrompt, 3, 65);
  }
  WriteText(screen, status.HelpColour(), "ENTER A NAME", kNameRow, 65);
}

// ---- The search past the list page

// The reader as SkipPage leaves it when the form feed it takes is the byte
// just before `offset`: at the start of the page that follows, reading the
// file's line ends as `reader` does.
ReaderPlace PageStart(const PrintFileReader& reader, uint64_t offset) {
  return ReaderPlace{offset, MarkBefore(offset), PrintFileReader::kFormFeed,
                     reader.Place().unix_line_ends};
}

KeptJobSearch SearchKey(const JobState& job, const FileVersion& version, uint64_t rest_start) {
  KeptJobSearch key;
  key.valid = true;
  key.version = version;
  key.rest_start = rest_start;
  key.compare_prefix = job.compare_prefix;
  for (int i = 0; i < job.compare_prefix; ++i) key.name[i] = job.job_name[i] & ~kCaseBit;
  return key;
}

bool SameSearch(const KeptJobSearch& a, const KeptJobSearch& b) {
  return a.valid && b.valid && a.version == b.version && a.rest_start == b.rest_start &&
         a.compare_prefix == b.compare_prefix && std::memcmp(a.name, b.name, sizeof a.name) == 0;
}

// Where the first page from the reader's place (the start of a page) on
// begins whose heading matches the name; 0 when none does. What the pieces
// after the first found is kept for this name and settled version; with it
// only the first piece is read again.
uint64_t FindMatchingPage(PrintFileReader& reader, DosPrintSource& source, JobState& job) {
  const uint64_t from = reader.Place().offset;
  FileVersion version;
  const bool settled = source.Version(&version);
  const std::vector<uint64_t> starts =
      PieceStarts(source, version.size, PieceCount(version.size), from);
  const auto matches = [&job](const uint8_t* heading) { return Matches(job, heading); };

  const KeptJobSearch key = SearchKey(job, version, starts.size() > 1 ? starts[1] : 0);
  if (settled && starts.size() > 1 && SameSearch(job.kept_search, key)) {
    const HeadingFound first = FindHeading(reader, source, {from}, starts[1], matches);
    return first.at != 0 ? first.at : job.kept_search.found_at;
  }
  const HeadingFound found = FindHeading(reader, source, starts, kToTheEnd, matches);
  if (settled && found.in_pieces) {
    job.kept_search = key;
    job.kept_search.found_at = found.after_first;
  }
  return found.at;
}

// Once the list page asked for is complete, only the job's page or the end
// of the file can change what the search shows: puts the reader, standing
// at the start of a page, at the job's page if a later one matches, else at
// the last page, as the page-by-page reading would reach them. Stays where
// it is when the end of the file cannot be read.
void GoPastTheList(PrintFileReader& reader, DosPrintSource& source, JobState& job) {
  const uint64_t from = reader.Place().offset;
  const bool can_match = job.job_name[0] != 0 && job.compare_prefix >= 1;
  uint64_t target = can_match ? FindMatchingPage(reader, source, job) : 0;
  if (target == 0) {
    // Only the size is wanted, settled or not; one the host cannot tell
    // stays 0, and then no last page is found.
    FileVersion version;
    (void)source.Version(&version);
    if (!LastPageStart(source, version.size, &target)) target = 0;
  }
  reader.MoveTo(PageStart(reader, std::max(target, from)));
}

// Reads every page heading from the start of the file, listing them, until
// one matches the name. True when one did.
bool Search(Screen& screen, StatusRecord& status, PrintFileReader& reader, DosPrintSource& source,
            JobState& job) {
  job.list_cell = kListStart;
  BeginScan(screen, status);
  job.more_names = false;
  job.list_pages_filled = 0;
  reader.Rewind();
  bool past_the_list = false;
  for (;;) {
    reader.ReadLine();
    const uint8_t* heading = reader.ReportLine();
    ListHeading(screen, status, job, heading);
    if (Matches(job, heading)) {
      ShowFound(screen, status, job, heading);
      return true;
    }
    if (!reader.SkipPage()) {
      ShowNotFound(screen, status, job);
      return false;
    }
    if (!past_the_list && job.list_pages_filled >= job.list_page_requested) {
      past_the_list = true;
      GoPastTheList(reader, source, job);
    }
  }
}

// Whether the way the name entry ended asks for a search: Tab, a full field
// or Right past its end; Enter at any position; Down away from the first
// position. Backward keys, PgDn and Down at the first position do not.
bool SearchWanted(const FieldResult& result) {
  switch (result.outcome) {
    case EntryOutcome::kCompleted: return true;
    case EntryOutcome::kForward:
      return result.key == key::kEnter || (result.key == key::kDown && result.offset != 0);
    case EntryOutcome::kBackward: return false;
  }
  return false;
}

// Edits the name until a key asks for a search; the characters left of the
// cursor are then the ones compared.
void EnterJobName(FieldEntryServices& field_entry, ShellState& shell, PrintCommand& print_command,
                  JobState& job) {
  FieldEntryState& entry = field_entry.state;
  for (;;) {
    entry.entry_mode = entry_mode::kPlain | entry_mode::kBracketed;
    // A changed print file asks again, with the list of its pages.
    shell.restart_key = shell.current_frame_key == key::kF9 ? key::kF9 : key::kF7;
    const FieldResult result =
        FieldEntry(field_entry, job.job_name, kNameRow, kNameColumn, kNameLength);
    shell.restart_key = 0;
    entry.page_down_repeat = 0;
    if (print_command.state.print_done) {
      // F2 (in the notes frame) printed the screen; the name list has no
      // rows to continue with, and the name is asked for again.
      PrintJobFinished(print_command);
      entry.start_offset = result.offset;
      continue;
    }
    if (SearchWanted(result)) {
      job.compare_prefix = result.offset;
      return;
    }
  }
}

// Takes the end of the line that ReadLine has just read and returned `end`
// for. False when the line ended its page or the file. A line cut at 160
// columns ends its page when the rest of it reaches the form feed (unless
// it was the first line of a page, where LastLineEnd still holds the form
// feed before it).
bool TakeLineEnd(PrintFileReader& reader, int end) {
  if (end == 0 || end == PrintFileReader::kFormFeed) return false;
  const bool after_form_feed = reader.LastLineEnd() == PrintFileReader::kFormFeed;
  return reader.SkipLine() &&
         (after_form_feed || reader.LastLineEnd() != PrintFileReader::kFormFeed);
}

}  // namespace

HeadingFound FindHeading(PrintFileReader& reader, SharedPrintFile& file,
                         const std::vector<uint64_t>& starts, uint64_t end,
                         const std::function<bool(const uint8_t*)>& matches, PieceThreads threads) {
  std::vector<uint64_t> found(starts.size(), 0);
  std::atomic<size_t> first_found{starts.size()};
  auto search = [&](PrintFileReader& piece, uint64_t piece_end, size_t index) {
    found[index] = 0;
    piece_end = std::min(piece_end, end);
    do {
      if (first_found.load() < index) return;  // an earlier piece has a match
      const uint64_t at = piece.Place().offset;
      piece.ReadLine();
      if (matches(piece.ReportLine())) {
        found[index] = at;
        size_t first = first_found.load();
        while (index < first && !first_found.compare_exchange_weak(first, index)) {
        }
        return;
      }
    } while (piece.SkipPage() && piece.Place().offset < piece_end);
  };
  const size_t scanned = ScanPieces(reader, file, starts, true, search, threads);
  HeadingFound result;
  result.in_pieces = scanned > 1;
  for (size_t index = 0; index < scanned && result.at == 0; ++index) result.at = found[index];
  for (size_t index = 1; index < scanned && result.after_first == 0; ++index)
    result.after_first = found[index];
  return result;
}

void BeginJobSelection(JobState& job, FieldEntryState& entry) {
  job.list_page_requested = 1;
  job.more_names = false;
  entry.start_offset = 0;
  job.compare_prefix = kNameLength;
}

void FindJob(Planx& planx, bool ask_first) {
  const auto search = [&planx] {
    return Search(planx.screen, planx.status, planx.reader, planx.print_source, planx.job);
  };
  if (!ask_first && search()) return;
  do {
    EnterJobName(planx.field_entry, planx.shell, planx.print_command, planx.job);
  } while (!search());
}

void OpenJobPage(PrintFileReader& reader, bool* page_ended) {
  reader.ReturnToMark();
  *page_ended = !TakeLineEnd(reader, reader.ReadLine());
}

bool NextJobActivity(PrintFileReader& reader, bool* page_ended) {
  bool& ended = *page_ended;
  while (!ended) {
    const int end = reader.ReadLine();
    const bool activity = end != 0 && end != PrintFileReader::kFormFeed && reader.IsActivityLine();
    ended = !TakeLineEnd(reader, end);
    if (activity) return true;
  }
  return false;
}

bool FindFirstActivity(PrintFileReader& reader, bool* page_ended) {
  reader.ReturnToMark();
  reader.ReadLine();
  while (reader.SkipLine()) {
    const int end = reader.ReadLine();
    if (end == 0) return false;
    if (end != PrintFileReader::kFormFeed && reader.IsActivityLine()) {
      *page_ended = !TakeLineEnd(reader, end);
      return true;
    }
  }
  return false;
}

}  // namespace planx
