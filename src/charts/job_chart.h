// The job chart: the schedule of one job (one page of the print file), one
// bar per activity line of the page across 64 bar columns, in the common
// chart frame. F7 asks for the job's name; F8 charts the job selected last.
#pragma once

namespace planx {

class Planx;

// F7: asks for a name (listing the page headings while none matches) and
// charts the job found. Runs until the dispatcher switches frames.
[[noreturn]] void SelectJobChart(Planx& planx);

// F8: charts the job selected last; without one it asks as F7 does.
[[noreturn]] void ReselectJobChart(Planx& planx);

}  // namespace planx
