#include "charts/summary_chart.h"

#include <cstdio>
#include <cstring>

#include "charts/chart_frame.h"
#include "charts/page_rows.h"
#include "charts/span_scan.h"
#include "host/keys.h"
#include "report/conversions.h"
#include "report/report_pages.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"

namespace planx {

namespace {

constexpr int kBarWidth = kSummaryBarWidth;

// The markers that the ProjectSpan starts from, so that the first activity
// line sets both texts.
constexpr uint8_t kAfterEveryYear = 0xFF;
constexpr uint8_t kBeforeEveryYear = 0x00;

// ---- Restart: the ProjectSpan scan

void ScanProjectSpan(PrintFileReader& reader, DosPrintSource& source, ChartState& chart) {
  chart.earliest_start[date_time::kYear] = kAfterEveryYear;
  chart.latest_finish[date_time::kYear] = kBeforeEveryYear;
  SpanScanResult* kept = &chart.span_scans[static_cast<int>(SpanScan::kLines)];
  ApplySpan(ScanPrintFile(reader, source, kept, SpanScan::kLines), false, chart.earliest_start,
            chart.latest_finish);
}

void RestartSummary(Planx& planx, const ChartKind&) {
  WriteText(planx.screen, planx.DataBaseColour(), planx.shell.project.name, 8, CellNumber(1, 13));
  BeginScan(planx.screen, planx.status);
  ScanProjectSpan(planx.reader, planx.print_source, planx.chart);
  CopyDateTimeText(planx.chart.earliest_start, planx.chart.graph_start);
}

// ---- Page rows

MarkRule MarksOf(StatusRecord& status, const ConfigState& config, const ClockState& clock) {
  return MarkRule{status.HelpColour(), config.flag_overdue, clock.time, config.plot,
                  status.FormatColour()};
}

void DrawPageName(const ChartCanvas& canvas, int row, const uint8_t* heading) {
  const int first = PageNameColumn(heading);
  WriteText(canvas.screen, canvas.status.DataBaseColour(), heading + first, kPageNameLength - first,
            CellNumber(row, first));
}

// A page row: the page's name, the separator, the dot grid and over it the
// combined bars of its activity lines.
void DrawRow(const ChartCanvas& canvas, const ChartKind& kind, int row, const uint8_t* heading,
             const Cell* bars) {
  DrawPageName(canvas, row, heading);
  DrawSeparator(canvas, kind, row, kSeparatorCharacter);
  WriteCells(canvas.screen, bars, kBarWidth, CellNumber(row, kind.axis_column + 1));
}

// Draws the page whose heading the reader has just read, the row
// summary_row, and keeps what it drew. The reader stops at the form feed
// that ends the page, or at the end of the file.
void DrawPageRow(const ChartCanvas& canvas, PrintFileReader& reader, ChartState& chart,
                 const MarkRule& marks, const ChartKind& kind, int row) {
  PageRow cells;
  std::memcpy(cells.heading, reader.ReportLine(), kPageNameLength);
  uint8_t states[kBarWidth] = {};
  ColumnTimes& columns = chart.page_row_columns;
  UpdateColumnTimes(RuleOf(chart, kind), &columns);
  ReadPageStates(reader, marks, columns, states);
  ColumnCells(marks, states, cells.bars);
  cells.end = reader.Place();
  chart.drawn_page_rows.Keep(chart.summary_row, cells, columns.rule, marks);
  DrawRow(canvas, kind, row, cells.heading, cells.bars);
}

// Puts the reader at the start of row scroll_offset from the nearest place
// kept before it (from the start without one), keeping the places of the
// pages it passes. False when the file ends first.
bool GoToFirstRow(PrintFileReader& reader, ChartState& chart) {
  int& at = chart.summary_row;
  ReaderPlace place;
  if (chart.summary_places.Nearest(chart.scroll_offset, &at, &place)) {
    reader.MoveTo(place);
  } else {
    reader.Rewind();
    at = 0;
  }
  while (at < chart.scroll_offset) {
    reader.ReadLine();
    if (!reader.SkipPage()) return false;
    chart.summary_places.Keep(++at, reader.Place());
  }
  return true;
}

// The rows from the scroll_offset on. A row drawn last under the same rule
// and marks is drawn again as it was, without reading; the reader goes to
// a row that is not kept from where the row before it ended, or for the
// first row from the nearest place kept before it, and is left where
// reading the last row would have left it.
void DrawPageRows(Planx& planx, const ChartKind& kind, int first_row) {
  PrintFileReader& reader = planx.reader;
  ChartState& chart = planx.chart;
  const ChartCanvas canvas = CanvasOf(planx);
  // The marks as they stand when each row is drawn: the clock may move on.
  const auto marks = [&planx] { return MarksOf(planx.status, planx.config, planx.clock); };
  DrawnRows& drawn = chart.drawn_page_rows;
  FileVersion version;
  const bool in_use =
      UseKeptPlaces(planx.print_source, chart.keep_places, &chart.summary_places, 0, &version);
  UpdateColumnTimes(RuleOf(planx.chart, kind), &chart.page_row_columns);
  drawn.Use(in_use, version, chart.page_row_columns.rule, marks());
  // The row summary_row as drawn before; the reader has not gone to it.
  const PageRow* kept = drawn.Find(chart.scroll_offset);
  if (kept == nullptr && !GoToFirstRow(reader, chart)) return;
  int& at = chart.summary_row;
  at = chart.scroll_offset;
  for (int row = first_row; row < kLastDataRow; ++row) {
    if (kept != nullptr) {
      DrawRow(canvas, kind, row, kept->heading, kept->bars);
    } else {
      if (reader.ReadLine() == 0) return;
      DrawPageRow(canvas, reader, chart, marks(), kind, row);
    }
    const PageRow* next = drawn.Find(at + 1);
    if (next == nullptr) {
      if (kept != nullptr) reader.MoveTo(kept->end);
      if (!reader.SkipPage()) return;
      chart.summary_places.Keep(at + 1, reader.Place());
    }
    ++at;
    kept = next;
  }
  if (kept != nullptr) {
    DrawRow(canvas, kind, kLastDataRow, kept->heading, kept->bars);
    reader.MoveTo(kept->end);
  } else if (reader.ReadLine() != 0) {
    DrawPageRow(canvas, reader, chart, marks(), kind, kLastDataRow);
  }
}

// During a print continuation the rows come from the rows read ahead, and
// the reader is put where reading the row would have left it.
bool NextPage(Planx& planx, const ChartKind& kind) {
  PrintFileReader& reader = planx.reader;
  ChartState& chart = planx.chart;
  chart.page_row_ahead = false;
  if (planx.print.print_done) {
    UpdateColumnTimes(RuleOf(planx.chart, kind), &chart.page_row_columns);
    // The size as it is now, settled or not (0 when the host cannot tell).
    const auto size_of = [&planx] {
      FileVersion version;
      (void)planx.print_source.Version(&version);
      return version.size;
    };
    if (planx.rows_ahead.Next(planx.print_source, size_of, reader.Place(), chart.page_row_columns,
                              MarksOf(planx.status, planx.config, planx.clock),
                              &chart.next_page_row)) {
      reader.MoveTo(chart.next_page_row.end);
      chart.page_row_ahead = true;
      ++chart.summary_row;
      return true;
    }
  }
  if (!reader.SkipPage()) return false;
  chart.summary_places.Keep(++chart.summary_row, reader.Place());
  return reader.ReadLine() != 0;
}

void DrawNextPageRow(Planx& planx, const ChartKind& kind, int row) {
  ChartState& chart = planx.chart;
  const ChartCanvas canvas = CanvasOf(planx);
  if (!chart.page_row_ahead) {
    DrawPageRow(canvas, planx.reader, chart, MarksOf(planx.status, planx.config, planx.clock), kind,
                row);
    return;
  }
  chart.page_row_ahead = false;
  DrawRow(canvas, kind, row, chart.next_page_row.heading, chart.next_page_row.bars);
}

constexpr ChartKind kSummary = {
    key::kF4,
    "PROJECT    : ",
    30,  // label column
    13,  // labels
    30,  // axis column
    kBarWidth,
    48,     // automatic-scale steps
    false,  // not before the span end
    RestartSummary,
    [](Planx& planx, const ChartKind& kind, int row) {
      return DrawSpanLine(CanvasOf(planx), kind, row);
    },
    DrawPageRows,
    NextPage,
    DrawNextPageRow,
    nullptr,
};

}  // namespace

void SummaryChart(Planx& planx) { RunChart(planx, kSummary); }

}  // namespace planx
