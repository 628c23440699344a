// Date and time values of the charts, their text forms, stepping by a time
// per column, the table of time scales and the text of the clock.
//
// All of it is plain arithmetic on values passed in; nothing here reads the
// system clock or keeps state.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>

#include "report/activity_line.h"

namespace planx {

// A date and time as the report writes it. The year is the year of the
// century; adding a step may carry it to 100 and above (shown as "00" and
// so on), subtracting below 0 wraps it to 99. Values are ordered by the five
// bytes in member order, as unsigned numbers.
struct ScheduleTime {
  uint8_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  auto operator<=>(const ScheduleTime&) const = default;
};

// A length of time: hours (at most 9999) and minutes (expected 0 to 59).
struct TimeStep {
  uint16_t hours = 0;
  uint8_t minutes = 0;
};

// Days of `month` (1 to 12); February has 29 when `year` is divisible by 4,
// year 0 included. A month outside 1 to 12 counts 31 days.
int DaysInMonth(int month, int year);

// *time += step. Minutes subtract 60 at most once; the date is carried
// through months and years, and the year is not wrapped at 99.
void AddStep(ScheduleTime* time, TimeStep step);

// `count` times AddStep(time, step), with the same result, in one go where
// the minutes and hours of both are valid.
void AddSteps(ScheduleTime* time, TimeStep step, int count);

// *time -= step. Borrows through days, months and years; a year below 0
// becomes 99.
void SubtractStep(ScheduleTime* time, TimeStep step);

// Length of the graph start text "MM/DD/YY HH:MM".
constexpr int kGraphStartLength = date_time::kLength;

// Reads the fields of a graph start text "MM/DD/YY HH:MM". Each two-character
// field counts (first & 0Fh) x 10 + (second & 0Fh): blanks count 0 and no
// digit is checked.
ScheduleTime GraphStartToTime(const uint8_t* text14);

// Writes month, day, year, hour and minute into a graph start text as two
// digits each of the value modulo 100. The separators are left as they are.
void TimeToGraphStart(const ScheduleTime& time, uint8_t* text14);

// The start (columns 0 to 13) and finish (columns 15 to 28) of an activity
// line, read the same way as a graph start text.
ScheduleTime ActivityStart(const uint8_t* line);
ScheduleTime ActivityFinish(const uint8_t* line);

// A time as one number that orders as the time does: year, month, day,
// hour and minute a byte each, the year in bits 32 to 39.
constexpr uint64_t OrderKey(const ScheduleTime& time) {
  return uint64_t{time.year} << 32 | uint64_t{time.month} << 24 | uint64_t{time.day} << 16 |
         uint64_t{time.hour} << 8 | time.minute;
}

// The eight characters from `text`, each down to its low four bits, then
// each byte ten times itself plus the next one: byte k holds the value of
// the two-digit field that begins at character k, as TwoDigitValue reads
// it. No byte carries into the next (10 x 15 + 15 is 165).
inline uint64_t DigitPairs(const uint8_t* text) {
  uint64_t digits;
  std::memcpy(&digits, text, sizeof digits);
  digits &= 0x0F0F0F0F0F0F0F0F;
  return digits * 10 + (digits >> 8);
}

// OrderKey of GraphStartToTime(text14), read straight from the text
// (inline: it reads the two dates of every activity line of a printout).
inline uint64_t TextOrderKey(const uint8_t* text14) {
  if constexpr (std::endian::native != std::endian::little) {
    return OrderKey(GraphStartToTime(text14));
  } else {
    // "MM/DD/YY" and "YY HH:MM": three fields three characters apart in each.
    static_assert(date_time::kMonth == 0 && date_time::kDay == 3 && date_time::kYear == 6 &&
                  date_time::kHour == date_time::kYear + 3 &&
                  date_time::kMinute == date_time::kYear + 6 && date_time::kLength == 14);
    // Each multiplication adds shifted copies of the fields that do not
    // overlap, so that the top bytes hold them in order: year, month and
    // day from the date (month in byte 0, day 3, year 6), hour and minute
    // from the time (hour in byte 3, minute 6).
    const uint64_t date = DigitPairs(text14) & 0x00FF0000FF0000FF;
    const uint64_t time = DigitPairs(text14 + date_time::kYear) & 0x00FF0000FF000000;
    const uint64_t year_month_day = (date * (uint64_t{1} << 48 | 1 << 16 | 1 << 8)) >> 40;
    const uint64_t hour_minute = (time * (uint64_t{1} << 32 | 1)) >> 48;
    return year_month_day << 16 | hour_minute;
  }
}

// True when the graph start text names a real date and time: month 1 to 12,
// day 1 to the days of that month, hour at most 23, minute at most 59. The
// year is not checked.
bool ValidateGraphStart(const uint8_t* text14);

// -1, 0 or 1 as `a` is earlier than, equal to or later than `b`.
int CompareTimes(const ScheduleTime& a, const ScheduleTime& b);

// Label rows of a chart's time axis; each set bit adds one row.
constexpr uint8_t kLabelYear = 0x10;
constexpr uint8_t kLabelMonth = 0x08;
constexpr uint8_t kLabelDay = 0x04;
constexpr uint8_t kLabelHour = 0x02;
constexpr uint8_t kLabelMinute = 0x01;

// One time scale: the time per column, the label rows it draws and its
// 8-character blank-padded name (the time between two labels, four columns),
// NUL-terminated.
struct ScaleEntry {
  TimeStep per_column;
  uint8_t label_flags;
  char label[9];
};

constexpr int kScaleCount = 35;

// The scale at `index` (0 to kScaleCount - 1), coarsest first.
const ScaleEntry& Scale(int index);

// The date and time as last read from the system.
struct ClockTime {
  uint16_t year = 0;  // full year
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

// Length of the clock text " MM/DD/YYYY HH:MM:SS ".
constexpr int kClockTextLength = 21;

// Writes the whole clock text " MM/DD/YYYY HH:MM:SS " for `now`.
void BuildClockText(const ClockTime& now, uint8_t* text21);

// Writes the clock text shown before the clock is first read: blanks with
// the separators in place.
void InitialClockText(uint8_t* text21);

// -1, 0 or 1 as `column_time` is earlier than, equal to or later than `now`,
// comparing the year with the last two digits of the clock's year, then
// month, day, hour and minute. Seconds are not compared.
int CompareToNow(const ScheduleTime& column_time, const ClockTime& now);

// A number for `now` that a column time's OrderKey is below, equal to or
// above exactly as CompareToNow orders the two.
constexpr uint64_t NowOrderKey(const ClockTime& now) {
  return uint64_t{static_cast<uint8_t>(now.year % 100)} << 32 | uint64_t{now.month} << 24 |
         uint64_t{now.day} << 16 | uint64_t{now.hour} << 8 | now.minute;
}

}  // namespace planx
