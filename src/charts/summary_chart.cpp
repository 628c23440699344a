#include "charts/summary_chart.h"

#include <cstring>

#include "charts/chart_frame.h"
#include "charts/span_scan.h"
#include "console/conversions.h"
#include "console/screen_writer.h"
#include "report/activity_line.h"
#include "host/keys.h"
#include "shell/planx.h"

namespace planx {

namespace {

constexpr int kBarWidth = 49;  // screen columns 31 to 79
constexpr int kNameLength = 30;
constexpr int kActivitiesNameColumn = 15;

// ColumnStates: the states that occur in a column (high four bits) and the
// OR of the colour overrides of the activities covering it (low four bits).
constexpr uint8_t kPlannedBit = 0x10;
constexpr uint8_t kInProcessBit = 0x20;
constexpr uint8_t kFinishedBit = 0x40;
constexpr uint8_t kSpecialBit = 0x80;
constexpr uint8_t kStateBits = 0xF0;
constexpr uint8_t kColourBits = 0x0F;

// The markers that the ProjectSpan starts from, so that the first activity
// line sets both texts.
constexpr uint8_t kAfterEveryYear = 0xFF;
constexpr uint8_t kBeforeEveryYear = 0x00;

uint8_t StateBit(PlotIndex state) {
  switch (state) {
    case kFinished: return kFinishedBit;
    case kInProcess: return kInProcessBit;
    case kSpecial: return kSpecialBit;
    default: return kPlannedBit;
  }
}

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

// Marks the columns that one activity line covers.
void MarkActivity(Planx& planx, const ColumnTimes& columns, const uint8_t* line,
                  uint8_t* states) {
  const PlotIndex state = BarStateOf(line);
  const int override_colour = BarColourOverride(line, planx.HelpColour());
  const uint8_t marks = static_cast<uint8_t>(
      StateBit(state) | (override_colour < 0 ? 0 : override_colour & kColourBits));
  const bool overdue = planx.config.FlagOverdue && state == kInProcess;
  const CoveredSpan span = CoveredColumns(columns, ActivityStart(line), ActivityFinish(line),
                                          overdue ? &planx.clock.time : nullptr);
  for (int c = span.first; c < span.bar_end; ++c) states[c] |= marks;
  for (int c = span.bar_end; c < span.overdue_end; ++c) states[c] |= kSpecialBit;
}

// The state shown in a column: SPECIAL (or over-due), then IN-PROCESS, then
// PLANNED, then FINISHED.
PlotIndex ShownState(uint8_t states) {
  if (states & kSpecialBit) return kSpecial;
  if (states & kInProcessBit) return kInProcess;
  if (states & kPlannedBit) return kPlanned;
  return kFinished;
}

void DrawColumnStates(Planx& planx, const ChartKind& kind, int row, const uint8_t* states) {
  const PlotCharacters& plot = planx.config.Plot;
  Screen& screen = planx.screen;
  for (int c = 0; c < kBarWidth; ++c) {
    if ((states[c] & kStateBits) == 0) continue;
    const PlotIndex state = ShownState(states[c]);
    const uint8_t colour = states[c] & kColourBits;
    WriteText(screen, colour != 0 ? colour : plot.colour[state], &plot.character[state], 1,
              CellNumber(row, kind.axis_column + 1 + c));
  }
}

void DrawPageName(Planx& planx, int row, const uint8_t* heading) {
  static const uint8_t kActivities[] = "ACTIVITIES ";
  int first = 0;
  if (SameTextIgnoringCase(heading, kActivities, 11)) first = kActivitiesNameColumn;
  WriteText(planx.screen, planx.DataBaseColour(), heading + first, kNameLength - first,
            CellNumber(row, first));
}

// Draws the page whose heading the reader has just read: its name, the
// separator, the dot grid and the combined bars of its activity lines. The
// reader stops at the form feed that ends the page, or at the end of the file.
void DrawPageRow(Planx& planx, const ChartKind& kind, int row) {
  PrintFileReader& reader = planx.reader;
  DrawPageName(planx, row, reader.ReportLine());
  DrawRowFrame(planx, kind, row, kSeparatorCharacter);
  uint8_t states[kBarWidth] = {};
  ColumnTimes& columns = planx.chart.PageRowColumns;
  UpdateColumnTimes(RuleOf(planx, kind), &columns);
  while (reader.SkipLine()) {
    const int end = reader.ReadLine();
    if (end == 0 || end == PrintFileReader::kFormFeed) break;
    if (reader.IsActivityLine()) MarkActivity(planx, columns, reader.ReportLine(), states);
  }
  DrawColumnStates(planx, kind, row, states);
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

bool NextPage(Planx& planx, const ChartKind&) {
  return planx.reader.SkipPage() && planx.reader.ReadLine() != 0;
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
    DrawPageRow,
    nullptr,
};

}  // namespace

void SummaryChart(Planx& planx) { RunChart(planx, kSummary); }

}  // namespace planx
