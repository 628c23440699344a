/*
 * Tests the date arithmetic, text forms, comparisons and scale table of the charts. Fixed cases
 * pin down results at the edges of days, months, years and the century, while the property tests
 * draw random values and hold two ways of getting one answer against each other. Times are written
 * as text in the tables, turned into values by At and back into text by Show, so a failure prints
 * readable dates. The random generators have fixed seeds, so each run sees the same values.
 */
#include "report/schedule_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace planx {
namespace {

// "MM/DD/YY HH:MM" with the year in as many digits as it needs, so that a
// year carried past 99 reads "100".
ScheduleTime At(const char* text) {
  int month = 0, day = 0, year = 0, hour = 0, minute = 0;
  // A text with a missing field fails here, but the function goes on, with 0 for the fields that
  // were not read.
  EXPECT_EQ(std::sscanf(text, "%d/%d/%d %d:%d", &month, &day, &year, &hour, &minute), 5) << text;
  // The members stand in comparison order, year first, while the text has the month first.
  return ScheduleTime{static_cast<uint8_t>(year), static_cast<uint8_t>(month),
                      static_cast<uint8_t>(day), static_cast<uint8_t>(hour),
                      static_cast<uint8_t>(minute)};
}

// The widths are minimums, so a year of 100 prints in three digits and is not confused with year
// 0. Five fields of up to three digits and four separators fit easily in the buffer.
std::string Show(const ScheduleTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", t.month, t.day, t.year, t.hour,
                t.minute);
  return text;
}

// The pointer is good only as long as the characters behind the view, and no length goes with it,
// so the text must be as long as the function under test reads.
const uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// Takes a count because the text buffers in these tests carry no NUL at the end.
std::string AsText(const uint8_t* bytes, int count) {
  return std::string(reinterpret_cast<const char*>(bytes), count);
}

// Leaves the year out, since carrying may rightly take it past 99.
bool IsValid(const ScheduleTime& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.month, t.year) &&
         t.hour <= 23 && t.minute <= 59;
}

// A start, a step and the expected time, shared by the adding and subtracting tests. Both times
// are in the form that At reads.
struct StepCase {
  const char* from;
  TimeStep step;
  const char* to;
};

// Year 100 is what a carry past 99 leaves, and it counts as a leap year like year 0, because only
// divisibility by 4 is looked at.
TEST(ScheduleTime, DaysInMonthCountsEveryFourthYearAsLeap) {
  struct Case {
    int month, year, days;
  } const cases[] = {
      {1, 83, 31}, {2, 83, 28}, {2, 84, 29}, {2, 0, 29}, {2, 99, 28}, {2, 100, 29},
      {3, 84, 31}, {4, 84, 30}, {6, 1, 30},  {9, 2, 30}, {11, 3, 30}, {12, 99, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << "month " << c.month << " year " << c.year;
  }
}

// In the longest case, 23:59 plus 9999:59 gives minute 58 with one hour carried, then 10023 hours,
// which are 417 days and 15 hours. Day 418 counted from 01/01/84 is 366 days of 1984 and 52 of
// 1985, so 02/21/85.
TEST(ScheduleTime, AddStepCarriesThroughDaysMonthsAndYears) {
  const StepCase cases[] = {
      {"02/28/84 23:00", {1, 0}, "02/29/84 00:00"},
      {"02/28/83 23:00", {1, 0}, "03/01/83 00:00"},
      {"02/28/00 23:00", {1, 0}, "02/29/00 00:00"},
      {"02/29/84 23:00", {1, 0}, "03/01/84 00:00"},
      {"04/30/84 23:30", {0, 30}, "05/01/84 00:00"},
      {"01/28/84 00:00", {24, 0}, "01/29/84 00:00"},
      {"12/31/84 00:00", {24, 0}, "01/01/85 00:00"},
      {"12/31/99 23:59", {0, 1}, "01/01/100 00:00"},
      {"01/31/84 12:00", {8766, 0}, "01/30/85 18:00"},
      {"06/15/99 00:00", {8766, 0}, "06/14/100 06:00"},
      {"01/01/84 23:59", {9999, 59}, "02/21/85 15:58"},
      {"10/10/84 10:45", {0, 30}, "10/10/84 11:15"},
      {"10/10/84 11:15", {0, 30}, "10/10/84 11:45"},
      {"10/10/84 11:45", {0, 0}, "10/10/84 11:45"},
  };
  for (const StepCase& c : cases) {
    ScheduleTime t = At(c.from);
    AddStep(&t, c.step);
    EXPECT_EQ(Show(t), Show(At(c.to)))
        << c.from << " + " << c.step.hours << ":" << int{c.step.minutes};
  }
}

TEST(ScheduleTime, AddStepTakesSixtyFromStepMinutesOnlyOnce) {
  // A schedule slip may have up to 99 minutes; only one hour is carried.
  ScheduleTime t = At("01/10/84 10:50");
  // 50 + 75 is 125, and one 60 taken off leaves 65. A time left like this is one that AddSteps
  // must go on with step by step.
  AddStep(&t, {0, 75});
  EXPECT_EQ(Show(t), "01/10/84 11:65");
}

// Year 0 wraps to 99 and year 100 steps down to 99, so the first two cases end on the same date.
// Taking 8766 hours from 03/01/84 12:00 goes back 365 days and 6 hours; as that stretch includes
// 02/29/84, it lands on 03/02/83 and not on 03/01/83.
TEST(ScheduleTime, SubtractStepBorrowsThroughDaysMonthsAndYears) {
  const StepCase cases[] = {
      {"01/01/00 00:00", {0, 1}, "12/31/99 23:59"},
      {"01/01/100 00:00", {0, 1}, "12/31/99 23:59"},
      {"03/01/84 00:10", {0, 20}, "02/29/84 23:50"},
      {"03/01/83 00:10", {0, 20}, "02/28/83 23:50"},
      {"03/01/00 00:00", {0, 1}, "02/29/00 23:59"},
      {"10/10/84 10:45", {0, 30}, "10/10/84 10:15"},
      {"10/10/84 10:15", {0, 30}, "10/10/84 09:45"},
      {"05/10/84 03:00", {3, 0}, "05/10/84 00:00"},
      {"05/10/84 03:00", {27, 0}, "05/09/84 00:00"},
      {"05/10/84 03:00", {28, 0}, "05/08/84 23:00"},
      {"03/01/84 12:00", {8766, 0}, "03/02/83 06:00"},
      {"01/15/00 12:00", {8766, 0}, "01/15/99 06:00"},
      {"10/10/84 11:45", {0, 0}, "10/10/84 11:45"},
  };
  for (const StepCase& c : cases) {
    ScheduleTime t = At(c.from);
    SubtractStep(&t, c.step);
    EXPECT_EQ(Show(t), Show(At(c.to)))
        << c.from << " - " << c.step.hours << ":" << int{c.step.minutes};
  }
}

// Year and month are drawn before the day, which needs both to know how many days it may choose
// from. Separate statements also fix the order of the draws, so a seed gives the same times on
// each run.
ScheduleTime RandomValidTime(std::mt19937& random) {
  ScheduleTime t;
  t.year = static_cast<uint8_t>(random() % 100);
  t.month = static_cast<uint8_t>(1 + random() % 12);
  t.day = static_cast<uint8_t>(1 + random() % DaysInMonth(t.month, t.year));
  t.hour = static_cast<uint8_t>(random() % 24);
  t.minute = static_cast<uint8_t>(random() % 60);
  return t;
}

// The longest step is just under 417 days, so a start in year 99 reaches 101 at most. The year
// byte does not wrap on the way up, which is why the sum can be compared with the start and the
// subtraction can lead back to it.
TEST(ScheduleTimeProperty, SubtractStepUndoesAddStep) {
  std::mt19937 random(1984);
  for (int i = 0; i < 20000; ++i) {
    const ScheduleTime start = RandomValidTime(random);
    const TimeStep step{static_cast<uint16_t>(random() % 10000),
                        static_cast<uint8_t>(random() % 60)};
    ScheduleTime t = start;
    AddStep(&t, step);
    // Holds because the start is valid and the step's minutes stay below 60; with more, one
    // carried hour might not be enough.
    ASSERT_TRUE(IsValid(t)) << Show(start) << " + " << step.hours << ":" << int{step.minutes}
                            << " gave " << Show(t);
    ASSERT_GE(t, start);
    SubtractStep(&t, step);
    ASSERT_EQ(Show(t), Show(start)) << "step " << step.hours << ":" << int{step.minutes};
  }
}

// A long step crosses several months in one call, while steps of one hour cross midnight one day
// at a time, so the two take different paths through the day carry and borrow. Up to 2999 hours is
// about 125 days. Each round makes up to 2999 small steps in both directions, hence the low number
// of rounds.
TEST(ScheduleTimeProperty, StepOfHoursEqualsThatManyOneHourSteps) {
  std::mt19937 random(1985);
  for (int i = 0; i < 300; ++i) {
    const ScheduleTime start = RandomValidTime(random);
    const int hours = static_cast<int>(random() % 3000);
    ScheduleTime added = start, subtracted = start;
    AddStep(&added, {static_cast<uint16_t>(hours), 0});
    SubtractStep(&subtracted, {static_cast<uint16_t>(hours), 0});
    ScheduleTime added_by_ones = start, subtracted_by_ones = start;
    for (int h = 0; h < hours; ++h) {
      AddStep(&added_by_ones, {1, 0});
      SubtractStep(&subtracted_by_ones, {1, 0});
    }
    ASSERT_EQ(Show(added), Show(added_by_ones)) << Show(start) << " + " << hours;
    ASSERT_EQ(Show(subtracted), Show(subtracted_by_ones)) << Show(start) << " - " << hours;
    ASSERT_TRUE(IsValid(subtracted)) << Show(start) << " - " << hours;
  }
}

TEST(ScheduleTimeProperty, AddStepsEqualsThatManyAddSteps) {
  // Any bytes at all, as a graph start typed in or a report can give, and
  // steps of the scales and slips and beyond: the same as one at a time.
  std::mt19937 random(1986);
  // 0xFFFF - 24 is the largest step that AddSteps still takes in one go, and 0xFFFF - 23 the first
  // that it leaves to the loop, so both sides of the limit are tried.
  const uint16_t hour_choices[] = {0, 1, 6, 24, 9999, 0xFFFF - 24, 0xFFFF - 23, 0xFFFF};
  for (int i = 0; i < 20000; ++i) {
    // Even rounds start from a real date. Odd rounds may have month 0 or 13 to 15, day 0 or up to
    // 39, hours up to 29 and minutes up to 99.
    ScheduleTime start = i % 2 == 0 ? RandomValidTime(random) : ScheduleTime{};
    if (i % 2 == 1) {
      start.year = static_cast<uint8_t>(random());
      start.month = static_cast<uint8_t>(random() % 16);
      start.day = static_cast<uint8_t>(random() % 40);
      start.hour = static_cast<uint8_t>(random() % 30);
      start.minute = static_cast<uint8_t>(random() % 100);
    }
    // Every third round draws its hours from the edge values, and every fifth lets the minutes run
    // to 99, so that the conditions for the slow path occur alone and together.
    const TimeStep step{
        i % 3 == 0 ? hour_choices[random() % 8] : static_cast<uint16_t>(random() % 50),
        static_cast<uint8_t>(random() % (i % 5 == 0 ? 100 : 60))};
    // Normally 0 to 60. Every fiftieth round takes 3 off, so a count can be negative, and both
    // ways must then leave the time alone.
    const int count = static_cast<int>(random() % 61) - (i % 50 == 0 ? 3 : 0);
    ScheduleTime one_at_a_time = start, at_once = start;
    for (int k = 0; k < count; ++k) AddStep(&one_at_a_time, step);
    AddSteps(&at_once, step, count);
    // Compares the bytes themselves. Sixty steps of 65511 hours are more than 440 years, so the
    // year byte can pass 255 and start again at 0; both ways must agree there too.
    ASSERT_EQ(at_once, one_at_a_time)
        << Show(start) << " + " << count << " x " << step.hours << ":" << int{step.minutes};
  }
}

// The last case has characters that are not digits: ":" counts 10, so "1:" is 10 + 10 = 20, and
// "?" counts 15, so "?9" is 150 + 9 = 159.
TEST(ScheduleTime, GraphStartToTimeReadsFieldsByLowFourBits) {
  struct Case {
    std::string_view text;
    const char* time;
  } const cases[] = {
      {"12/31/99 23:59", "12/31/99 23:59"},  {"00/00/00 00:00", "00/00/00 00:00"},
      {"02/29/84 08:05", "02/29/84 08:05"},  {" 1/ 2/ 3  4: 5", "01/02/03 04:05"},
      {"1:/?9/84 12:30", "20/159/84 12:30"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(GraphStartToTime(Bytes(c.text))), Show(At(c.time))) << c.text;
  }
}

// The buffer begins with letters in the fields and "?" at the separators, so the result shows that
// each field was overwritten and each "?" kept. The "#" after the end shows that nothing is
// written past the 14 characters. Year 100 comes out as "00".
TEST(ScheduleTime, TimeToGraphStartWritesFieldsModulo100AndKeepsSeparators) {
  struct Case {
    const char* time;
    const char* text;
  } const cases[] = {
      {"12/31/99 23:59", "12?31?99?23?59"},
      {"01/01/100 00:00", "01?01?00?00?00"},
      {"02/09/05 07:08", "02?09?05?07?08"},
  };
  for (const Case& c : cases) {
    uint8_t text[kGraphStartLength + 1];
    const std::string_view before = "ab?cd?ef?gh?ij#";
    for (int i = 0; i <= kGraphStartLength; ++i) text[i] = before[i];
    TimeToGraphStart(At(c.time), text);
    EXPECT_EQ(AsText(text, kGraphStartLength + 1), std::string(c.text) + "#") << c.time;
  }
}

// The "*" in column 8 and the "A" in column 14 stand where no field is read, so they must not
// affect either time.
TEST(ScheduleTime, ActivityStartAndFinishReadTheirColumns) {
  const std::string_view line = "02/28/84*08:00A03/01/85 17:30 Design review";
  EXPECT_EQ(Show(ActivityStart(Bytes(line))), "02/28/84 08:00");
  EXPECT_EQ(Show(ActivityFinish(Bytes(line))), "03/01/85 17:30");
}

// The order keys read from a text are those of the time the text reads as,
// for any bytes: digits, blanks, letters and bytes whose low four bits are
// above 9 (":" is 10, "?" 15) in every field.
TEST(ScheduleTimeProperty, TextOrderKeyIsTheOrderKeyOfTheTextsTime) {
  std::mt19937 random(24);
  using std::string_view_literals::operator""sv;
  // The last entry needs its sv suffix: as a plain literal it would end at its first character, a
  // NUL, and give an empty view, and the draw below would divide by a size of 0.
  const std::string_view kinds[] = {"0123456789", " ", ":;<=>?", "*/AZaz", "\x00\xFF\x8A"sv};
  for (int round = 0; round < 200000; ++round) {
    uint8_t text[kGraphStartLength];
    for (uint8_t& byte : text) {
      // Picks a kind first and then a character of it, so blanks and odd bytes turn up as often as
      // digits.
      const std::string_view kind = kinds[random() % 5];
      byte = static_cast<uint8_t>(kind[random() % kind.size()]);
    }
    // One round in four replaces the mixture with a real date and then changes a single character,
    // which may be a separator. This tries texts that are almost right, which random characters
    // would hardly ever form.
    if (round % 4 == 0) std::memcpy(text, "12/31/99 23:59", kGraphStartLength);
    if (round % 4 == 0) text[random() % kGraphStartLength] = static_cast<uint8_t>(random());
    ASSERT_EQ(TextOrderKey(text), OrderKey(GraphStartToTime(text))) << AsText(text, 14);
  }
}

TEST(ScheduleTimeProperty, OrderKeysOrderAsTheTimes) {
  std::mt19937 random(7);
  const auto some_time = [&] {
    // Two fields in three are drawn from 0 to 3, so that equal years and months are common and the
    // later fields get to decide. The rest take the whole byte, so values above 127 show whether
    // the order is unsigned.
    const auto field = [&] {
      return static_cast<uint8_t>(random() % 3 == 0 ? random() : random() % 4);
    };
    return ScheduleTime{field(), field(), field(), field(), field()};
  };
  for (int round = 0; round < 100000; ++round) {
    const ScheduleTime a = some_time();
    const ScheduleTime b = some_time();
    ASSERT_EQ(OrderKey(a) < OrderKey(b), a < b) << Show(a) << " " << Show(b);
    ASSERT_EQ(OrderKey(a) == OrderKey(b), a == b) << Show(a) << " " << Show(b);
    // Against the clock: its year by its last two digits, seconds not at all.
    const ClockTime now{
        static_cast<uint16_t>(1900 + b.year % 200), b.month, b.day, b.hour, b.minute,
        static_cast<uint8_t>(random() % 60)};
    // The clock's year lies between 1900 and 2099 and is reduced to 0 to 99, while the year of a
    // may be up to 255. Against a clock in 2050, a column year of 100 must therefore be later by
    // both methods.
    const int order = CompareToNow(a, now);
    const uint64_t key = OrderKey(a);
    ASSERT_EQ(key < NowOrderKey(now) ? -1 : (key == NowOrderKey(now) ? 0 : 1), order)
        << Show(a) << " " << now.year;
  }
}

TEST(ScheduleTime, ValidateGraphStartChecksMonthDayHourAndMinute) {
  struct Case {
    std::string_view text;
    bool valid;
  } const cases[] = {
      {"01/01/84 00:00", true},  {"12/31/99 23:59", true},  {"02/29/84 12:00", true},
      {"02/29/00 12:00", true},  {"02/29/83 12:00", false}, {"02/28/83 12:00", true},
      {"04/30/84 12:00", true},  {"04/31/84 12:00", false}, {"00/10/84 12:00", false},
      {"13/10/84 12:00", false}, {"12/00/84 12:00", false}, {"01/32/84 12:00", false},
      {"01/01/84 24:00", false}, {"01/01/84 12:60", false}, {"01/01/?? 12:00", true},
      {" 1/ 1/84  0: 0", true},  {"1:/01/84 12:00", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValidateGraphStart(Bytes(c.text)), c.valid) << c.text;
  }
}

// Each pair is also compared the other way round, where the sign must flip. In most unequal pairs
// a later field points the other way, such as 13:00 against 12:59, so the order of the fields is
// tested as well.
TEST(ScheduleTime, CompareTimesOrdersByYearMonthDayHourMinute) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } const cases[] = {
      {"05/10/84 12:30", "05/10/84 12:30", 0},  {"05/10/84 12:29", "05/10/84 12:30", -1},
      {"05/10/84 13:00", "05/10/84 12:59", 1},  {"05/09/84 23:59", "05/10/84 00:00", -1},
      {"06/01/84 00:00", "05/31/84 23:59", 1},  {"12/31/83 23:59", "01/01/84 00:00", -1},
      {"01/01/100 00:00", "12/31/99 23:59", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareTimes(At(c.a), At(c.b)), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareTimes(At(c.b), At(c.a)), -c.order) << c.b << " vs " << c.a;
  }
}

TEST(ScheduleTimeClock, BuildClockTextWritesTheWholeText) {
  struct Case {
    ClockTime now;
    const char* text;
  } const cases[] = {
      {{1984, 2, 29, 13, 5, 9}, " 02/29/1984 13:05:09 "},
      {{2000, 12, 31, 23, 59, 59}, " 12/31/2000 23:59:59 "},
      {{1987, 1, 1, 0, 0, 0}, " 01/01/1987 00:00:00 "},
  };
  for (const Case& c : cases) {
    uint8_t text[kClockTextLength + 1];
    // A character that BuildClockText leaves out would still show as "#". The one extra byte must
    // keep its "#", which shows that the writing stops after 21 characters.
    for (uint8_t& ch : text) ch = '#';
    BuildClockText(c.now, text);
    EXPECT_EQ(AsText(text, kClockTextLength + 1), std::string(c.text) + "#");
  }
}

TEST(ScheduleTimeClock, InitialClockTextIsBlankWithSeparators) {
  uint8_t text[kClockTextLength + 1];
  // The same filler as above: blanks count as written only because the buffer held something else
  // before.
  for (uint8_t& ch : text) ch = '#';
  InitialClockText(text);
  EXPECT_EQ(AsText(text, kClockTextLength + 1), "   /  /       :  :   #");
}

// 1984 and 2084 both compare as 84. Because the clock's century is dropped, 12/31/99 comes out
// later than a clock in 2000, which compares as 0. A column year carried to 100 is not reduced and
// stays later than 2099.
TEST(ScheduleTimeClock, CompareToNowUsesLastTwoYearDigitsAndIgnoresSeconds) {
  struct Case {
    const char* column;
    ClockTime now;
    int order;
  } const cases[] = {
      {"05/10/84 12:30", {1984, 5, 10, 12, 30, 59}, 0},
      {"05/10/84 12:30", {2084, 5, 10, 12, 30, 0}, 0},
      {"05/10/84 12:29", {1984, 5, 10, 12, 30, 0}, -1},
      {"05/10/84 12:31", {1984, 5, 10, 12, 30, 0}, 1},
      {"05/10/84 11:59", {1984, 5, 10, 12, 0, 0}, -1},
      {"05/11/84 00:00", {1984, 5, 10, 23, 59, 0}, 1},
      {"04/30/84 23:59", {1984, 5, 1, 0, 0, 0}, -1},
      {"01/01/85 00:00", {1984, 12, 31, 23, 59, 0}, 1},
      {"12/31/99 23:59", {2000, 1, 1, 0, 0, 0}, 1},
      {"01/01/100 00:00", {2099, 12, 31, 23, 59, 0}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareToNow(At(c.column), c.now), c.order) << c.column << " vs year " << c.now.year;
  }
}

// The label rows a scale draws, by name.
std::string LabelRows(uint8_t flags) {
  std::string rows;
  const struct {
    uint8_t flag;
    const char* name;
  } names[] = {{kLabelYear, "YEAR"},
               {kLabelMonth, "MONTH"},
               {kLabelDay, "DAY"},
               {kLabelHour, "HOUR"},
               {kLabelMinute, "MINUTE"}};
  // Runs from year to minute whatever the flags are, so the expected texts list their rows in that
  // order. The blank goes in only before the second and later names.
  for (const auto& n : names)
    if (flags & n.flag) rows += rows.empty() ? n.name : std::string(" ") + n.name;
  return rows;
}

// A scale's name gives the time between two labels, four columns apart.
// Each row steps four columns from 01/01/85 00:00 (1985 has 365 days, 1988
// is a leap year) and gives where that lands, worked out by hand: "1 Year"
// is 365 days and 6 hours, "3 Weeks" 21 days and 8 hours, "6 Months" 182
// days and 15 hours, "3 Months" 91 days, 7 hours and 28 minutes.
TEST(Scale, FourColumnsSpanTheTimeThatTheScaleIsNamedFor) {
  struct Row {
    const char* label;
    const char* four_columns_later;
    const char* label_rows;
  } const rows[kScaleCount] = {
      {"4 Years ", "01/01/89 00:00", "YEAR"},
      {"3 Years ", "01/01/88 18:00", "YEAR"},
      {"2 Years ", "01/01/87 12:00", "YEAR"},
      {"1 Year  ", "01/01/86 06:00", "YEAR"},
      {"6 Months", "07/02/85 15:00", "YEAR MONTH"},
      {"3 Months", "04/02/85 07:28", "YEAR MONTH DAY"},
      {"8 Weeks ", "02/26/85 00:00", "YEAR MONTH DAY"},
      {"6 Weeks ", "02/12/85 00:00", "YEAR MONTH DAY"},
      {"5 Weeks ", "02/05/85 00:00", "YEAR MONTH DAY"},
      {"4 Weeks ", "01/29/85 00:00", "YEAR MONTH DAY"},
      {"3 Weeks ", "01/22/85 08:00", "MONTH DAY"},
      {"2 Weeks ", "01/15/85 00:00", "MONTH DAY"},
      {"1 Week  ", "01/08/85 00:00", "MONTH DAY"},
      {"4 Days  ", "01/05/85 00:00", "MONTH DAY"},
      {"3 Days  ", "01/04/85 00:00", "MONTH DAY"},
      {"2 Days  ", "01/03/85 00:00", "MONTH DAY"},
      {"1.5 Days", "01/02/85 12:00", "MONTH DAY HOUR"},
      {"1 Day   ", "01/02/85 00:00", "MONTH DAY"},
      {"16 Hrs  ", "01/01/85 16:00", "DAY HOUR"},
      {"12 Hrs  ", "01/01/85 12:00", "DAY HOUR"},
      {"8 Hours ", "01/01/85 08:00", "DAY HOUR"},
      {"6 Hours ", "01/01/85 06:00", "DAY HOUR"},
      {"4 Hours ", "01/01/85 04:00", "DAY HOUR"},
      {"3 Hours ", "01/01/85 03:00", "DAY HOUR"},
      {"2 Hours ", "01/01/85 02:00", "DAY HOUR"},
      {"80 Mins ", "01/01/85 01:20", "DAY HOUR MINUTE"},
      {"1 Hour  ", "01/01/85 01:00", "DAY HOUR"},
      {"48 Mins ", "01/01/85 00:48", "HOUR MINUTE"},
      {"40 Mins ", "01/01/85 00:40", "HOUR MINUTE"},
      {"32 Mins ", "01/01/85 00:32", "HOUR MINUTE"},
      {"24 Mins ", "01/01/85 00:24", "HOUR MINUTE"},
      {"16 Mins ", "01/01/85 00:16", "HOUR MINUTE"},
      {"12 Mins ", "01/01/85 00:12", "HOUR MINUTE"},
      {"8 Mins  ", "01/01/85 00:08", "HOUR MINUTE"},
      {"4 Mins  ", "01/01/85 00:04", "MINUTE"},
  };
  // Rows are matched to scales by position, so this table must follow the order of the scale
  // table. An entry put in or moved there needs the same change here.
  for (int i = 0; i < kScaleCount; ++i) {
    const ScaleEntry& entry = Scale(i);
    EXPECT_EQ(std::string(entry.label), rows[i].label) << "scale " << i;
    ScheduleTime t = At("01/01/85 00:00");
    // Steps one column at a time, so the minutes carry as they go: four steps of 0:45 pass 00:45,
    // 01:30 and 02:15 and end at 03:00.
    for (int column = 0; column < 4; ++column) AddStep(&t, entry.per_column);
    EXPECT_EQ(Show(t), rows[i].four_columns_later) << "scale " << i << " " << rows[i].label;
    EXPECT_EQ(LabelRows(entry.label_flags), rows[i].label_rows) << "scale " << i;
  }
}

// The difference must be strict, so two scales of equal length fail too. Lengths are compared in
// minutes: 1:30 is 90, less than the 120 of 2:00 before it.
TEST(Scale, EachScaleIsFinerThanTheOneBefore) {
  for (int i = 1; i < kScaleCount; ++i) {
    const TimeStep coarser = Scale(i - 1).per_column, finer = Scale(i).per_column;
    EXPECT_LT(finer.hours * 60 + finer.minutes, coarser.hours * 60 + coarser.minutes)
        << "scale " << i << " " << Scale(i).label;
  }
}

}  // namespace
}  // namespace planx
