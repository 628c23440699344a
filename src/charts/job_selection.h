// The job selection shared by the job chart (F7, F8) and the job notes
// (F9): the search for the first page whose heading begins with the name,
// the list of page headings shown while none does, the name entry, and the
// reading of the selected job's page.
//
// A job is a page of the print file; its heading names it. The search reads
// the file from its start each time, up to the end of the list page that
// is asked for; beyond it only the job's page or the end of the file can
// matter, and a large file is read there in pieces at the same time. What
// that reading found is kept for the same name and settled file version.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/host.h"
#include "report/piece_scan.h"
#include "report/print_file_reader.h"

namespace planx {

class Planx;
struct FieldEntryState;
struct JobState;

// What the part of a job search after the first piece of its rest found
// (see Search in job_selection.cpp), for the name and the settled version
// of the print file it read: where the first page from `rest_start` on
// begins whose heading matches, 0 when none does.
struct KeptJobSearch {
  bool valid = false;
  FileVersion version;
  uint64_t rest_start = 0;
  int compare_prefix = 0;
  uint8_t name[30] = {};  // the compared characters, bit 5 cleared
  uint64_t found_at = 0;
};

// What FindHeading found: where the first page begins whose heading
// matches (0: none), the same for the pieces after the first alone, and
// whether the pieces were read as pieces (else the whole was read as one,
// after a read error of another reader).
struct HeadingFound {
  uint64_t at = 0;
  uint64_t after_first = 0;
  bool in_pieces = false;
};

// Reads the pages from where `reader` stands, the start of a page, up to
// `end` (kToTheEnd: the end of the file), in the pieces that begin at
// `starts` (starts[0] where the reader stands; report/piece_scan.h) and
// finds the first page whose heading `matches`. The reader is left anywhere.
HeadingFound FindHeading(PrintFileReader& reader, SharedPrintFile& file,
                         const std::vector<uint64_t>& starts, uint64_t end,
                         const std::function<bool(const uint8_t*)>& matches,
                         PieceThreads threads = PieceThreads::kMany);

// Row 1 of both job frames.
constexpr char kJobTitle[] = "NAME       : ";

// What entering a job frame adds: the name list starts at its first page
// without the more-names prompt, field entry starts at offset 0, and the
// whole name field takes part in the first comparison.
void BeginJobSelection(JobState& job, FieldEntryState& entry);

// Finds the job: searches (after a name entry first when `ask_first`), and
// after every search that finds nothing shows the name list with
// "ENTER A NAME" and asks for a name again. On return the job's heading is
// the job_name and the remembered_job, it is shown at row 1 column 13, row 1
// from column 49 and rows 3 to 23 are clear, and the reader's mark is the
// start of the job's page.
void FindJob(Planx& planx, bool ask_first);

// Reads the job's heading again from the reader's page mark, so that
// NextJobActivity reads the lines that follow it; `*page_ended` tells
// whether the page ended with the heading.
void OpenJobPage(PrintFileReader& reader, bool* page_ended);

// Reads on to the next activity line of the page into the ReportLine. False
// when the page (its form feed) or the file ends first, or `*page_ended`
// already says it has; `*page_ended` then tells the same to later calls. A
// line that ends at the form feed itself is not one of the page's lines.
bool NextJobActivity(PrintFileReader& reader, bool* page_ended);

// From the job's heading on, past the end of its page if need be, to the
// first activity line, which is left in the ReportLine; NextJobActivity then
// reads the rest of its page (`*page_ended` is set for it). False when the
// file has no further one.
bool FindFirstActivity(PrintFileReader& reader, bool* page_ended);

}  // namespace planx
