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
  uint8_t GraphStart[14];
  // The span of the charted data, date and time with a blank between.
  uint8_t EarliestStart[14];
  uint8_t LatestFinish[14];
  int ScaleIndex = 0;
  bool ScaleChosen = false;
  int ScrollOffset = 0;
  // The ScrollOffset when the frame was restarted for a changed print file.
  int KeptScrollOffset = 0;

  // The resource charts (F5, F6): whether the span scan found no activity
  // line, the sums of the rows since the last reset, whether the page loop
  // has met the end of the print file, and the table of the resource page
  // that the level chart is reading.
  bool ResourceSpanEmpty = false;
  CellValues RunningTotals{};
  bool ResourceFileEnded = false;
  IntervalTable Intervals;

  // What the last span scan of each kind found (SpanScan), for as long as
  // the print file stays that version.
  SpanScanResult SpanScans[2];

  // The column times of the rule that the summary's page rows were last
  // drawn under.
  ColumnTimes PageRowColumns;
  // The summary's page rows read ahead for a print continuation, and the
  // row that the last Down took from them (PageRowAhead), still to be drawn.
  PageRowsAhead RowsAhead;
  PageRow NextPageRow{};
  bool PageRowAhead = false;

  // Where the rows that the charts have passed begin, while the print file
  // is the same settled version: the summary's page rows (every fourth),
  // the resource charts' rows where the RunningTotals are 0 (the start, and
  // after each clear and total page; F5 and F6 count the same rows), the
  // job chart's activity rows (every fourth). A redraw goes on from the
  // nearest one before its first row. Off, every redraw reads from the
  // start, as the tests that compare the two ask.
  bool KeepPlaces = true;
  KeptPlaces SummaryPlaces{4};
  KeptPlaces ResourcePlaces;
  KeptPlaces JobPlaces{4};
  // The row (counted from 0) whose page the summary's reader is in, and the
  // summary's rows drawn lately.
  int SummaryRow = 0;
  DrawnRows DrawnPageRows;
  // The row pages that the resource charts' page loop has read, from the
  // start of the file.
  int ResourceRowsRead = 0;
  // The activity rows of the job's page that the job chart has taken.
  int JobRowsTaken = 0;

  ChartState();
  // Forgets the span that the charts found in the print file, as at the
  // start of the run: the file has changed on disk.
  void ForgetSpan();
};

struct JobState {
  uint8_t JobName[30];
  uint8_t RememberedJob[30];
  int ComparePrefix = 0;

  // The job selection's list of page headings, 35 names to a list page,
  // shown while no page matches the name.
  int ListPageRequested = 1;  // counted from 1
  int ListPagesFilled = 0;    // during the current search
  int ListCell = 0;           // the cell number of the next name
  bool MoreNames = false;     // a list page was filled completely
  // The reading of the job's page has reached its form feed or the end of
  // the file: the job chart and the notes have no further row.
  bool JobPageEnded = false;
  // What the last search found past its list page.
  KeptJobSearch KeptSearch;

  JobState();
};

}  // namespace planx
