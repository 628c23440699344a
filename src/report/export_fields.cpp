// The values of a row of the export: the format's name, the date rule and
// the quoting of a field in each form.
#include <string>
#include <string_view>

#include "report/activity_line.h"
#include "report/export.h"
#include "report/schedule_time.h"

namespace planx {

namespace {

// Two ASCII digits at `text`, as a number; -1 when either is no digit.
int TwoDigits(const uint8_t* text) {
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

void PutTwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

bool ParseExportFormat(std::string_view text, ExportFormat* format) {
  if (text == "csv") {
    *format = ExportFormat::kCsv;
    return true;
  }
  if (text == "json") {
    *format = ExportFormat::kJson;
    return true;
  }
  return false;
}

void AppendIsoDateTime(std::string* out, const uint8_t* text14) {
  using namespace date_time;
  const int month = TwoDigits(text14 + kMonth);
  const int day = TwoDigits(text14 + kDay);
  const int year = TwoDigits(text14 + kYear);
  const int hour = TwoDigits(text14 + kHour);
  const int minute = TwoDigits(text14 + kMinute);
  if (month < 1 || month > 12 || day < 1 || year < 0 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59)
    return;
  // 1900 and 2000 are both divisible by 4, so the year of the century tells
  // a leap year as the full year does from 1901 to 2099.
  if (day > DaysInMonth(month, year)) return;
  char iso[16];
  PutTwoDigits(iso, year >= 69 ? 19 : 20);
  PutTwoDigits(iso + 2, year);
  iso[4] = '-';
  PutTwoDigits(iso + 5, month);
  iso[7] = '-';
  PutTwoDigits(iso + 8, day);
  iso[10] = 'T';
  PutTwoDigits(iso + 11, hour);
  iso[13] = ':';
  PutTwoDigits(iso + 14, minute);
  out->append(iso, sizeof iso);
}

void AppendCsvField(std::string* out, std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out->append(value);
    return;
  }
  AppendQuotedCsvField(out, value);
}

void AppendQuotedCsvField(std::string* out, std::string_view value) {
  out->push_back('"');
  // Up to and including each quote, then the quote once more.
  for (size_t quote; (quote = value.find('"')) != std::string_view::npos;) {
    out->append(value.substr(0, quote + 1));
    out->push_back('"');
    value.remove_prefix(quote + 1);
  }
  out->append(value);
  out->push_back('"');
}

void AppendJsonValue(std::string* out, std::string_view value) {
  if (value.empty()) {
    out->append("null");
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (byte < 0x20) {
      out->append("\\u00");
      out->push_back(kHex[byte >> 4]);
      out->push_back(kHex[byte & 0x0F]);
    } else {
      out->push_back(c);
    }
  }
  out->push_back('"');
}

}  // namespace planx
