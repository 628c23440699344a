/*
 * Sorts the pages of a print file by their heading and reads the amount from an activity line.
 * Both heading functions start from the same test for "ACTIVITIES ", so a page has a resource kind
 * only when its name also stands at column 15.
 */
#include "report/report_pages.h"

#include "report/activity_line.h"
#include "report/conversions.h"

namespace planx {

namespace {

constexpr int kKeywordColumn = 11;  // after "ACTIVITIES "
constexpr int kActivitiesNameColumn = 15;

struct Keyword {
  const char* text;
  ResourcePage page;
};

constexpr Keyword kKeywords[] = {
    {"FOR ", ResourcePage::kResource}, {"SUB ", ResourcePage::kSubtotal},
    {"TOT ", ResourcePage::kTotal},    {"DRW ", ResourcePage::kText},
    {"CLR ", ResourcePage::kClear},
};

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

bool BeginsWithActivities(const uint8_t* heading) {
  return SameTextIgnoringCase(heading, Bytes("ACTIVITIES "), kKeywordColumn);
}

}  // namespace

int PageNameColumn(const uint8_t* heading) {
  return BeginsWithActivities(heading) ? kActivitiesNameColumn : 0;
}

ResourcePage ResourcePageOf(const uint8_t* heading) {
  if (!BeginsWithActivities(heading)) return ResourcePage::kNone;
  // The blank is part of each keyword, so a heading with "FORM" in columns 11 to 14 matches none
  // and ends as kNone.
  for (const Keyword& keyword : kKeywords)
    if (SameTextIgnoringCase(heading + kKeywordColumn, Bytes(keyword.text), 4)) return keyword.page;
  return ResourcePage::kNone;
}

const char* KeywordOf(ResourcePage page) {
  switch (page) {
    case ResourcePage::kResource: return "FOR";
    case ResourcePage::kSubtotal: return "SUB";
    case ResourcePage::kTotal: return "TOT";
    case ResourcePage::kText: return "DRW";
    case ResourcePage::kClear: return "CLR";
    case ResourcePage::kNone: break;
  }
  return "";
}

bool AllocationAmount(const uint8_t* line, uint32_t* amount) {
  // Leaves *amount untouched on this path, so the caller must look at the result before using it.
  if (line[activity_line::kAmount] == '-') return false;
  *amount = static_cast<uint32_t>(FourDigitValue(line + activity_line::kAmount));
  return true;
}

}  // namespace planx
