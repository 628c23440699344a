// The visible screen as text for batch output: plain UTF-8, UTF-8 with
// colour escapes, or one self-contained HTML page.
#pragma once

#include <string>
#include <string_view>

#include "host/cell.h"

namespace planx {

// 25 lines of 80 characters, each ended by a newline.
std::string ScreenToText(const Cell* cells);
// The same with SGR escapes, the colours or with `mono` the monochrome
// adapter's underline, intense, reverse and hidden cells; each line ends
// with SGR 0.
std::string ScreenToAnsiText(const Cell* cells, bool mono);
// A self-contained HTML page titled `title` (plain text, escaped here): a
// monospace grid of 80 by 25 in CGA colours, or with `mono` in the grey,
// white, underline and reverse of the monochrome adapter.
std::string ScreenToHtml(const Cell* cells, bool mono, std::string_view title);

}  // namespace planx
