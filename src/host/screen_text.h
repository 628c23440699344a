// The visible screen as text for batch output: plain UTF-8, UTF-8 with
// colour escapes, or one self-contained HTML page.
#pragma once

#include <string>

#include "host/cell.h"

namespace planx {

// 25 lines of 80 characters, each ended by a newline.
std::string ScreenToText(const Cell* cells);
// The same with SGR colour escapes; each line ends with SGR 0.
std::string ScreenToAnsiText(const Cell* cells);
// A self-contained HTML page: a monospace grid of 80 by 25 in CGA colours.
std::string ScreenToHtml(const Cell* cells);

}  // namespace planx
