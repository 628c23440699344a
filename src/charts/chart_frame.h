// The frame that every bar chart shares: the three heading rows, the time
// axis with its label rows, the column rule of the bars, the data-row frame
// (separator and dot grid), the key loop with scrolling, window moves,
// rescaling, the graph start and header line edits, and the print
// continuation.
//
// A chart is a ChartKind: a table of its parameters and of the hooks that
// read its data. The frame calls the hooks; the hooks draw with the helpers
// below. The job notes are a ChartKind without a time axis: a list that
// scrolls as the charts do, with no graph start, scale or window moves.
//
// Control flow: RunChart and KeyLoop never return. A frame switch leaves
// them by the FrameSwitch transfer that the dispatcher throws from inside
// field entry. Redraw, ValidateAndDraw and RestartAndDraw return into the
// key loop that called them, so that a long session of keys does not pile
// up stack.
#pragma once

#include <cstdint>

#include "charts/column_rule.h"
#include "charts/kept_places.h"
#include "report/schedule_time.h"
#include "settings/configuration.h"

namespace planx {

class Planx;
class DosPrintSource;
struct ChartState;
struct ClockState;
struct Screen;
struct StatusRecord;

constexpr int kLastDataRow = 22;
constexpr uint8_t kSeparatorCharacter = 0xB3;  // "│"

struct ChartKind {
  int frame_key;      // current_frame_key while the chart waits for a command
  const char* title;  // row 1 from column 0, FORMAT colour
  int label_column;   // L: label k stands at columns L + 4k and L + 4k + 1
  int label_count;
  int axis_column;  // the separator; bar column j is at axis_column + 1 + j
  int bar_width;
  int auto_scale_steps;
  bool auto_scale_later_than;  // true: "later than" the span end; false: "not before"

  // The chart's own beginning: shows what is charted on row 1, scans the
  // print file (BeginScan first) and sets the span texts and the graph_start.
  // RestartAndDraw then shows the result and validates it.
  void (*restart)(Planx&, const ChartKind&);
  // Draws the fixed rows from `first_row` on; returns how many rows it used.
  int (*draw_fixed_rows)(Planx&, const ChartKind&, int first_row);
  // Draws the data rows from `first_row` down to row 22 at most, passing
  // over the first scroll_offset items; leaves the reader where the last
  // drawn row ended.
  void (*draw_data_rows)(Planx&, const ChartKind&, int first_row);
  // Down, first half: reads on to the next data row's item; false when there
  // is none (the frame then ends a print continuation).
  bool (*next_row)(Planx&, const ChartKind&);
  // Down, second half: after the frame has scrolled, draws that item on `row`.
  void (*draw_next_row)(Planx&, const ChartKind&, int row);
  // Extra command letters (upper case). True when the letter was taken; the
  // key loop then starts again. May be null.
  bool (*letter)(Planx&, const ChartKind&, uint8_t letter);

  // False for a list (the notes): rows 2 and 3 hold no graph start and
  // scale; there is no time axis, no G, S, + or - and no window move; the
  // restart is not a scan and is not validated; Redraw draws the data rows
  // only, over what stands there.
  bool time_axis = true;
  // True: current_frame_key is frame_key for the whole visit (the notes), not
  // only while the key loop waits for a command.
  bool frame_key_kept = false;
};

// ---- Frame flow

// Enter, then Restart, then the key loop.
[[noreturn]] void RunChart(Planx& planx, const ChartKind& kind);

// Enter: clears rows 0 to 23, sets scroll_offset to 0, marks the scale as
// not chosen and draws rows 0 to 2 (header line, title and, with a time
// axis, "GRAPH START: " and "SCALE: ").
void EnterChart(Planx& planx, const ChartKind& kind);

// kind.restart, ShowScanResult and ValidateAndDraw, repeated for as long as
// the graph start edit that an invalid graph_start asks for ends Backward.
// Without a time axis: kind.restart, then DrawListFromTop.
void RestartAndDraw(Planx& planx, const ChartKind& kind);

// A list (no time axis) from its first item: scroll_offset := 0, the fixed
// rows from row 3, heading_row_count, then the data rows.
void DrawListFromTop(Planx& planx, const ChartKind& kind);

// What a drawing follows; it decides the colour of the scale label and of a
// moved graph start: DATA BASE after a scan, KEYBOARD after a key.
enum class DrawnAfter { kScan, kKey };

// While the graph_start is invalid: "INVALID" and the graph start edit. False
// when that edit ended Backward (the caller restarts). Otherwise
// scroll_offset := 0, Redraw (after a key when an edit ran), true.
bool ValidateAndDraw(Planx& planx, const ChartKind& kind, DrawnAfter after);

// Chooses a scale if none is chosen, then draws the scale label, the label
// rows, the fixed rows and the data rows, and sets heading_row_count. Without
// a time axis only the data rows, below the heading_row_count rows.
void Redraw(Planx& planx, const ChartKind& kind, DrawnAfter after);

// The command loop: scrolling, window moves, scale keys, "H", "G"/"S", the
// chart's own letters and the print continuation. Ends a restart
// (restarting), whose keys typed ahead it keeps.
[[noreturn]] void KeyLoop(Planx& planx, const ChartKind& kind);

// After a restart for a changed print file (restarting): Down until the
// scroll_offset is the one kept at the restart or Down finds no further row.
// Nothing otherwise. The key loop ends the restart.
void ReturnToKeptRows(Planx& planx, const ChartKind& kind);

// Moves one data row down: kind.next_row, then scroll_offset + 1, the rows
// below the heading rows scroll up and kind.draw_next_row fills row 22.
// Without a further row it ends a print continuation (PrintJobFinished).
void Down(Planx& planx, const ChartKind& kind);

// ---- Kept places

// Puts `places` to use for the print file as `source` finds it now and
// `key` (KeptPlaces::Use); keeps nothing unless `keep` (the chart state's
// keep_places). Returns whether they are in use; `*version` (when given)
// receives the file's version.
bool UseKeptPlaces(DosPrintSource& source, bool keep, KeptPlaces* places, uint64_t key,
                   FileVersion* version = nullptr);

// ---- Helpers for the restart hooks

// Clears rows 3 to 23 and row 1 from column 49, and shows "STANDBY" at row 1,
// column 65 in the HELP colour.
void BeginScan(Screen& screen, StatusRecord& status);

// The clock's date and time as a date-time text "MM/DD/YY HH:MM".
void ClockDateTimeText(const ClockState& clock, uint8_t* text14);

// The date and time MM/DD/YY HH:MM at row 1, column 61 (DATE/TIME colour)
// and the graph_start at row 2, column 13 (DATA BASE colour).
void ShowScanResult(Screen& screen, StatusRecord& status, const ClockState& clock,
                    const ChartState& chart);

// Orders two date-time texts in the "MM/DD/YY HH:MM" layout (activity-line
// starts at column 0 and finishes at column 15 have it too) the way the span
// scans do: the year (columns 6-7), then month and day (0-4), then hour and
// minute (9-13), each compared as text; returns -1, 0 or 1.
int CompareSpanTexts(const uint8_t* a, const uint8_t* b);

// Copies a date-time text of 14 characters (the start at column 0 or the
// finish at column 15 of an activity line, a span text, the graph_start)
// with a blank between date and time: column 8 of an activity line holds a
// marker.
void CopyDateTimeText(const uint8_t* from, uint8_t* to);

// ---- The column rule (charts/column_rule.h)

// The rule for the chart's graph_start and scale.
ColumnRule RuleOf(const ChartState& chart, const ChartKind& kind);

// ---- Drawing a row

// What a chart row is drawn with: the screen, the colours of the status
// record (FORMAT for separator and dot grid, DATA BASE for the data), the
// plot characters and colours, and the chart state whose graph_start, scale
// and span texts the rows follow.
struct ChartCanvas {
  Screen& screen;
  StatusRecord& status;
  const PlotCharacters& plot;
  const ChartState& chart;
};

// The canvas of the program as it stands now.
ChartCanvas CanvasOf(Planx& planx);

// The span line of the summary and the job chart (their fixed row): the
// separator, and the TOP LINE character over the bar columns that an
// activity from the earliest_start to the latest_finish would cover. Returns 1.
int DrawSpanLine(const ChartCanvas& canvas, const ChartKind& kind, int row);

// The separator `character` at the axis column in the FORMAT colour.
void DrawSeparator(const ChartCanvas& canvas, const ChartKind& kind, int row, uint8_t character);
// The separator and the dot grid (a "." at every fourth bar column from 0)
// in the FORMAT colour.
void DrawRowFrame(const ChartCanvas& canvas, const ChartKind& kind, int row, uint8_t separator);
// `character` in `colour` over bar columns [first, end).
void DrawBar(const ChartCanvas& canvas, const ChartKind& kind, int row, int first, int end,
             uint8_t character, uint8_t colour);

// ---- The automatic scale

// The finest scale (from index 34 towards 1) for which `steps` columns from
// the graph start reach the span end: not before it, or later than it when
// `later_than`; index 0 when none does.
int ChooseScale(const ScheduleTime& graph_start, const ScheduleTime& span_end, int steps,
                bool later_than);

}  // namespace planx
