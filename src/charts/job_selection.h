// The job selection shared by the job chart (F7, F8) and the job notes
// (F9): the search for the first page whose heading begins with the name,
// the list of page headings shown while none does, the name entry, and the
// reading of the selected job's page.
//
// A job is a page of the print file; its heading names it. The search reads
// the file from its start each time and keeps nothing but the page mark of
// the job found (the reader's mark) and its name.
#pragma once

#include <cstdint>

namespace planx {

class Planx;

// Row 1 of both job frames.
constexpr char kJobTitle[] = "NAME       : ";

// What entering a job frame adds: the name list starts at its first page
// without the more-names prompt, field entry starts at offset 0, and the
// whole name field takes part in the first comparison.
void BeginJobSelection(Planx& planx);

// Finds the job: searches (after a name entry first when `ask_first`), and
// after every search that finds nothing shows the name list with
// "ENTER A NAME" and asks for a name again. On return the job's heading is
// the JobName and the RememberedJob, it is shown at row 1 column 13, row 1
// from column 49 and rows 3 to 23 are clear, and the reader's mark is the
// start of the job's page.
void FindJob(Planx& planx, bool ask_first);

// Reads the job's heading again from its page mark, so that
// NextJobActivity reads the lines that follow it.
void OpenJobPage(Planx& planx);

// Reads on to the next activity line of the page into the ReportLine. False
// when the page (its form feed) or the file ends first; JobPageEnded then
// tells the same to later calls. A line that ends at the form feed itself is
// not one of the page's lines.
bool NextJobActivity(Planx& planx);

// From the job's heading on, past the end of its page if need be, to the
// first activity line, which is left in the ReportLine; NextJobActivity then
// reads the rest of its page. False when the file has no further one.
bool FindFirstActivity(Planx& planx);

}  // namespace planx
