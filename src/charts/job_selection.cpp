#include "charts/job_selection.h"

#include <cstring>

#include "charts/chart_frame.h"
#include "console/field_entry.h"
#include "console/screen_writer.h"
#include "output/print_command.h"
#include "host/keys.h"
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
void ListHeading(Planx& planx, const uint8_t* heading) {
  JobState& job = planx.job;
  if (job.ListPagesFilled == job.ListPageRequested - 1) {
    WriteText(planx.screen, planx.DataBaseColour(), heading, kNameLength, job.ListCell);
  }
  job.ListCell += kListStep;
  if (job.ListCell >= kListEnd) {
    job.MoreNames = true;
    job.ListCell = kListStart;
    ++job.ListPagesFilled;
  }
}

// The first ComparePrefix characters of the name against the heading. A
// name whose first character is the zero byte, or a prefix of 0, matches
// nothing.
bool Matches(const JobState& job, const uint8_t* heading) {
  if (job.JobName[0] == 0 || job.ComparePrefix < 1) return false;
  for (int i = 0; i < job.ComparePrefix; ++i) {
    if ((job.JobName[i] & ~kCaseBit) != (heading[i] & ~kCaseBit)) return false;
  }
  return true;
}

void ShowFound(Planx& planx, const uint8_t* heading) {
  JobState& job = planx.job;
  std::memcpy(job.JobName, heading, kNameLength);
  std::memcpy(job.RememberedJob, heading, kNameLength);
  const uint8_t colour = planx.DataBaseColour();
  WriteText(planx.screen, colour, job.JobName, kNameLength, CellNumber(kNameRow, kNameColumn));
  ClearWindow(planx.screen, 1, 49, 1, 79, colour);
  ClearWindow(planx.screen, 3, 0, 23, 79, colour);
}

// After a search without a match: the next list page is requested when the
// one shown was filled completely, and the prompt says so when a list page
// was full.
void ShowNotFound(Planx& planx) {
  JobState& job = planx.job;
  if (job.ListPageRequested <= job.ListPagesFilled) {
    ++job.ListPageRequested;
    if (job.MoreNames) WriteText(planx.screen, planx.HelpColour(), kMoreNamesPrompt, 3, 65);
  }
  WriteText(planx.screen, planx.HelpColour(), "ENTER A NAME", kNameRow, 65);
}

// Reads every page heading from the start of the file, listing them, until
// one matches the name. True when one did.
bool Search(Planx& planx) {
  JobState& job = planx.job;
  PrintFileReader& reader = planx.reader;
  job.ListCell = kListStart;
  BeginScan(planx);
  job.MoreNames = false;
  job.ListPagesFilled = 0;
  reader.Rewind();
  for (;;) {
    reader.ReadLine();
    const uint8_t* heading = reader.ReportLine();
    ListHeading(planx, heading);
    if (Matches(job, heading)) {
      ShowFound(planx, heading);
      return true;
    }
    if (!reader.SkipPage()) {
      ShowNotFound(planx);
      return false;
    }
  }
}

// Whether the way the name entry ended asks for a search: Tab, a full field
// or Right past its end; Enter at any position; Down away from the first
// position. Backward keys, PgDn and Down at the first position do not.
bool SearchWanted(const FieldResult& result) {
  switch (result.outcome) {
    case EntryOutcome::kCompleted:
      return true;
    case EntryOutcome::kForward:
      return result.key == key::kEnter || (result.key == key::kDown && result.offset != 0);
    case EntryOutcome::kBackward:
      return false;
  }
  return false;
}

// Edits the name until a key asks for a search; the characters left of the
// cursor are then the ones compared.
void EnterJobName(Planx& planx) {
  for (;;) {
    planx.entry.EntryMode = entry_mode::kPlain | entry_mode::kBracketed;
    // A changed print file asks again, with the list of its pages.
    planx.shell.RestartKey =
        planx.shell.CurrentFrameKey == key::kF9 ? key::kF9 : key::kF7;
    const FieldResult result =
        FieldEntry(planx, planx.job.JobName, kNameRow, kNameColumn, kNameLength);
    planx.shell.RestartKey = 0;
    planx.entry.PageDownRepeat = 0;
    if (planx.print.PrintDone) {
      // F2 (in the notes frame) printed the screen; the name list has no
      // rows to continue with, and the name is asked for again.
      PrintJobFinished(planx);
      planx.entry.StartOffset = result.offset;
      continue;
    }
    if (SearchWanted(result)) {
      planx.job.ComparePrefix = result.offset;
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

void BeginJobSelection(Planx& planx) {
  planx.job.ListPageRequested = 1;
  planx.job.MoreNames = false;
  planx.entry.StartOffset = 0;
  planx.job.ComparePrefix = kNameLength;
}

void FindJob(Planx& planx, bool ask_first) {
  if (!ask_first && Search(planx)) return;
  do {
    EnterJobName(planx);
  } while (!Search(planx));
}

void OpenJobPage(Planx& planx) {
  PrintFileReader& reader = planx.reader;
  reader.ReturnToMark();
  planx.job.JobPageEnded = !TakeLineEnd(reader, reader.ReadLine());
}

bool NextJobActivity(Planx& planx) {
  PrintFileReader& reader = planx.reader;
  bool& ended = planx.job.JobPageEnded;
  while (!ended) {
    const int end = reader.ReadLine();
    const bool activity =
        end != 0 && end != PrintFileReader::kFormFeed && reader.IsActivityLine();
    ended = !TakeLineEnd(reader, end);
    if (activity) return true;
  }
  return false;
}

bool FindFirstActivity(Planx& planx) {
  PrintFileReader& reader = planx.reader;
  reader.ReturnToMark();
  reader.ReadLine();
  while (reader.SkipLine()) {
    const int end = reader.ReadLine();
    if (end == 0) return false;
    if (end != PrintFileReader::kFormFeed && reader.IsActivityLine()) {
      planx.job.JobPageEnded = !TakeLineEnd(reader, end);
      return true;
    }
  }
  return false;
}

}  // namespace planx
