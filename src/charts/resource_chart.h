// What the resource allocation chart (F5) and the resource level chart (F6)
// share: the pages they read, the span scan, the span line, the page loop
// that turns pages into rows of 16 cell values (with subtotal, total, text
// and clear pages), and the text of a cell.
//
// The print file holds one "ACTIVITIES FOR " page per resource. A chart
// supplies only what a resource page's row shows: the RowValues hook reads
// the page's activity lines and returns the 16 values.
#pragma once

#include <cstdint>

#include "charts/chart_frame.h"
#include "charts/level_sweep.h"
#include "report/print_file_reader.h"
#include "report/report_pages.h"
#include "report/schedule_time.h"

namespace planx {

class Planx;

// ---- Cells

// The four-character form of a cell value: up to 9999 the number
// right-aligned with leading blanks, 0 as "   ."; from 10000 "x" and the
// last three digits (10234 -> "x234").
void CellText(uint32_t value, uint8_t* out4);

// The 17 cell boundaries: boundary k is `graph_start` + 4k steps, found by
// stepping; cell k runs from boundary k up to, not including, boundary k + 1.
struct CellBoundaries {
  ScheduleTime at[kCellCount + 1];
};
CellBoundaries CellBoundariesFrom(const ScheduleTime& graph_start, const TimeStep& step);

// The cell that holds `time`, or -1 when it lies before the graph start or
// not before the end of the last cell.
int CellOf(const CellBoundaries& cells, const ScheduleTime& time);

// ---- The chart frame hooks

// A resource page's row: reads the page's lines after the heading
// (`heading_end` is what its ReadLine returned; see ForEachActivityLine) and
// fills `values`. The page loop adds them to the running_totals.
using RowValues = void (*)(Planx& planx, const ChartKind& kind, int heading_end,
                           CellValues* values);

// Restart: shows the ProjectName after the title (at the title's length),
// then scans the resource pages for the earliest start and the latest
// finish; the graph_start becomes the earliest start. When no resource page
// holds an activity line the span is empty: the graph_start and the latest
// finish become the clock's date and time (the automatic scale is then the
// finest), and no span line is drawn.
void RestartResourceChart(Planx& planx, const ChartKind& kind);

// The span line of the resource charts: the separator, and the TOP LINE
// character over the screen columns 16 + c, standing for graph_start +
// (c - 3) steps, from the first that is not before the earliest start to
// the first that is not before the latest finish; only the separator for
// an empty span. Returns 1 (one row).
int DrawResourceSpanLine(const ChartCanvas& canvas, const ChartKind& kind, int row);

// Redraw's data rows: resets the running_totals, rewinds, and runs the page
// loop from `first_row`, passing over the first scroll_offset row pages.
void DrawResourceRows(Planx& planx, const ChartKind& kind, int first_row, RowValues row_values);

// Down: false when the last page loop met the end of the file.
bool NextResourceRow(Planx& planx, const ChartKind& kind);

// Down, after the scroll: the page loop goes on from where it stopped until
// it has written a row on `row` or the file ends (the row then stays empty).
void DrawNextResourceRow(Planx& planx, const ChartKind& kind, int row, RowValues row_values);

// The ChartKind of a resource chart whose resource rows show `Row`.
template <RowValues Row>
constexpr ChartKind ResourceChartKind(int frame_key, const char* title) {
  return ChartKind{
      frame_key,
      title,
      18,     // first label column
      16,     // labels, the last at columns 78 and 79
      15,     // axis column
      64,     // bar width: screen columns 16 to 79
      59,     // automatic-scale steps
      false,  // not before the span end
      RestartResourceChart,
      [](Planx& planx, const ChartKind& kind, int row) {
        return DrawResourceSpanLine(CanvasOf(planx), kind, row);
      },
      [](Planx& planx, const ChartKind& kind, int first_row) {
        DrawResourceRows(planx, kind, first_row, Row);
      },
      NextResourceRow,
      [](Planx& planx, const ChartKind& kind, int row) {
        DrawNextResourceRow(planx, kind, row, Row);
      },
      nullptr,
  };
}

}  // namespace planx
