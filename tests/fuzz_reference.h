// The plain readings that the piece scans of the fuzz harness are compared
// with: the reader's rules applied one byte at a time (plain_reader.h). The
// fuzz build compiles them without coverage feedback, which is wanted from
// the program only, and without comparison tracing, which would cost more
// than the scans they check.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "charts/span_scan.h"

namespace planx::fuzz {

// The line scan's span by the plain reader, one byte at a time, with the
// comparison of the chart frame.
Span PlainLineSpan(const std::string& bytes, uint8_t last_line_end);

// The resource charts' span by the plain reader: on each page whose
// heading is that of a resource page, the lines after it up to the form
// feed that ends the page (or the end of the file).
Span PlainResourceSpan(const std::string& bytes, uint8_t last_line_end);

// The search for a heading from the second page on, page by page with the
// plain reader: where the first page begins whose heading `matches`, 0
// when none does. False when the file has a single page.
bool PlainHeadingSearch(const std::string& bytes, uint8_t last_line_end,
                        const std::function<bool(const uint8_t*)>& matches, uint64_t* from,
                        uint64_t* found);

}  // namespace planx::fuzz
