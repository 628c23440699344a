/*
 * Does the calendar arithmetic of the charts on small values passed in by the caller. Texts become
 * ScheduleTime values without checks, steps move them forward or back, and comparisons or text
 * writers take the result. Adding works upwards from minutes to hours to days, and CarryDays then
 * settles month and year; subtracting borrows in the same order. Since a value read from text may
 * be out of range, the stepping code has to give a definite result for such values too.
 */
#include "report/schedule_time.h"

#include "report/activity_line.h"
#include "report/conversions.h"

namespace planx {

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A field can come out as high as 165 (15 x 10 + 15), which still fits its byte. Month 0 or day
// 159 are possible results, so code that needs a real date must check it.
ScheduleTime ReadTime(const uint8_t* text) {
  ScheduleTime time;
  time.month = TwoDigitValue(text + date_time::kMonth);
  time.day = TwoDigitValue(text + date_time::kDay);
  time.year = TwoDigitValue(text + date_time::kYear);
  time.hour = TwoDigitValue(text + date_time::kHour);
  time.minute = TwoDigitValue(text + date_time::kMinute);
  return time;
}

int Order(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

constexpr uint8_t kYmd = kLabelYear | kLabelMonth | kLabelDay;
constexpr uint8_t kMd = kLabelMonth | kLabelDay;
constexpr uint8_t kDh = kLabelDay | kLabelHour;
constexpr uint8_t kHm = kLabelHour | kLabelMinute;

// Four columns make up the time in the name: 2191:30 four times is 8766 hours, or 365 days and 6
// hours. Callers pick entries by position, so the order from coarse to fine matters.
constexpr ScaleEntry kScaleTable[kScaleCount] = {
    {{8766, 0}, kLabelYear, "4 Years "},
    {{6574, 30}, kLabelYear, "3 Years "},
    {{4383, 0}, kLabelYear, "2 Years "},
    {{2191, 30}, kLabelYear, "1 Year  "},
    {{1095, 45}, kLabelYear | kLabelMonth, "6 Months"},
    {{547, 52}, kYmd, "3 Months"},
    {{336, 0}, kYmd, "8 Weeks "},
    {{252, 0}, kYmd, "6 Weeks "},
    {{210, 0}, kYmd, "5 Weeks "},
    {{168, 0}, kYmd, "4 Weeks "},
    {{128, 0}, kMd, "3 Weeks "},
    {{84, 0}, kMd, "2 Weeks "},
    {{42, 0}, kMd, "1 Week  "},
    {{24, 0}, kMd, "4 Days  "},
    {{18, 0}, kMd, "3 Days  "},
    {{12, 0}, kMd, "2 Days  "},
    {{9, 0}, kMd | kLabelHour, "1.5 Days"},
    {{6, 0}, kMd, "1 Day   "},
    {{4, 0}, kDh, "16 Hrs  "},
    {{3, 0}, kDh, "12 Hrs  "},
    {{2, 0}, kDh, "8 Hours "},
    {{1, 30}, kDh, "6 Hours "},
    {{1, 0}, kDh, "4 Hours "},
    {{0, 45}, kDh, "3 Hours "},
    {{0, 30}, kDh, "2 Hours "},
    {{0, 20}, kDh | kLabelMinute, "80 Mins "},
    {{0, 15}, kDh, "1 Hour  "},
    {{0, 12}, kHm, "48 Mins "},
    {{0, 10}, kHm, "40 Mins "},
    {{0, 8}, kHm, "32 Mins "},
    {{0, 6}, kHm, "24 Mins "},
    {{0, 4}, kHm, "16 Mins "},
    {{0, 3}, kHm, "12 Mins "},
    {{0, 2}, kHm, "8 Mins  "},
    {{0, 1}, kLabelMinute, "4 Mins  "},
};

}  // namespace

int DaysInMonth(int month, int year) {
  // Keeps the table index within 0 to 11 when a text gave month 0 or 13, and gives CarryDays a
  // positive length to take off, so its loop still ends.
  if (month < 1 || month > 12) return 31;
  if (month == 2 && year % 4 == 0) return 29;
  return kMonthDays[month - 1];
}

namespace {

// Sets the day to `day`, carried through as many months and years as it
// runs past the end of its month.
void CarryDays(ScheduleTime* time, int64_t day) {
  if (day < 29) {  // every month has at least 28 days
    time->day = static_cast<uint8_t>(day);
    return;
  }
  // Takes off one month's length at a time, with the year current at that point, so leap years
  // count correctly. Day 61 of February 1984 becomes 32 after 29 days, then 1 after March's 31,
  // giving April 1.
  for (;;) {
    const int month_days = DaysInMonth(time->month, time->year);
    if (day <= month_days) break;
    day -= month_days;
    if (++time->month > 12) {
      time->month = 1;
      ++time->year;
    }
  }
  time->day = static_cast<uint8_t>(day);
}

}  // namespace

void AddStep(ScheduleTime* time, TimeStep step) {
  int minute = time->minute + step.minutes;
  int carry = 0;
  if (minute >= 60) {
    minute -= 60;
    carry = 1;
  }
  time->minute = static_cast<uint8_t>(minute);

  // The sum is kept to 16 bits, so very large hours wrap here. AddSteps has to reproduce this and
  // therefore leaves such steps to this function.
  const uint16_t total = static_cast<uint16_t>(time->hour + carry + step.hours);
  time->hour = static_cast<uint8_t>(total % 24);
  CarryDays(time, time->day + total / 24);
}

void AddSteps(ScheduleTime* time, TimeStep step, int count) {
  // From a time of valid minutes and hours, each step keeps them valid and
  // carries whole hours and days, so the steps add up; otherwise the first
  // steps would set them right in their own ways, one at a time (as they
  // would a step whose hours run past the 16 bits of one step's sum).
  if (time->minute >= 60 || time->hour >= 24 || step.minutes >= 60 || step.hours > 0xFFFF - 24) {
    for (int i = 0; i < count; ++i) AddStep(time, step);
    return;
  }
  // A zero or negative count changes nothing, just as the loop above runs no times for it.
  if (count <= 0) return;
  // Widened to 64 bits because a large count times the step can exceed an int. Three steps of 0:30
  // from 10:45 give 135 minutes, so minute 15 and 2 hours carried, which makes 12:15.
  const int64_t minutes = time->minute + int64_t{count} * step.minutes;
  time->minute = static_cast<uint8_t>(minutes % 60);
  const int64_t hours = time->hour + minutes / 60 + int64_t{count} * step.hours;
  time->hour = static_cast<uint8_t>(hours % 24);
  CarryDays(time, time->day + hours / 24);
}

void SubtractStep(ScheduleTime* time, TimeStep step) {
  int minute = time->minute - step.minutes;
  int borrow = 0;
  if (minute < 0) {
    minute += 60;
    borrow = 1;
  }
  time->minute = static_cast<uint8_t>(minute);

  const int hours = time->hour - borrow - step.hours;
  // Without a day crossed the date is left as it is, even when it is not a real one.
  if (hours >= 0) {
    time->hour = static_cast<uint8_t>(hours);
    return;
  }
  // Whole days back, rounded towards minus infinity (hours is negative).
  const int days = -((-hours + 23) / 24);
  // For 03:00 less 28 hours, hours is -25 and days is -2, so the hour becomes 23 two days earlier.
  time->hour = static_cast<uint8_t>(hours - 24 * days);

  // Counts the day from 0, so that a negative value means an earlier month. From 03/01/84 one day
  // back gives -1; February's 29 days make it 28, which is stored as 29.
  int day = time->day - 1 + days;
  while (day < 0) {
    // The month steps back before its days are added, because the borrowed days belong to the
    // month before.
    if (--time->month == 0) {
      time->month = 12;
      time->year = static_cast<uint8_t>(time->year == 0 ? 99 : time->year - 1);
    }
    day += DaysInMonth(time->month, time->year);
  }
  time->day = static_cast<uint8_t>(day + 1);
}

ScheduleTime GraphStartToTime(const uint8_t* text14) { return ReadTime(text14); }

void TimeToGraphStart(const ScheduleTime& time, uint8_t* text14) {
  TwoDigitText(time.month, text14 + date_time::kMonth);
  TwoDigitText(time.day, text14 + date_time::kDay);
  TwoDigitText(time.year, text14 + date_time::kYear);
  TwoDigitText(time.hour, text14 + date_time::kHour);
  TwoDigitText(time.minute, text14 + date_time::kMinute);
}

ScheduleTime ActivityStart(const uint8_t* line) { return ReadTime(line + activity_line::kStart); }

ScheduleTime ActivityFinish(const uint8_t* line) { return ReadTime(line + activity_line::kFinish); }

bool ValidateGraphStart(const uint8_t* text14) {
  const ScheduleTime time = ReadTime(text14);
  // Has to be tested separately, since DaysInMonth answers 31 for month 13 and the day test alone
  // would let it pass.
  if (time.month < 1 || time.month > 12) return false;
  if (time.day < 1 || time.day > DaysInMonth(time.month, time.year)) {
    return false;
  }
  return time.hour <= 23 && time.minute <= 59;
}

int CompareTimes(const ScheduleTime& a, const ScheduleTime& b) {
  if (a < b) return -1;
  return a == b ? 0 : 1;
}

// The index is not checked. The reference points into a constant table and stays valid for the
// whole run.
const ScaleEntry& Scale(int index) { return kScaleTable[index]; }

void BuildClockText(const ClockTime& now, uint8_t* text21) {
  // Must come first: it blanks all 21 characters, and the digits then fill the gaps between the
  // separators. No NUL is written after them.
  InitialClockText(text21);
  TwoDigitText(now.month, text21 + 1);
  TwoDigitText(now.day, text21 + 4);
  FourDigitText(now.year, text21 + 7);
  TwoDigitText(now.hour, text21 + 12);
  TwoDigitText(now.minute, text21 + 15);
  TwoDigitText(now.second, text21 + 18);
}

void InitialClockText(uint8_t* text21) {
  for (int i = 0; i < kClockTextLength; ++i) text21[i] = ' ';
  text21[3] = '/';
  text21[6] = '/';
  text21[14] = ':';
  text21[17] = ':';
}

// The first unequal pair decides. Only the clock's year is reduced to two digits, so a column year
// carried to 100 is later than a clock in 2099.
int CompareToNow(const ScheduleTime& column_time, const ClockTime& now) {
  const int pairs[5][2] = {
      {column_time.year, now.year % 100}, {column_time.month, now.month},
      {column_time.day, now.day},         {column_time.hour, now.hour},
      {column_time.minute, now.minute},
  };
  for (const auto& pair : pairs) {
    const int order = Order(pair[0], pair[1]);
    if (order != 0) return order;
  }
  return 0;
}

}  // namespace planx
