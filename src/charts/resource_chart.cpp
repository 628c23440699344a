#include "charts/resource_chart.h"

#include <cstring>

#include "charts/span_scan.h"
#include "report/activity_line.h"
#include "report/conversions.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"

namespace planx {

namespace {

constexpr int kNameColumn = 15;  // the row's name: heading columns 15 to 29
constexpr int kNameLength = 15;
constexpr int kTextColumn = 30;  // a text page's row: heading columns 30 to 93
constexpr int kTextLength = 64;
constexpr int kFirstCellColumn = 16;  // cell k at screen columns 16 + 4k to 19 + 4k

// The markers that the span starts from, so that the first activity line
// sets both texts.
constexpr uint8_t kAfterEveryYear = 0xFF;
constexpr uint8_t kBeforeEveryYear = 0x00;

// ---- The span scan

// False when no resource page holds an activity line.
bool ScanResourceSpan(PrintFileReader& reader, DosPrintSource& source, ChartState& chart) {
  chart.earliest_start[date_time::kYear] = kAfterEveryYear;
  chart.latest_finish[date_time::kYear] = kBeforeEveryYear;
  SpanScanResult* kept = &chart.span_scans[static_cast<int>(SpanScan::kResourcePages)];
  const Span span = ScanPrintFile(reader, source, kept, SpanScan::kResourcePages);
  ApplySpan(span, true, chart.earliest_start, chart.latest_finish);
  return span.found;
}

// ---- The page loop

// Where the page loop stands: the screen row last written (the next row
// page goes one below) and the row pages still to be passed over.
struct PageLoop {
  int row;
  int to_pass_over;
};

void WriteRowName(const ChartCanvas& canvas, const ChartKind& kind, int row,
                  const uint8_t* heading) {
  WriteText(canvas.screen, canvas.status.DataBaseColour(), heading + kNameColumn, kNameLength,
            CellNumber(row, 0));
  DrawSeparator(canvas, kind, row, kSeparatorCharacter);
}

void WriteCells(const ChartCanvas& canvas, int row, const CellValues& values) {
  uint8_t text[4 * kCellCount];
  for (int k = 0; k < kCellCount; ++k) CellText(values[k], text + 4 * k);
  WriteText(canvas.screen, canvas.status.DataBaseColour(), text, sizeof text,
            CellNumber(row, kFirstCellColumn));
}

void WriteTextRow(const ChartCanvas& canvas, int row, const uint8_t* heading) {
  WriteText(canvas.screen, canvas.status.DataBaseColour(), heading + kTextColumn, kTextLength,
            CellNumber(row, kFirstCellColumn));
}

// The reader stands after a page that has put the running_totals to 0: the
// place is kept with the rows read up to it.
void KeepTotalsStart(ChartState& chart, const PrintFileReader& reader) {
  chart.resource_places.Keep(chart.resource_rows_read, reader.Place());
}

// Reads pages from where the reader stands until a row page has been
// written on row 22 or the file ends (resource_file_ended). Clear pages and
// pages of other kinds give no row; row pages passed over still add to the
// running_totals. Counts the row pages read in resource_rows_read. The reader
// is left after the form feed of the last page.
void RunPageLoop(Planx& planx, const ChartKind& kind, PageLoop loop, RowValues row_values) {
  PrintFileReader& reader = planx.reader;
  ChartState& chart = planx.chart;
  const ChartCanvas canvas = CanvasOf(planx);
  chart.resource_file_ended = false;
  for (;;) {
    const int heading_end = reader.ReadLine();
    if (heading_end == 0) break;
    const ResourcePage page = ResourcePageOf(reader.ReportLine());
    if (page == ResourcePage::kClear) chart.running_totals.fill(0);
    if (page == ResourcePage::kNone || page == ResourcePage::kClear) {
      if (!reader.SkipPage()) break;
      if (page == ResourcePage::kClear) KeepTotalsStart(chart, reader);
      continue;
    }
    ++chart.resource_rows_read;

    const bool shown = loop.to_pass_over == 0;
    if (shown) {
      ++loop.row;
      WriteRowName(canvas, kind, loop.row, reader.ReportLine());
      if (page == ResourcePage::kText) WriteTextRow(canvas, loop.row, reader.ReportLine());
    } else {
      --loop.to_pass_over;
    }
    CellValues values{};
    if (page == ResourcePage::kResource) {
      row_values(planx, kind, heading_end, &values);
      for (int k = 0; k < kCellCount; ++k) chart.running_totals[k] += values[k];
    } else if (page != ResourcePage::kText) {
      values = chart.running_totals;
      if (page == ResourcePage::kTotal) chart.running_totals.fill(0);
    }
    if (shown && page != ResourcePage::kText) WriteCells(canvas, loop.row, values);
    if (!reader.SkipPage()) break;
    if (page == ResourcePage::kTotal) KeepTotalsStart(chart, reader);
    if (shown && loop.row == kLastDataRow) return;
  }
  chart.resource_file_ended = true;
}

}  // namespace

// ---- Cells

void CellText(uint32_t value, uint8_t* out4) {
  if (value >= 10000) {
    out4[0] = 'x';
    value %= 1000;
    for (int i = 3; i >= 1; --i, value /= 10) out4[i] = static_cast<uint8_t>('0' + value % 10);
    return;
  }
  if (value == 0) {
    std::memcpy(out4, "   .", 4);
    return;
  }
  for (int i = 3; i >= 0; --i, value /= 10)
    out4[i] = value == 0 ? ' ' : static_cast<uint8_t>('0' + value % 10);
}

CellBoundaries CellBoundariesFrom(const ScheduleTime& graph_start, const TimeStep& step) {
  CellBoundaries cells;
  cells.at[0] = graph_start;
  for (int k = 1; k <= kCellCount; ++k) {
    cells.at[k] = cells.at[k - 1];
    AddSteps(&cells.at[k], step, 4);
  }
  return cells;
}

int CellOf(const CellBoundaries& cells, const ScheduleTime& time) {
  if (time < cells.at[0]) return -1;
  for (int k = 0; k < kCellCount; ++k)
    if (time < cells.at[k + 1]) return k;
  return -1;
}

// ---- The chart frame hooks

void RestartResourceChart(Planx& planx, const ChartKind& kind) {
  WriteText(planx.screen, planx.DataBaseColour(), planx.shell.project.name, 8,
            CellNumber(1, static_cast<int>(std::strlen(kind.title))));
  BeginScan(planx.screen, planx.status);
  ChartState& chart = planx.chart;
  chart.resource_span_empty = !ScanResourceSpan(planx.reader, planx.print_source, chart);
  if (chart.resource_span_empty) {
    // Nothing to chart: the window starts at the present, and the span end
    // that the automatic scale must reach is that same moment, so that the
    // scale is the finest. The earliest start keeps its marker.
    ClockDateTimeText(planx.clock, chart.graph_start);
    CopyDateTimeText(chart.graph_start, chart.latest_finish);
  } else {
    CopyDateTimeText(chart.earliest_start, chart.graph_start);
  }
}

int DrawResourceSpanLine(const ChartCanvas& canvas, const ChartKind& kind, int row) {
  DrawSeparator(canvas, kind, row, kSeparatorCharacter);
  const ChartState& chart = canvas.chart;
  if (chart.resource_span_empty) return 1;
  const ColumnRule rule = RuleOf(chart, kind);
  const ScheduleTime earliest = GraphStartToTime(chart.earliest_start);
  const ScheduleTime latest = GraphStartToTime(chart.latest_finish);
  ScheduleTime time = rule.graph_start;
  for (int i = 0; i < 3; ++i) SubtractStep(&time, rule.step);
  if (time > latest) return 1;
  int first = kFirstCellColumn;
  for (; first < kScreenColumns && time < earliest; ++first) AddStep(&time, rule.step);
  // Up to and including the first column that is not before the latest finish.
  int end = first;
  while (end < kScreenColumns) {
    const bool last = !(time < latest);
    AddStep(&time, rule.step);
    ++end;
    if (last) break;
  }
  const PlotCharacters& plot = canvas.plot;
  DrawBar(canvas, kind, row, first - kFirstCellColumn, end - kFirstCellColumn,
          plot.character[kTopLine], plot.colour[kTopLine]);
  return 1;
}

// The page loop starts at the nearest place kept before the scroll_offset's
// row, where the running_totals are 0 as at the start of the file.
void DrawResourceRows(Planx& planx, const ChartKind& kind, int first_row, RowValues row_values) {
  ChartState& chart = planx.chart;
  chart.running_totals.fill(0);
  UseKeptPlaces(planx.print_source, chart.keep_places, &chart.resource_places, 0);
  ReaderPlace place;
  if (chart.resource_places.Nearest(chart.scroll_offset, &chart.resource_rows_read, &place)) {
    planx.reader.MoveTo(place);
  } else {
    planx.reader.Rewind();
    chart.resource_rows_read = 0;
  }
  RunPageLoop(planx, kind, PageLoop{first_row - 1, chart.scroll_offset - chart.resource_rows_read},
              row_values);
}

bool NextResourceRow(Planx& planx, const ChartKind&) { return !planx.chart.resource_file_ended; }

void DrawNextResourceRow(Planx& planx, const ChartKind& kind, int row, RowValues row_values) {
  RunPageLoop(planx, kind, PageLoop{row - 1, 0}, row_values);
}

}  // namespace planx
