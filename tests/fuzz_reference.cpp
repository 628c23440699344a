/*
 * Finds spans and page headings by reading the print file from its start with a PlainReader, one
 * line or page after the other, as a reference for faster scans. Each function makes its own
 * reader from the bytes and `last_line_end`, so no state passes between calls.
 */
#include "fuzz_reference.h"

#include <cstring>

#include "charts/chart_frame.h"
#include "charts/resource_chart.h"
#include "plain_reader.h"

namespace planx::fuzz {

// On a tie the later line wins, for both ends of the span. The first matching line sets both, so
// `found` may only be set after the two calls of `take`.
Span PlainLineSpan(const std::string& bytes, uint8_t last_line_end) {
  PlainReader plain(bytes, last_line_end);
  Span span;
  auto take = [&span](const uint8_t* text, uint8_t* into, int order) {
    if (!span.found || CompareSpanTexts(text, into) * order >= 0) std::memcpy(into, text, 14);
  };
  do {
    // In a do loop, `continue` still runs the condition, so SkipLine moves on from the form feed.
    if (plain.ReadLine() == PrintFileReader::kFormFeed) continue;
    const uint8_t* line = plain.ReportLine();
    // Only the separators are checked, not the digits: two 14-character texts shaped like 00/00/00
    // 00:00, at columns 0 and 15.
    if (line[2] != '/' || line[5] != '/' || line[11] != ':' || line[17] != '/' || line[20] != '/' ||
        line[26] != ':')
      continue;
    take(line, span.earliest, -1);
    take(line + 15, span.latest, 1);
    span.found = true;
    ++span.lines;
  } while (plain.SkipLine());
  return span;
}

Span PlainResourceSpan(const std::string& bytes, uint8_t last_line_end) {
  PlainReader plain(bytes, last_line_end);
  Span span;
  for (int heading_end; (heading_end = plain.ReadLine()) != 0;) {
    if (heading_end != PrintFileReader::kFormFeed &&
        ResourcePageOf(plain.ReportLine()) == ResourcePage::kResource) {
      // Starts by skipping the heading; a form feed or the end of the file stops the page's lines.
      while (plain.SkipLine()) {
        const int end = plain.ReadLine();
        if (end == 0 || end == PrintFileReader::kFormFeed) break;
        const uint8_t* line = plain.ReportLine();
        if (line[2] != '/' || line[5] != '/' || line[11] != ':' || line[17] != '/' ||
            line[20] != '/' || line[26] != ':')
          continue;
        if (!span.found || CompareSpanTexts(line, span.earliest) <= 0)
          std::memcpy(span.earliest, line, 14);
        if (!span.found || CompareSpanTexts(line + 15, span.latest) >= 0)
          std::memcpy(span.latest, line + 15, 14);
        span.found = true;
        ++span.lines;
      }
    }
    if (!plain.SkipPage()) break;
  }
  return span;
}

// False means that there is no second page, and leaves `from` and `found` unset. True with `found`
// 0 means that no heading matched.
bool PlainHeadingSearch(const std::string& bytes, uint8_t last_line_end,
                        const std::function<bool(const uint8_t*)>& matches, uint64_t* from,
                        uint64_t* found) {
  PlainReader plain(bytes, last_line_end);
  if (!plain.SkipPage()) return false;
  *from = plain.Position();
  *found = 0;
  do {
    // Taken before the heading is read, so that it is the start of the page.
    const uint64_t at = plain.Position();
    plain.ReadLine();
    if (matches(plain.ReportLine())) {
      *found = at;
      break;
    }
  } while (plain.SkipPage());
  return true;
}

}  // namespace planx::fuzz
