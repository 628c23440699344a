// What the charts, and every other reader of whole pages, take from a page
// of the print file: the page's name from its heading, the resource keyword
// of a heading, the activity lines of a page and their allocation amounts.
#pragma once

#include <cstdint>

#include "report/print_file_reader.h"

namespace planx {

// ---- Headings

// The page's name stands in the first kPageNameLength columns of its
// heading; a heading that begins "ACTIVITIES " (case ignored) carries it in
// columns 15 to 29.
constexpr int kPageNameLength = 30;
int PageNameColumn(const uint8_t* heading);

// What a page is to the resource charts, by its heading: "ACTIVITIES "
// followed in columns 11 to 14 by one of the keywords "FOR ", "SUB ",
// "TOT ", "DRW " or "CLR ", all compared with bit 5 of each character
// cleared. Every other heading is kNone.
enum class ResourcePage { kNone, kResource, kSubtotal, kTotal, kText, kClear };
ResourcePage ResourcePageOf(const uint8_t* heading);

// The keyword of a resource page in capitals without its blank ("FOR",
// "SUB", ...); "" for kNone.
const char* KeywordOf(ResourcePage page);

// ---- Activity lines

// The AllocationAmount of an activity line: columns 76 to 79 as four digits,
// each the low four bits of its character (a blank counts 0; a first
// character whose low four bits exceed 9 counts 0). False, and no amount,
// when column 76 holds "-": the line is passed over.
bool AllocationAmount(const uint8_t* line, uint32_t* amount);

// Calls `visit(line)` for each activity line of the page whose heading the
// reader has just read (`heading_end` is what that ReadLine returned), up to
// the page's end. A line that ends with the form feed, or at the end of the
// file, is not an activity line; a heading that ends with the form feed has
// no lines. The form feed that ends the page stays unread.
template <typename Visit>
void ForEachActivityLine(PrintFileReader& reader, int heading_end, Visit&& visit) {
  if (heading_end == PrintFileReader::kFormFeed) return;
  while (reader.SkipLine()) {
    const int end = reader.ReadLine();
    if (end == 0 || end == PrintFileReader::kFormFeed) return;
    if (reader.IsActivityLine()) visit(reader.ReportLine());
  }
}

// The same for the lines that count on a resource page, with their
// AllocationAmount: `visit(line, amount)`.
template <typename Visit>
void ForEachAllocation(PrintFileReader& reader, int heading_end, Visit&& visit) {
  ForEachActivityLine(reader, heading_end, [&visit](const uint8_t* line) {
    uint32_t amount = 0;
    if (AllocationAmount(line, &amount)) visit(line, amount);
  });
}

}  // namespace planx
