#include "charts/job_notes.h"

#include <cstring>

#include "charts/chart_frame.h"
#include "charts/job_selection.h"
#include "host/keys.h"
#include "report/activity_line.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"

namespace planx {

namespace {

// A listed line: the reference flag in screen column 0, column 1 blank, the
// note (line columns 30 to 107) from column 2.
constexpr int kNoteScreenColumn = 2;

// The next listed line of the job's page into the ReportLine: an activity
// line with a reference flag, or any with `note_all`.
bool NextListedLine(PrintFileReader& reader, bool* page_ended, bool note_all) {
  while (NextJobActivity(reader, page_ended)) {
    if (note_all || reader.ReportLine()[activity_line::kReferenceFlag] != ' ') return true;
  }
  return false;
}

// The listed `line` over screen row `row`.
void WriteListedLine(Screen& screen, StatusRecord& status, const uint8_t* line, int row) {
  uint8_t text[kNoteScreenColumn + activity_line::kNoteLength];
  text[0] = line[activity_line::kReferenceFlag];
  text[1] = ' ';
  std::memcpy(text + kNoteScreenColumn, line + activity_line::kName, activity_line::kNoteLength);
  WriteText(screen, status.DataBaseColour(), text, sizeof text, CellNumber(row, 0));
}

// ---- The chart frame hooks

// N: a new name. (The first search, before any name entry, is JobNotes'.)
void RestartNotes(Planx& planx, const ChartKind&) { FindJob(planx, true); }

int DrawNotesHeading(Planx& planx, const ChartKind&, int row) {
  WriteText(planx.screen, planx.DataBaseColour(), "Notes:", row, 0);
  return 1;
}

// Lists the job's page from the line after the first scroll_offset listed
// lines, from `first_row` down to row 22 or the end of the page.
void ListNotes(Planx& planx, const ChartKind&, int first_row) {
  PrintFileReader& reader = planx.reader;
  bool* page_ended = &planx.job.job_page_ended;
  const bool note_all = planx.config.note_all;
  OpenJobPage(reader, page_ended);
  for (int skipped = 0; skipped < planx.chart.scroll_offset; ++skipped) {
    if (!NextListedLine(reader, page_ended, note_all)) return;
  }
  for (int row = first_row; row <= kLastDataRow && NextListedLine(reader, page_ended, note_all);
       ++row)
    WriteListedLine(planx.screen, planx.status, reader.ReportLine(), row);
}

// Down goes on while the last listing has not reached the end of the page.
bool NotesLeft(Planx& planx, const ChartKind&) { return !planx.job.job_page_ended; }

void ListNextNote(Planx& planx, const ChartKind&, int row) {
  PrintFileReader& reader = planx.reader;
  if (NextListedLine(reader, &planx.job.job_page_ended, planx.config.note_all))
    WriteListedLine(planx.screen, planx.status, reader.ReportLine(), row);
}

bool NotesLetter(Planx& planx, const ChartKind& kind, uint8_t letter) {
  if (letter != 'N') return false;
  RestartAndDraw(planx, kind);
  return true;
}

constexpr ChartKind NotesKind() {
  ChartKind kind{};
  kind.frame_key = key::kF9;
  kind.title = kJobTitle;
  kind.restart = RestartNotes;
  kind.draw_fixed_rows = DrawNotesHeading;
  kind.draw_data_rows = ListNotes;
  kind.next_row = NotesLeft;
  kind.draw_next_row = ListNextNote;
  kind.letter = NotesLetter;
  kind.time_axis = false;
  kind.frame_key_kept = true;
  return kind;
}

constexpr ChartKind kNotes = NotesKind();

}  // namespace

void JobNotes(Planx& planx) {
  planx.shell.current_frame_key = kNotes.frame_key;
  std::memcpy(planx.job.job_name, planx.job.remembered_job, sizeof planx.job.job_name);
  EnterChart(planx, kNotes);
  BeginJobSelection(planx.job, planx.entry);
  FindJob(planx, false);
  DrawListFromTop(planx, kNotes);
  ReturnToKeptRows(planx, kNotes);
  KeyLoop(planx, kNotes);
}

}  // namespace planx
