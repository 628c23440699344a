#include "charts/summary_chart.h"

#include <cstring>
#include <cstdio>

#include "charts/chart_frame.h"
#include "charts/page_rows.h"
#include "charts/span_scan.h"
#include "console/conversions.h"
#include "console/screen_writer.h"
#include "host/keys.h"
#include "report/report_pages.h"
#include "shell/planx.h"

namespace planx {

namespace {

constexpr int kBarWidth = kSummaryBarWidth;

// The markers that the ProjectSpan starts from, so that the first activity
// line sets both texts.
constexpr uint8_t kAfterEveryYear = 0xFF;
constexpr uint8_t kBeforeEveryYear = 0x00;

// ---- Restart: the ProjectSpan scan

void ScanProjectSpan(Planx& planx) {
  ChartState& chart = planx.chart;
  chart.EarliestStart[date_time::kYear] = kAfterEveryYear;
  chart.LatestFinish[date_time::kYear] = kBeforeEveryYear;
  ApplySpan(ScanPrintFile(planx, SpanScan::kLines), false, chart.EarliestStart,
            chart.LatestFinish);
}

void RestartSummary(Planx& planx, const ChartKind&) {
  WriteText(planx.screen, planx.DataBaseColour(), planx.shell.project.name, 8, CellNumber(1, 13));
  BeginScan(planx);
  ScanProjectSpan(planx);
  CopyDateTimeText(planx.chart.EarliestStart, planx.chart.GraphStart);
}

// ---- Page rows

MarkRule MarksOf(Planx& planx) {
  return MarkRule{planx.HelpColour(), planx.config.FlagOverdue, planx.clock.time,
                  planx.config.Plot, planx.FormatColour()};
}

void DrawPageName(Planx& planx, int row, const uint8_t* heading) {
  const int first = PageNameColumn(heading);
  WriteText(planx.screen, planx.DataBaseColour(), heading + first, kPageNameLength - first,
            CellNumber(row, first));
}

// A page row: the page's name, the separator, the dot grid and over it the
// combined bars of its activity lines.
void DrawRow(Planx& planx, const ChartKind& kind, int row, const uint8_t* heading,
             const Cell* bars) {
  DrawPageName(planx, row, heading);
  DrawSeparator(planx, kind, row, kSeparatorCharacter);
  WriteCells(planx.screen, bars, kBarWidth, CellNumber(row, kind.axis_column + 1));
}

// Draws the page whose heading the reader has just read. The reader stops
// at the form feed that ends the page, or at the end of the file.
void DrawPageRow(Planx& planx, const ChartKind& kind, int row) {
  PrintFileReader& reader = planx.reader;
  uint8_t heading[kPageNameLength];
  std::memcpy(heading, reader.ReportLine(), kPageNameLength);
  uint8_t states[kBarWidth] = {};
  ColumnTimes& columns = planx.chart.PageRowColumns;
  UpdateColumnTimes(RuleOf(planx, kind), &columns);
  const MarkRule marks = MarksOf(planx);
  ReadPageStates(reader, marks, columns, states);
  Cell bars[kBarWidth];
  ColumnCells(marks, states, bars);
  DrawRow(planx, kind, row, heading, bars);
}

void DrawPageRows(Planx& planx, const ChartKind& kind, int first_row) {
  PrintFileReader& reader = planx.reader;
  reader.Rewind();
  for (int skipped = 0; skipped < planx.chart.ScrollOffset; ++skipped) {
    reader.ReadLine();
    if (!reader.SkipPage()) return;
  }
  for (int row = first_row;; ++row) {
    if (reader.ReadLine() == 0) return;
    DrawPageRow(planx, kind, row);
    if (row == kLastDataRow || !reader.SkipPage()) return;
  }
}

// During a print continuation the rows come from the rows read ahead, and
// the reader is put where reading the row would have left it.
bool NextPage(Planx& planx, const ChartKind& kind) {
  PrintFileReader& reader = planx.reader;
  ChartState& chart = planx.chart;
  chart.PageRowAhead = false;
  if (planx.print.PrintDone) {
    UpdateColumnTimes(RuleOf(planx, kind), &chart.PageRowColumns);
    const auto size_of = [&planx] {
      FileVersion version;
      planx.print_source.Version(&version);
      return version.size;
    };
    if (chart.RowsAhead.Next(planx.print_source, size_of, reader.Place(), chart.PageRowColumns,
                             MarksOf(planx), &chart.NextPageRow)) {
      reader.MoveTo(chart.NextPageRow.end);
      chart.PageRowAhead = true;
      return true;
    }
  }
  return reader.SkipPage() && reader.ReadLine() != 0;
}

void DrawNextPageRow(Planx& planx, const ChartKind& kind, int row) {
  ChartState& chart = planx.chart;
  if (!chart.PageRowAhead) {
    DrawPageRow(planx, kind, row);
    return;
  }
  chart.PageRowAhead = false;
  DrawRow(planx, kind, row, chart.NextPageRow.heading, chart.NextPageRow.bars);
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
    DrawSpanLine,
    DrawPageRows,
    NextPage,
    DrawNextPageRow,
    nullptr,
};

}  // namespace

void SummaryChart(Planx& planx) { RunChart(planx, kSummary); }

}  // namespace planx
