// The span of activity lines, the earliest start and the latest finish, and
// the whole-file scans of the summary chart (F4) and the resource charts
// (F5, F6) for it. The job chart takes the lines of its job with the same
// TakeActivity.
//
// A scan reads the file in pieces on several threads when it is large (see
// report/piece_scan.h) and gives what one reading from the start would give:
// the span, and the reader left where that reading leaves it. What a scan
// found is kept while the print file stays the same version (its device,
// inode, size and file times; see Host::SettledVersion), so that entering a
// chart again reads nothing.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "report/print_file_reader.h"
#include "report/schedule_time.h"

namespace planx {

class DosPrintSource;

// The 14 columns of a start (columns 0 to 13 of an activity line) or a
// finish (columns 15 to 28), as they stand in the line.
using SpanText = uint8_t[kGraphStartLength];

struct Span {
  bool found = false;  // no activity line counted yet: the texts mean nothing
  long lines = 0;      // the activity lines counted
  SpanText earliest{};
  SpanText latest{};
};

// The order of CompareSpanTexts (chart_frame.h), found with two numbers
// instead of twelve byte comparisons: the scans compare every activity line.
int CompareSpanTextsQuickly(const uint8_t* a, const uint8_t* b);

// Counts one activity line: its start becomes the earliest unless it is
// later, its finish the latest unless it is earlier (CompareSpanTexts).
void TakeActivity(Span* span, const uint8_t* line);
// The same for `count` lines, one after the other.
void TakeActivities(Span* span, const uint8_t* const* lines, int count);

// Takes `later`, the span of lines that follow those of `span`, into it.
void TakeSpan(Span* span, const Span& later);

// Moves `earliest` and `latest` on by `span` as if its lines had been
// taken one by one; `blank_markers` blanks column 8 of what is copied (the
// resource charts' texts keep no marker there).
void ApplySpan(const Span& span, bool blank_markers, uint8_t* earliest, uint8_t* latest);

// The scans, from where the reader stands to the end of the file or to
// `end`, an offset where a piece begins (report/piece_scan.h).
//
// Every line that does not end with a form feed (the summary chart's span:
// ReadLine and SkipLine to the end).
void ScanLineSpan(PrintFileReader& reader, uint64_t end, Span* span);
// The activity lines of the "ACTIVITIES FOR " pages (the resource charts'
// span: each page's heading, its lines when it is a resource page, SkipPage).
void ScanResourceSpan(PrintFileReader& reader, uint64_t end, Span* span);

enum class SpanScan { kLines, kResourcePages };

// What a scan found after its first piece (report/piece_scan.h), which is
// all that does not depend on how the reader stood at the start, for the
// version of the print file it read.
struct SpanScanResult {
  bool valid = false;
  FileVersion version;
  uint64_t rest_start = 0;  // where the second piece begins
  Span rest;                // the span of the lines from there on
  ReaderPlace end;          // where the reader stood after the scan
};

// Rewinds `reader` and scans the whole print file, which `source` feeds it
// from. When `*kept`, the last scan of this kind, read the same settled
// version, only its first piece is read again and the rest is taken from
// it; else `*kept` becomes this scan. The reader is left where a scan of
// the whole file leaves it.
Span ScanPrintFile(PrintFileReader& reader, DosPrintSource& source, SpanScanResult* kept,
                   SpanScan kind);

}  // namespace planx
