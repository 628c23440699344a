#include "charts/chart_frame.h"

#include <cstring>

#include "console/field_entry.h"
#include "host/keys.h"
#include "output/print_command.h"
#include "report/activity_line.h"
#include "report/conversions.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"

namespace planx {

namespace {

constexpr int kLabelRowsTop = 4;
constexpr int kFirstListRow = 3;  // a list's fixed rows: below the title
// Scales run from coarse to fine: index 0 is the coarsest, and "+" raises the index.
constexpr int kFinestScale = kScaleCount - 1;
constexpr int kGraphStartRow = 2;
constexpr int kGraphStartColumn = 13;

// Columns that the window moves by.
constexpr int kSmallMove = 4;
constexpr int kLargeMove = 32;

void Write(Screen& screen, const char* text, int row, int column, uint8_t colour) {
  WriteText(screen, colour, text, row, column);
}

// The colour of the scale label, and of the graph start when a key moved
// it: the colour that the output before it was written in, which is DATA
// BASE on a drawing that follows a scan (ShowScanResult writes the graph
// start last) and KEYBOARD on one that follows a key (field entry writes
// in it once it has read a key).
uint8_t ColourAfter(StatusRecord& status, DrawnAfter after) {
  return after == DrawnAfter::kScan ? status.DataBaseColour() : status.KeyboardColour();
}

void ShowGraphStart(Screen& screen, const ChartState& chart, uint8_t colour) {
  WriteText(screen, colour, chart.graph_start, kGraphStartLength,
            CellNumber(kGraphStartRow, kGraphStartColumn));
}

TimeStep CurrentStep(const ChartState& chart) { return Scale(chart.scale_index).per_column; }

// ---- Label rows

struct LabelRow {
  uint8_t flag;
  const char* name;
};

constexpr LabelRow kLabelRows[] = {
    {kLabelYear, "YEAR"}, {kLabelMonth, "MONTH"},   {kLabelDay, "DAY"},
    {kLabelHour, "HOUR"}, {kLabelMinute, "MINUTE"},
};

uint8_t LabelField(const ScheduleTime& time, uint8_t flag) {
  switch (flag) {
    case kLabelYear: return time.year;
    case kLabelMonth: return time.month;
    case kLabelDay: return time.day;
    case kLabelHour: return time.hour;
    default: return time.minute;
  }
}

// The schedule slip as a step; minutes beyond 59 carry into the hours.
TimeStep SlipStep(const TimeStep& slip) {
  // For example, a slip of 1 hour 90 minutes becomes 2 hours 30 minutes.
  return TimeStep{static_cast<uint16_t>(slip.hours + slip.minutes / 60),
                  static_cast<uint8_t>(slip.minutes % 60)};
}

void DrawLabelRow(const ChartCanvas& canvas, const TimeStep& slip, const ChartKind& kind, int row,
                  const LabelRow& label) {
  Write(canvas.screen, label.name, row, kind.label_column - 7, canvas.status.FormatColour());
  ScheduleTime time = GraphStartToTime(canvas.chart.graph_start);
  AddStep(&time, SlipStep(slip));
  const TimeStep step = CurrentStep(canvas.chart);
  for (int k = 0; k < kind.label_count; ++k) {
    const int column = kind.label_column + 4 * k;
    uint8_t text[4] = {' ', ' ', ' ', ' '};
    TwoDigitText(LabelField(time, label.flag), text);
    const int count = kScreenColumns - column < 4 ? kScreenColumns - column : 4;
    if (count > 0)
      WriteText(canvas.screen, canvas.status.FormatColour(), text, count, CellNumber(row, column));
    AddSteps(&time, step, 4);
  }
}

// Returns the number of label rows drawn from row 4 on.
int DrawLabelRows(const ChartCanvas& canvas, const TimeStep& slip, const ChartKind& kind) {
  const uint8_t flags = Scale(canvas.chart.scale_index).label_flags;
  int row = kLabelRowsTop;
  for (const LabelRow& label : kLabelRows) {
    if ((flags & label.flag) == 0) continue;
    DrawLabelRow(canvas, slip, kind, row, label);
    ++row;
  }
  return row - kLabelRowsTop;
}

// ---- Graph start edit

// Keeps the blank between date and time a separator that the cursor skips
// for as long as the edit runs, however it is left.
class DateSeparatorSkipped {
 public:
  explicit DateSeparatorSkipped(uint8_t* text) : text_(text) {
    text_[date_time::kDateSeparator] = 0;
  }
  ~DateSeparatorSkipped() { text_[date_time::kDateSeparator] = ' '; }
  DateSeparatorSkipped(const DateSeparatorSkipped&) = delete;
  DateSeparatorSkipped& operator=(const DateSeparatorSkipped&) = delete;

 private:
  // Not owned: the text must outlive this object, whose destructor writes to it.
  uint8_t* text_;
};

// Edits the graph_start text; true when the edit ended Backward.
bool EditGraphStart(FieldEntryServices& field_entry, ChartState& chart) {
  field_entry.state.entry_mode = entry_mode::kNumeric | entry_mode::kBracketed;
  DateSeparatorSkipped separator(chart.graph_start);
  const FieldResult result = FieldEntry(field_entry, chart.graph_start, kGraphStartRow,
                                        kGraphStartColumn, kGraphStartLength);
  return result.outcome == EntryOutcome::kBackward;
}

// "G" or "S": the edit, then the chart for the new graph start, or a restart.
void GraphStartCommand(Planx& planx, const ChartKind& kind) {
  if (EditGraphStart(planx.field_entry, planx.chart) ||
      !ValidateAndDraw(planx, kind, DrawnAfter::kKey))
    RestartAndDraw(planx, kind);
}

void EditHeaderLine(FieldEntryServices& field_entry) {
  field_entry.state.entry_mode = entry_mode::kRaw | entry_mode::kBracketed | entry_mode::kPlain;
  FieldEntry(field_entry, field_entry.status.HeaderLine(), 0, 1, kHeaderLineLength);
}

// ---- Commands of the key loop

// A print continuation, if one runs, is over.
void EndContinuation(PageRowsAhead& rows_ahead, PrintCommand& print_command) {
  rows_ahead.Stop();
  if (print_command.state.print_done) PrintJobFinished(print_command);
}

void ChangeScale(Planx& planx, const ChartKind& kind, int delta) {
  const int index = planx.chart.scale_index + delta;
  if (index >= 0 && index <= kFinestScale) planx.chart.scale_index = index;
  Redraw(planx, kind, DrawnAfter::kKey);
}

// Moves the window by `columns` (negative: earlier) without validating.
void MoveWindow(Planx& planx, const ChartKind& kind, int columns) {
  ScheduleTime time = GraphStartToTime(planx.chart.graph_start);
  const TimeStep step = CurrentStep(planx.chart);
  AddSteps(&time, step, columns);
  for (int i = 0; i < -columns; ++i) SubtractStep(&time, step);
  TimeToGraphStart(time, planx.chart.graph_start);
  ShowGraphStart(planx.screen, planx.chart, ColourAfter(planx.status, DrawnAfter::kKey));
  Redraw(planx, kind, DrawnAfter::kKey);
}

// Up and PgUp: `rows` up, stopping at the top; nothing at the top.
void ScrollBack(Planx& planx, const ChartKind& kind, int rows) {
  int& offset = planx.chart.scroll_offset;
  if (offset == 0) return;
  offset = offset > rows ? offset - rows : 0;
  Redraw(planx, kind, DrawnAfter::kKey);
}

// A typed command letter; true when it was one and has been carried out.
bool CommandLetter(Planx& planx, const ChartKind& kind, uint8_t letter) {
  if (letter == 'H') {
    EditHeaderLine(planx.field_entry);
    return true;
  }
  if (kind.time_axis) {
    switch (letter) {
      case 'G':
      case 'S': GraphStartCommand(planx, kind); return true;
      case '+':
      case '=': ChangeScale(planx, kind, +1); return true;
      case '-':
      case '_': ChangeScale(planx, kind, -1); return true;
      default: break;
    }
  }
  return kind.letter != nullptr && kind.letter(planx, kind, letter);
}

// Waits on the hidden command field. `*letter` becomes the character typed,
// or 0 when the entry ended otherwise.
FieldResult WaitForCommand(FieldEntryServices& field_entry, ShellState& shell,
                           const ChartKind& kind, uint8_t* letter) {
  uint8_t field = 0;
  shell.current_frame_key = kind.frame_key;
  // A changed print file starts the chart again; the job chart with the
  // job it shows, which is the remembered one.
  shell.restart_key = kind.frame_key == key::kF7 ? key::kF8 : kind.frame_key;
  FieldResult result = FieldEntry(field_entry, &field, 25, 0, 1);
  shell.restart_key = 0;
  if (!kind.frame_key_kept) shell.current_frame_key = 0;
  *letter = result.outcome == EntryOutcome::kCompleted ? field : 0;
  return result;
}

void ActOnBackward(Planx& planx, const ChartKind& kind, int code) {
  switch (code) {
    case key::kUp: ScrollBack(planx, kind, 1); break;
    case key::kPgUp: {
      const int rows = 1 + planx.entry.page_up_repeat;
      planx.entry.page_up_repeat = 0;
      ScrollBack(planx, kind, rows);
      break;
    }
    case key::kHome:
      planx.chart.scroll_offset = 0;
      Redraw(planx, kind, DrawnAfter::kKey);
      break;
    case key::kLeft:
      if (kind.time_axis) MoveWindow(planx, kind, -kSmallMove);
      break;
    case key::kShiftTab:
      if (kind.time_axis) MoveWindow(planx, kind, -kLargeMove);
      break;
    default: break;
  }
}

// How the command wait ended, when no letter was typed.
void ActOn(Planx& planx, const ChartKind& kind, const FieldResult& result) {
  switch (result.outcome) {
    case EntryOutcome::kForward: Down(planx, kind); break;
    case EntryOutcome::kBackward: ActOnBackward(planx, kind, result.key); break;
    case EntryOutcome::kCompleted:
      if (!kind.time_axis) break;
      if (result.key == key::kRight) MoveWindow(planx, kind, kSmallMove);
      if (result.key == key::kTab) MoveWindow(planx, kind, kLargeMove);
      break;
  }
}

}  // namespace

// ---- Frame flow

void RunChart(Planx& planx, const ChartKind& kind) {
  // The order matters: EnterChart and ReturnToKeptRows both read Restarting, and the latter clears
  // it. Returning to the kept rows also scrolls, which needs the rows already drawn.
  EnterChart(planx, kind);
  RestartAndDraw(planx, kind);
  ReturnToKeptRows(planx, kind);
  KeyLoop(planx, kind);
}

void EnterChart(Planx& planx, const ChartKind& kind) {
  Screen& screen = planx.screen;
  ClearWindow(screen, 0, 0, 23, 79, planx.DataBaseColour());
  if (!planx.shell.restarting) planx.chart.scale_chosen = false;
  planx.chart.scroll_offset = 0;
  const uint8_t format = planx.FormatColour();
  WriteText(screen, format, planx.status.HeaderLine(), kHeaderLineLength, CellNumber(0, 1));
  WriteText(screen, format, kind.title, 1, 0);
  if (!kind.time_axis) return;
  WriteText(screen, format, "GRAPH START: ", kGraphStartRow, 0);
  WriteText(screen, format, "SCALE: ", kGraphStartRow, 61);
}

void RestartAndDraw(Planx& planx, const ChartKind& kind) {
  if (!kind.time_axis) {
    kind.restart(planx, kind);
    DrawListFromTop(planx, kind);
    return;
  }
  do {
    kind.restart(planx, kind);
    ShowScanResult(planx.screen, planx.status, planx.clock, planx.chart);
  } while (!ValidateAndDraw(planx, kind, DrawnAfter::kScan));
}

bool ValidateAndDraw(Planx& planx, const ChartKind& kind, DrawnAfter after) {
  while (!ValidateGraphStart(planx.chart.graph_start)) {
    Write(planx.screen, "INVALID", 3, 13, planx.HelpColour());
    if (EditGraphStart(planx.field_entry, planx.chart)) return false;
    after = DrawnAfter::kKey;
  }
  planx.chart.scroll_offset = 0;
  Redraw(planx, kind, after);
  return true;
}

void DrawListFromTop(Planx& planx, const ChartKind& kind) {
  planx.chart.scroll_offset = 0;
  const int row = kFirstListRow + kind.draw_fixed_rows(planx, kind, kFirstListRow);
  planx.output.heading_row_count = row;
  kind.draw_data_rows(planx, kind, row);
}

void Redraw(Planx& planx, const ChartKind& kind, DrawnAfter after) {
  if (!kind.time_axis) {
    kind.draw_data_rows(planx, kind, planx.output.heading_row_count);
    return;
  }
  ChartState& chart = planx.chart;
  if (!chart.scale_chosen) {
    chart.scale_index =
        ChooseScale(GraphStartToTime(chart.graph_start), GraphStartToTime(chart.latest_finish),
                    kind.auto_scale_steps, kind.auto_scale_later_than);
    chart.scale_chosen = true;
  }
  Screen& screen = planx.screen;
  ClearWindow(screen, 3, 0, 23, 79, planx.DataBaseColour());
  WriteText(screen, ColourAfter(planx.status, after),
            reinterpret_cast<const uint8_t*>(Scale(chart.scale_index).label), 8,
            CellNumber(kGraphStartRow, 68));
  int row = kLabelRowsTop + DrawLabelRows(CanvasOf(planx), planx.config.schedule_slip, kind);
  row += kind.draw_fixed_rows(planx, kind, row);
  planx.output.heading_row_count = row;
  kind.draw_data_rows(planx, kind, row);
}

void KeyLoop(Planx& planx, const ChartKind& kind) {
  // Rows read ahead for a print continuation are given up when the loop is
  // left by a frame switch.
  struct StopRowsAhead {
    PageRowsAhead& rows;
    ~StopRowsAhead() { rows.Stop(); }
  } stop_rows_ahead{planx.rows_ahead};
  // A restart for a changed print file keeps the keys typed meanwhile; each
  // command of the user's own discards those typed ahead of it.
  bool keep_type_ahead = planx.shell.restarting;
  planx.shell.restarting = false;
  for (;; keep_type_ahead = false) {
    if (!keep_type_ahead) FlushKeyboard(planx);
    planx.entry.entry_mode = entry_mode::kUpperCase;
    uint8_t letter = 0;
    for (;;) {
      if (letter != 0 && CommandLetter(planx, kind, letter)) break;
      if (planx.print.print_done) {
        PrintBottomRow(planx);
        Down(planx, kind);
        letter = 0;
        continue;
      }
      FieldResult result = WaitForCommand(planx.field_entry, planx.shell, kind, &letter);
      if (letter != 0) {
        EndContinuation(planx.rows_ahead, planx.print_command);
        continue;
      }
      ActOn(planx, kind, result);
      break;
    }
  }
}

void ReturnToKeptRows(Planx& planx, const ChartKind& kind) {
  if (!planx.shell.restarting) return;
  ChartState& chart = planx.chart;
  while (chart.scroll_offset < chart.kept_scroll_offset) {
    const int offset = chart.scroll_offset;
    Down(planx, kind);
    if (chart.scroll_offset == offset) break;
  }
}

void Down(Planx& planx, const ChartKind& kind) {
  if (!kind.next_row(planx, kind)) {
    EndContinuation(planx.rows_ahead, planx.print_command);
    return;
  }
  ++planx.chart.scroll_offset;
  ScrollWindowUp(planx.screen, planx.output.heading_row_count, 0, kLastDataRow, 79,
                 planx.DataBaseColour());
  kind.draw_next_row(planx, kind, kLastDataRow);
}

// ---- Kept places

bool UseKeptPlaces(DosPrintSource& source, bool keep, KeptPlaces* places, uint64_t key,
                   FileVersion* version) {
  FileVersion now;
  const bool in_use = source.Version(&now) && keep;
  places->Use(in_use, now, key);
  if (version != nullptr) *version = now;
  return in_use;
}

// ---- Helpers for the restart hooks

void BeginScan(Screen& screen, StatusRecord& status) {
  const uint8_t colour = status.DataBaseColour();
  ClearWindow(screen, 3, 0, 23, 79, colour);
  ClearWindow(screen, 1, 49, 1, 79, colour);
  Write(screen, "STANDBY", 1, 65, status.HelpColour());
}

void ClockDateTimeText(const ClockState& clock_state, uint8_t* text14) {
  // " MM/DD/YYYY HH:MM:SS " becomes "MM/DD/YY HH:MM".
  const uint8_t* clock = clock_state.text;
  std::memcpy(text14, clock + 1, 5);
  text14[5] = '/';
  std::memcpy(text14 + 6, clock + 9, 2);
  text14[8] = ' ';
  std::memcpy(text14 + 9, clock + 12, 5);
}

void ShowScanResult(Screen& screen, StatusRecord& status, const ClockState& clock,
                    const ChartState& chart) {
  uint8_t text[kGraphStartLength];
  ClockDateTimeText(clock, text);
  WriteText(screen, status.DateTimeColour(), text, kGraphStartLength, CellNumber(1, 61));
  ShowGraphStart(screen, chart, status.DataBaseColour());
}

int CompareSpanTexts(const uint8_t* a, const uint8_t* b) {
  struct Part {
    int column, length;
  };
  constexpr Part kParts[] = {{date_time::kYear, 2}, {date_time::kMonth, 5}, {date_time::kHour, 5}};
  for (const Part& part : kParts) {
    for (int i = part.column; i < part.column + part.length; ++i)
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void CopyDateTimeText(const uint8_t* from, uint8_t* to) {
  std::memcpy(to, from, kGraphStartLength);
  to[date_time::kDateSeparator] = ' ';
}

// ---- The column rule

ColumnRule RuleOf(const ChartState& chart, const ChartKind& kind) {
  return ColumnRule{GraphStartToTime(chart.graph_start), CurrentStep(chart), kind.bar_width};
}

// ---- Drawing a row

ChartCanvas CanvasOf(Planx& planx) {
  return ChartCanvas{planx.screen, planx.status, planx.config.plot, planx.chart};
}

int DrawSpanLine(const ChartCanvas& canvas, const ChartKind& kind, int row) {
  DrawSeparator(canvas, kind, row, kSeparatorCharacter);
  const ChartState& chart = canvas.chart;
  const CoveredSpan span =
      CoveredColumns(RuleOf(chart, kind), GraphStartToTime(chart.earliest_start),
                     GraphStartToTime(chart.latest_finish), nullptr);
  const PlotCharacters& plot = canvas.plot;
  DrawBar(canvas, kind, row, span.first, span.bar_end, plot.character[kTopLine],
          plot.colour[kTopLine]);
  return 1;
}

void DrawSeparator(const ChartCanvas& canvas, const ChartKind& kind, int row, uint8_t character) {
  WriteText(canvas.screen, canvas.status.FormatColour(), &character, 1,
            CellNumber(row, kind.axis_column));
}

void DrawRowFrame(const ChartCanvas& canvas, const ChartKind& kind, int row, uint8_t separator) {
  DrawSeparator(canvas, kind, row, separator);
  uint8_t grid[kMaxBarWidth];
  for (int j = 0; j < kind.bar_width; ++j) grid[j] = j % 4 == 0 ? '.' : ' ';
  WriteText(canvas.screen, canvas.status.FormatColour(), grid, kind.bar_width,
            CellNumber(row, kind.axis_column + 1));
}

void DrawBar(const ChartCanvas& canvas, const ChartKind& kind, int row, int first, int end,
             uint8_t character, uint8_t colour) {
  if (end <= first) return;
  uint8_t bar[kMaxBarWidth];
  std::memset(bar, character, static_cast<size_t>(end - first));
  WriteText(canvas.screen, colour, bar, end - first, CellNumber(row, kind.axis_column + 1 + first));
}

// ---- The automatic scale

int ChooseScale(const ScheduleTime& graph_start, const ScheduleTime& span_end, int steps,
                bool later_than) {
  // Tries the finest scale first and takes the first one whose steps reach the span end. If they
  // end exactly on it, the scale is accepted unless later_than is set. Index 0 is returned
  // untested, so a span too long for every other scale gets the coarsest.
  for (int index = kFinestScale; index >= 1; --index) {
    const TimeStep step = Scale(index).per_column;
    ScheduleTime time = graph_start;
    AddSteps(&time, step, steps);
    if (later_than ? time > span_end : !(time < span_end)) return index;
  }
  return 0;
}

}  // namespace planx
