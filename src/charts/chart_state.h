// State shared by the chart frames and the job notes for one visit, and the
// job selection that lives for the whole run.
#pragma once

#include <cstdint>

#include "charts/chart_frame.h"
#include "charts/job_selection.h"
#include "charts/kept_places.h"
#include "charts/level_sweep.h"
#include "charts/page_rows.h"
#include "charts/span_scan.h"
#include "report/schedule_time.h"

namespace planx {

struct ChartState {
  uint8_t graph_start[14];
  // The span of the charted data, date and time with a blank between.
  uint8_t earliest_start[14];
  uint8_t latest_finish[14];
  int scale_index = 0;
  bool scale_chosen = false;
  int scroll_offset = 0;
  // The scroll_offset when the frame was restarted for a changed print file.
  int kept_scroll_offset = 0;

  // The resource charts (F5, F6): whether the span scan found no activity
  // line, the sums of the rows since the last reset, whether the page loop
  // has met the end of the print file, and the table of the resource page
  // that the level chart is reading.
  bool resource_span_empty = false;
  CellValues running_totals{};
  bool resource_file_ended = false;
  IntervalTable intervals;

  // What the last span scan of each kind found (SpanScan), for as long as
  // the print file stays that version.
  SpanScanResult span_scans[2];

  // The column times of the rule that the summary's page rows were last
  // drawn under.
  ColumnTimes page_row_columns;
  // The row that the last Down took from the page rows read ahead
  // (Planx::rows_ahead) when page_row_ahead, still to be drawn.
  PageRow next_page_row{};
  bool page_row_ahead = false;

  // Where the rows that the charts have passed begin, while the print file
  // is the same settled version: the summary's page rows (every fourth),
  // the resource charts' rows where the running_totals are 0 (the start, and
  // after each clear and total page; F5 and F6 count the same rows), the
  // job chart's activity rows (every fourth). A redraw goes on from the
  // nearest one before its first row. Off, every redraw reads from the
  // start, as the tests that compare the two ask.
  bool keep_places = true;
  KeptPlaces summary_places{4};
  KeptPlaces resource_places;
  KeptPlaces job_places{4};
  // The row (counted from 0) whose page the summary's reader is in, and the
  // summary's rows drawn lately.
  int summary_row = 0;
  DrawnRows drawn_page_rows;
  // The row pages that the resource charts' page loop has read, from the
  // start of the file.
  int resource_rows_read = 0;
  // The activity rows of the job's page that the job chart has taken.
  int job_rows_taken = 0;

  ChartState();
  // Forgets the span that the charts found in the print file, as at the
  // start of the run: the file has changed on disk.
  void ForgetSpan();
};

struct JobState {
  uint8_t job_name[30];
  uint8_t remembered_job[30];
  int compare_prefix = 0;

  // The job selection's list of page headings, 35 names to a list page,
  // shown while no page matches the name.
  int list_page_requested = 1;  // counted from 1
  int list_pages_filled = 0;    // during the current search
  int list_cell = 0;            // the cell number of the next name
  bool more_names = false;      // a list page was filled completely
  // The reading of the job's page has reached its form feed or the end of
  // the file: the job chart and the notes have no further row.
  bool job_page_ended = false;
  // What the last search found past its list page.
  KeptJobSearch kept_search;

  JobState();
};

}  // namespace planx
