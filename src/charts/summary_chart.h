// The project summary chart (F4): a TOP LINE bar over the project's span
// and one row per page of the print file, combining the bars of all the
// activities on the page.
#pragma once

#include <cstdint>

namespace planx {

class Planx;

// The F4 frame; runs until the dispatcher switches frames.
[[noreturn]] void SummaryChart(Planx& planx);

}  // namespace planx
