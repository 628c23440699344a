#include "charts/job_notes.h"

#include <cstring>

#include "charts/job_selection.h"
#include "console/field_entry.h"
#include "console/screen_writer.h"
#include "output/print_command.h"
#include "host/keys.h"
#include "shell/planx.h"

namespace planx {

namespace {

constexpr int kFirstNoteRow = 4;
constexpr int kLastNoteRow = 22;
constexpr int kReferenceFlagColumn = 29;
constexpr int kNoteColumn = 30;
constexpr int kNoteLength = 78;  // line columns 30 to 107 at screen columns 2 to 79

void EnterNotes(Planx& planx) {
  planx.shell.CurrentFrameKey = key::kF9;
  std::memcpy(planx.job.JobName, planx.job.RememberedJob, sizeof planx.job.JobName);
  Screen& screen = planx.screen;
  ClearWindow(screen, 0, 0, 23, 79, planx.DataBaseColour());
  screen.CurrentAttribute = planx.FormatColour();
  WriteText(screen, planx.status.HeaderLine(), kHeaderLineLength, CellNumber(0, 1));
  WriteText(screen, kJobTitle, 1, 0);
  BeginJobSelection(planx);
}

// The next listed line of the job's page into the ReportLine: an activity
// line with a reference flag, or any with the note-all option.
bool NextListedLine(Planx& planx) {
  while (NextJobActivity(planx)) {
    if (planx.config.NoteAll || planx.reader.ReportLine()[kReferenceFlagColumn] != ' ')
      return true;
  }
  return false;
}

// The listed line in the ReportLine over screen row `row`: the reference
// flag in column 0, column 1 blank, the note from column 2.
void WriteListedLine(Planx& planx, int row) {
  const uint8_t* line = planx.reader.ReportLine();
  uint8_t text[2 + kNoteLength];
  text[0] = line[kReferenceFlagColumn];
  text[1] = ' ';
  std::memcpy(text + 2, line + kNoteColumn, kNoteLength);
  planx.screen.CurrentAttribute = planx.DataBaseColour();
  WriteText(planx.screen, text, sizeof text, CellNumber(row, 0));
}

// Lists the job's page from the line after the first ScrollOffset listed
// lines, from row 4 down to row 22 or the end of the page.
void ListNotes(Planx& planx) {
  OpenJobPage(planx);
  for (int skipped = 0; skipped < planx.chart.ScrollOffset; ++skipped) {
    if (!NextListedLine(planx)) return;
  }
  for (int row = kFirstNoteRow; row <= kLastNoteRow && NextListedLine(planx); ++row)
    WriteListedLine(planx, row);
}

// The job just found, listed from its first note.
void ShowNotes(Planx& planx) {
  planx.chart.ScrollOffset = 0;
  planx.output.HeadingRowCount = kFirstNoteRow;
  planx.screen.CurrentAttribute = planx.DataBaseColour();
  WriteText(planx.screen, "Notes:", 3, 0);
  ListNotes(planx);
}

// One line further, unless the last listing reached the end of the page
// (which ends a print continuation).
void NotesDown(Planx& planx) {
  if (planx.job.JobPageEnded) {
    if (planx.print.PrintDone) PrintJobFinished(planx);
    return;
  }
  ++planx.chart.ScrollOffset;
  ScrollWindowUp(planx.screen, kFirstNoteRow, 0, kLastNoteRow, 79, planx.DataBaseColour());
  if (NextListedLine(planx)) WriteListedLine(planx, kLastNoteRow);
}

// Up and PgUp: `rows` back, stopping at the first line; nothing there.
void NotesBack(Planx& planx, int rows) {
  int& offset = planx.chart.ScrollOffset;
  if (offset == 0) return;
  offset = offset > rows ? offset - rows : 0;
  ListNotes(planx);
}

void EditHeaderLine(Planx& planx) {
  planx.entry.EntryMode = entry_mode::kRaw | entry_mode::kBracketed | entry_mode::kPlain;
  FieldEntry(planx, planx.status.HeaderLine(), 0, 1, kHeaderLineLength);
}

// H and N; true when the letter was one of them and has been carried out.
bool NotesLetter(Planx& planx, uint8_t letter) {
  switch (letter) {
    case 'H':
      EditHeaderLine(planx);
      return true;
    case 'N':
      FindJob(planx, true);
      ShowNotes(planx);
      return true;
    default:
      return false;
  }
}

// How the command wait ended, when no letter was typed. Left, Right, Tab
// and Shift-Tab do nothing.
void ActOn(Planx& planx, const FieldResult& result) {
  if (result.outcome == EntryOutcome::kForward) {
    NotesDown(planx);
    return;
  }
  if (result.outcome != EntryOutcome::kBackward) return;
  switch (result.key) {
    case key::kUp:
      NotesBack(planx, 1);
      break;
    case key::kPgUp: {
      const int rows = 1 + planx.entry.PageUpRepeat;
      planx.entry.PageUpRepeat = 0;
      NotesBack(planx, rows);
      break;
    }
    case key::kHome:
      planx.chart.ScrollOffset = 0;
      ListNotes(planx);
      break;
    default:
      break;
  }
}

// Continues a print, then waits for a command and carries it out. Letters
// other than H and N are ignored and the wait goes on.
void NextCommand(Planx& planx) {
  for (;;) {
    while (planx.print.PrintDone) {
      PrintBottomRow(planx);
      NotesDown(planx);
    }
    uint8_t field = 0;
    const FieldResult result = FieldEntry(planx, &field, 25, 0, 1);
    if (result.outcome == EntryOutcome::kCompleted && field != 0) {
      if (planx.print.PrintDone) PrintJobFinished(planx);
      if (NotesLetter(planx, field)) return;
      continue;
    }
    ActOn(planx, result);
    return;
  }
}

}  // namespace

void JobNotes(Planx& planx) {
  EnterNotes(planx);
  FindJob(planx, false);
  ShowNotes(planx);
  for (;;) {
    FlushKeyboard(planx);
    planx.entry.EntryMode = entry_mode::kUpperCase;
    NextCommand(planx);
  }
}

}  // namespace planx
