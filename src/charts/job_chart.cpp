#include "charts/job_chart.h"

#include <cstring>

#include "charts/chart_frame.h"
#include "charts/job_selection.h"
#include "charts/span_scan.h"
#include "host/keys.h"
#include "report/activity_line.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"

namespace planx {

namespace {

constexpr int kBarWidth = 64;  // screen columns 16 to 79

// ---- Restart: the job and its span

// The earliest start and the latest finish of the job's activity lines. A
// job without any takes the first activity line of a later page and the
// rest of that page; without any further activity line the span stays as
// it was.
void ScanJobSpan(PrintFileReader& reader, bool* page_ended, ChartState& chart) {
  Span span;
  if (FindFirstActivity(reader, page_ended)) {
    do {
      TakeActivity(&span, reader.ReportLine());
    } while (NextJobActivity(reader, page_ended));
  }
  if (span.found) {
    CopyDateTimeText(span.earliest, chart.earliest_start);
    CopyDateTimeText(span.latest, chart.latest_finish);
  }
  CopyDateTimeText(chart.earliest_start, chart.graph_start);
}

// The restart of the chart frame: a new name (the chart's N and J, and a
// graph start edit left backward) and the span of the job found.
void RestartJob(Planx& planx, const ChartKind&) {
  FindJob(planx, true);
  ScanJobSpan(planx.reader, &planx.job.job_page_ended, planx.chart);
}

// ---- Activity rows

// Draws the activity `line`: its name, the reference flag (or the rule) as
// separator, the dot grid and its bar; with `flag_overdue`, an in-process
// bar is extended up to `now`.
void DrawActivityRow(const ChartCanvas& canvas, const ChartKind& kind, int row, const uint8_t* line,
                     bool flag_overdue, const ClockTime& now) {
  WriteText(canvas.screen, canvas.status.DataBaseColour(), line + activity_line::kName,
            activity_line::kChartNameLength, CellNumber(row, 0));
  const uint8_t flag = line[activity_line::kReferenceFlag];
  DrawRowFrame(canvas, kind, row, flag != ' ' ? flag : kSeparatorCharacter);

  const PlotIndex state = BarStateOf(line);
  const bool overdue = flag_overdue && state == kInProcess;
  const CoveredSpan span = CoveredColumns(RuleOf(canvas.chart, kind), ActivityStart(line),
                                          ActivityFinish(line), overdue ? &now : nullptr);
  const PlotCharacters& plot = canvas.plot;
  const int override_colour = BarColourOverride(line, canvas.status.HelpColour());
  const uint8_t colour =
      override_colour < 0 ? plot.colour[state] : static_cast<uint8_t>(override_colour);
  DrawBar(canvas, kind, row, span.first, span.bar_end, plot.character[state], colour);
  DrawBar(canvas, kind, row, span.bar_end, span.overdue_end, plot.character[kSpecial],
          plot.colour[kSpecial]);
}

// An activity row has been taken: the place after it is kept while the
// page goes on.
void KeepJobRow(ChartState& chart, const PrintFileReader& reader, bool page_ended) {
  ++chart.job_rows_taken;
  if (!page_ended) chart.job_places.Keep(chart.job_rows_taken, reader.Place());
}

// The activity lines of the job's page after the first scroll_offset, from
// `first_row` down to row 22 or the end of the page. The reading goes on
// from the nearest place kept before that row on the job's page (the page
// that the reader's mark stands at), else from the page's start.
void DrawActivityRows(Planx& planx, const ChartKind& kind, int first_row) {
  PrintFileReader& reader = planx.reader;
  ChartState& chart = planx.chart;
  bool* page_ended = &planx.job.job_page_ended;
  const ReadMark page = reader.Mark();
  UseKeptPlaces(planx.print_source, chart.keep_places, &chart.job_places,
                uint64_t{page.block} << 16 | page.position);
  ReaderPlace place;
  if (chart.job_places.Nearest(chart.scroll_offset, &chart.job_rows_taken, &place)) {
    reader.MoveTo(place);
    *page_ended = false;
  } else {
    OpenJobPage(reader, page_ended);
    chart.job_rows_taken = 0;
  }
  while (chart.job_rows_taken < chart.scroll_offset) {
    if (!NextJobActivity(reader, page_ended)) return;
    KeepJobRow(chart, reader, *page_ended);
  }
  for (int row = first_row; row <= kLastDataRow && NextJobActivity(reader, page_ended); ++row) {
    KeepJobRow(chart, reader, *page_ended);
    DrawActivityRow(CanvasOf(planx), kind, row, reader.ReportLine(), planx.config.flag_overdue,
                    planx.clock.time);
  }
}

// Down goes on while the last drawing has not reached the end of the page.
// The next activity line is read only after the rows have scrolled; when
// the page ends first, row 22 stays empty.
bool RowsLeft(Planx& planx, const ChartKind&) { return !planx.job.job_page_ended; }

void DrawNextActivity(Planx& planx, const ChartKind& kind, int row) {
  PrintFileReader& reader = planx.reader;
  if (!NextJobActivity(reader, &planx.job.job_page_ended)) return;
  KeepJobRow(planx.chart, reader, planx.job.job_page_ended);
  DrawActivityRow(CanvasOf(planx), kind, row, reader.ReportLine(), planx.config.flag_overdue,
                  planx.clock.time);
}

// N or J: a new name; the scale stays chosen for the next job.
bool JobLetter(Planx& planx, const ChartKind& kind, uint8_t letter) {
  if (letter != 'N' && letter != 'J') return false;
  RestartAndDraw(planx, kind);
  return true;
}

constexpr ChartKind kJobChart = {
    key::kF7,  // also when entered with F8
    kJobTitle,
    15,  // label column
    16,  // labels
    15,  // axis column
    kBarWidth,
    60,    // automatic-scale steps
    true,  // later than the span end
    RestartJob,
    [](Planx& planx, const ChartKind& kind, int row) {
      return DrawSpanLine(CanvasOf(planx), kind, row);
    },
    DrawActivityRows,
    RowsLeft,
    DrawNextActivity,
    JobLetter,
};

// The frame with the job_name set by the entry key: the first search comes
// before any name entry.
[[noreturn]] void RunJobChart(Planx& planx) {
  EnterChart(planx, kJobChart);
  BeginJobSelection(planx.job, planx.entry);
  WriteText(planx.screen, planx.DataBaseColour(), planx.chart.graph_start, kGraphStartLength,
            CellNumber(2, 13));
  FindJob(planx, false);
  ScanJobSpan(planx.reader, &planx.job.job_page_ended, planx.chart);
  ShowScanResult(planx.screen, planx.status, planx.clock, planx.chart);
  if (!ValidateAndDraw(planx, kJobChart, DrawnAfter::kScan)) RestartAndDraw(planx, kJobChart);
  ReturnToKeptRows(planx, kJobChart);
  KeyLoop(planx, kJobChart);
}

}  // namespace

void SelectJobChart(Planx& planx) {
  planx.job.job_name[0] = 0;
  RunJobChart(planx);
}

void ReselectJobChart(Planx& planx) {
  std::memcpy(planx.job.job_name, planx.job.remembered_job, sizeof planx.job.job_name);
  RunJobChart(planx);
}

}  // namespace planx
