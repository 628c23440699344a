// gen_print_file: writes a large, realistic project print file for the
// benchmarks.
//
//   gen_print_file SIZE_MB OUTPUT [--resource-activities N]
//
// The file is about SIZE_MB megabytes (10^6 bytes; it stops after the page
// that reaches the size; a fraction such as 0.5 is allowed). It holds a title
// page, then job pages of activity lines in all four states, and after every
// 30 job pages a block of resource pages: a text page, six "ACTIVITIES FOR "
// pages with allocation amounts in columns 76 to 79, and a subtotal page;
// every third block closes with a total page, every seventh block with a
// clear page; a last block and a total page end the file. The pages carry the
// noise of a real report: column headings, blank lines, remarks (some with a
// TAB), a footer with the page number, now and then a line longer than 160
// columns.
//
// With --resource-activities N the file holds, after the title page, a text
// page, one resource page "LEVEL TEST CREW" with N overlapping activities and
// a total page, for the resource level benchmark; job pages without further
// resource pages then fill the file up to SIZE_MB (none when SIZE_MB is 0).
//
// The output depends only on the arguments: the random numbers come from a
// fixed seed. Lines end with CR LF; pages end with a form feed, except the
// last one: the reader pads the last block with blanks, so a form feed at the
// very end would be followed by one more, blank page. The file never contains
// the bytes that the reader treats specially (backslash, 02h, NUL, 1Ah, ESC).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Random numbers: SplitMix64, the same sequence on every platform.
// ---------------------------------------------------------------------------

struct Random {
  uint64_t state = 0x1987061217000000ULL;

  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1 (n > 0).
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // True once in `n` times.
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Below(N)];
  }
};

// ---------------------------------------------------------------------------
// Calendar: the workdays (Monday to Friday) from 01/06/86 to 12/31/90.
// ---------------------------------------------------------------------------

struct Date {
  uint8_t month, day, year;  // year of the century
};

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

std::vector<Date> Workdays() {
  std::vector<Date> days;
  int weekday = 0;  // 01/06/86 is a Monday
  for (int year = 1986; year <= 1990; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        if (year == 1986 && month == 1 && day < 6) continue;
        if (weekday < 5) {
          days.push_back({static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                          static_cast<uint8_t>(year % 100)});
        }
        weekday = (weekday + 1) % 7;
      }
    }
  }
  return days;
}

// ---------------------------------------------------------------------------
// Output: a large buffer written out in one piece when full.
// ---------------------------------------------------------------------------

class Output {
 public:
  explicit Output(FILE* file) : file_(file) { buffer_.reserve(kCapacity + 1024); }

  // Appends `line` (without its line end) and CR LF.
  void Line(const char* text, size_t length) {
    buffer_.append(text, length);
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= kCapacity) Flush();
  }
  void Line(const std::string& text) { Line(text.data(), text.size()); }
  void FormFeed() { buffer_.push_back('\f'); }
  // Takes back the form feed that ended the last page. FormFeed never
  // flushes, so that form feed is still in the buffer.
  void DropFinalFormFeed() {
    if (!buffer_.empty() && buffer_.back() == '\f') buffer_.pop_back();
  }

  // Writes what is buffered; false after a write error.
  bool Flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      failed_ = true;
    }
    written_ += buffer_.size();
    buffer_.clear();
    return !failed_;
  }
  uint64_t Size() const { return written_ + buffer_.size(); }
  bool Failed() const { return failed_; }

 private:
  static constexpr size_t kCapacity = 1 << 20;
  FILE* file_;
  std::string buffer_;
  uint64_t written_ = 0;
  bool failed_ = false;
};

// ---------------------------------------------------------------------------
// Words
// ---------------------------------------------------------------------------

const char* const kPhases[] = {
    "SITE WORK",      "FOUNDATIONS",     "STRUCTURAL STEEL",  "CONCRETE DECKS",
    "EXTERIOR WALLS", "ROOFING",         "PLUMBING ROUGH-IN", "ELECTRICAL ROUGH-IN",
    "HVAC ROUGH-IN",  "FIRE PROTECTION", "DRYWALL",           "INTERIOR FINISHES",
    "ELEVATORS",      "CONTROLS",        "COMMISSIONING",     "LANDSCAPING",
    "PAVING",         "CURTAIN WALL",    "MEDICAL GASES",     "TELECOM"};

const char* const kVerbs[] = {"FORM", "POUR",  "STRIP", "SET",   "HANG", "TAPE",  "PAINT",
                              "FIT",  "TEST",  "CHECK", "FRAME", "WIRE", "PIPE",  "DUCT",
                              "ROOF", "GRADE", "PAVE",  "SEAL",  "CURE", "LAYOUT"};

const char* const kObjects[] = {"FOOTINGS", "WALLS",   "SLAB",  "COLUMNS", "BEAMS",
                                "DECK",     "STAIRS",  "DOORS", "WINDOWS", "CEILING",
                                "PANELS",   "RISERS",  "DUCTS", "TRAYS",   "PUMPS",
                                "SHAFTS",   "PARAPET", "CURBS", "PIERS",   "FRAMES"};

const char* const kPhrases[] = {"per drawing",
                                "level 3",
                                "north wing",
                                "south wing",
                                "east core",
                                "west core",
                                "after inspection",
                                "with crane",
                                "second shift",
                                "by subcontractor",
                                "owner item",
                                "long lead",
                                "weather permitting",
                                "see RFI",
                                "rev B",
                                "as built",
                                "including testing",
                                "two crews",
                                "night work",
                                "mock-up first",
                                "zone A",
                                "zone B",
                                "zone C",
                                "roof level",
                                "basement",
                                "change order",
                                "allowance",
                                "hold point",
                                "field verify",
                                "temporary"};

const char* const kResources[] = {"CARPENTERS", "LABORERS",   "IRONWORKERS", "ELECTRICIAN",
                                  "PLUMBERS",   "PIPEFITTER", "SHEETMETAL",  "OPERATORS",
                                  "PAINTERS",   "MASONS",     "GLAZIERS",    "ROOFERS",
                                  "CRANE",      "HOIST",      "INSPECTORS",  "TILE SETTER"};

const char* const kRemarks[] = {"  Remark: durations in working days, Monday to Friday.",
                                "  Remark:\tcoordinate with the owner's move-in plan.",
                                "  Remark: weather days are carried in the float of this job.",
                                "  Remark:\tmaterial approvals outstanding, see the submittal log.",
                                "  Remark: access through gate 3 only during this work."};

const char kColours[] = "124ACKLN";
const char kReferenceFlags[] = "*NAC";

constexpr const char* kProject = "RIVERSIDE CAMPUS - PROGRAM SCHEDULE";

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

void PutTwo(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// MM/DD/YY, the marker, HH:MM into 14 columns.
void PutStamp(char* at, const Date& date, char marker, int minutes) {
  PutTwo(at, date.month);
  at[2] = '/';
  PutTwo(at + 3, date.day);
  at[5] = '/';
  PutTwo(at + 6, date.year);
  at[8] = marker;
  PutTwo(at + 9, minutes / 60);
  at[11] = ':';
  PutTwo(at + 12, minutes % 60);
}

// Copies `text` to `at`, at most `width` characters; returns the count.
size_t PutText(char* at, const char* text, size_t width) {
  size_t length = std::min(std::strlen(text), width);
  std::memcpy(at, text, length);
  return length;
}

enum class State { kPlanned, kInProcess, kFinished, kSpecial };

struct Activity {
  int start_day, finish_day;  // workday indices
  int start_minutes, finish_minutes;
  State state;
  char colour, reference;
};

// Everything that makes the file: the calendar, the random numbers, the
// counters of pages and blocks.
class Generator {
 public:
  explicit Generator(Output* output) : out_(output), days_(Workdays()) {
    status_day_ = static_cast<int>(days_.size() * 2 / 5);
    const Date& day = days_[status_day_];
    std::snprintf(status_, sizeof status_, "%02d/%02d/%02d 17:00", day.month, day.day, day.year);
  }

  void TitlePage();
  void JobPage();
  void ResourceBlock();
  void LevelTestPages(uint32_t activities);
  void TotalPage(const char* name);

 private:
  void EndPage();
  // One activity that starts between the two workdays.
  Activity MakeActivity(int first_day, int last_day);
  // Fills activities_ with `count` activities in the order of their starts.
  void MakeActivities(uint32_t count, int first_day, int last_day);
  // Columns 0 to 29 of an activity line; returns 30.
  size_t PutDates(char* line, const Activity& activity, bool with_reference);
  void PutHeading(const char* name);
  size_t PutName(char* at);
  // A resource page of `activities` lines; with `standby`, now and then a
  // line whose amount field starts with "-" (not counted by the charts).
  void ResourcePage(const char* name, uint32_t activities, int first_day, int last_day,
                    bool standby);
  void TextPage(const char* text);
  void CounterPage(const char* keyword, const char* name, const char* remark);

  Output* out_;
  Random random_;
  std::vector<Date> days_;
  int status_day_;   // the report's "as of" day: work before it is done or in process
  char status_[24];  // its date and time, MM/DD/YY HH:MM
  uint32_t page_ = 0;
  uint32_t job_ = 0;
  uint32_t block_ = 0;
  std::vector<Activity> activities_;  // the activities of one page, reused
};

void Generator::EndPage() {
  char footer[64];
  int length = std::snprintf(footer, sizeof footer, "%36sPage %u", "", ++page_);
  out_->Line("", 0);
  out_->Line(footer, static_cast<size_t>(length));
  out_->FormFeed();
}

void Generator::PutHeading(const char* name) {
  char line[128];
  int length =
      std::snprintf(line, sizeof line, "%-30.30s  %-40sSTATUS %s", name, kProject, status_);
  out_->Line(line, static_cast<size_t>(length));
}

void Generator::MakeActivities(uint32_t count, int first_day, int last_day) {
  activities_.clear();
  for (uint32_t i = 0; i < count; ++i) activities_.push_back(MakeActivity(first_day, last_day));
  std::stable_sort(activities_.begin(), activities_.end(),
                   [](const Activity& x, const Activity& y) {
                     return x.start_day != y.start_day ? x.start_day < y.start_day
                                                       : x.start_minutes < y.start_minutes;
                   });
}

Activity Generator::MakeActivity(int first_day, int last_day) {
  static const int kStarts[] = {7 * 60, 7 * 60 + 30, 8 * 60, 13 * 60};
  static const int kFinishes[] = {12 * 60, 15 * 60 + 30, 16 * 60, 17 * 60};
  Activity a;
  a.start_day =
      first_day + static_cast<int>(random_.Below(static_cast<uint32_t>(last_day - first_day + 1)));
  bool milestone = random_.OneIn(15);
  int length = milestone ? 0 : static_cast<int>(random_.Below(random_.OneIn(8) ? 60 : 12));
  a.finish_day = std::min(a.start_day + length, static_cast<int>(days_.size()) - 1);
  a.start_minutes = kStarts[random_.Below(4)];
  a.finish_minutes = milestone ? a.start_minutes : kFinishes[random_.Below(4)];
  if (a.finish_day == a.start_day && a.finish_minutes < a.start_minutes) a.finish_minutes = 17 * 60;
  if (milestone) {
    a.state = random_.OneIn(4) && a.start_day < status_day_ ? State::kFinished : State::kSpecial;
  } else if (a.finish_day < status_day_) {
    a.state = random_.OneIn(25) ? State::kInProcess : State::kFinished;  // some are over-due
  } else if (a.start_day <= status_day_) {
    a.state = random_.OneIn(10) ? State::kPlanned : State::kInProcess;  // some are late to start
  } else {
    a.state = State::kPlanned;
  }
  a.colour = random_.OneIn(12) ? kColours[random_.Below(sizeof kColours - 1)] : ' ';
  a.reference =
      random_.OneIn(10) ? kReferenceFlags[random_.Below(sizeof kReferenceFlags - 1)] : ' ';
  return a;
}

size_t Generator::PutDates(char* line, const Activity& a, bool with_reference) {
  bool started = a.state == State::kInProcess || a.state == State::kFinished;
  bool finished = a.state == State::kSpecial || a.state == State::kFinished;
  PutStamp(line, days_[a.start_day], started ? '*' : ' ', a.start_minutes);
  line[14] = a.colour;
  PutStamp(line + 15, days_[a.finish_day], finished ? '*' : ' ', a.finish_minutes);
  line[29] = with_reference ? a.reference : ' ';
  return 30;
}

// The activity name in 15 columns and a blank: "POUR SLAB C3".
size_t Generator::PutName(char* at) {
  char name[40];
  size_t length = PutText(name, random_.Pick(kVerbs), 16);
  name[length++] = ' ';
  length += PutText(name + length, random_.Pick(kObjects), 16);
  name[length++] = ' ';
  name[length++] = static_cast<char>('A' + random_.Below(8));
  name[length++] = static_cast<char>('1' + random_.Below(9));
  std::memset(at, ' ', 16);
  std::memcpy(at, name, std::min<size_t>(length, 15));
  return 16;
}

void Generator::TitlePage() {
  PutHeading("RIVERSIDE CAMPUS MASTER PLAN");
  out_->Line("", 0);
  out_->Line(std::string(18, ' ') + "R I V E R S I D E   C A M P U S");
  out_->Line(std::string(14, ' ') + "Program schedule, all buildings, 1986 to 1990");
  out_->Line("", 0);
  out_->Line("Report:     all jobs, resources and totals, status as of " + std::string(status_));
  out_->Line("Legend:\tan * after the start date: started; after the finish date: finished");
  EndPage();
}

void Generator::JobPage() {
  char heading[40];
  // One random draw per statement: the order in which function arguments are
  // evaluated differs between compilers, and the file must not.
  const char* phase = random_.Pick(kPhases);
  char area = static_cast<char>('A' + random_.Below(8));
  char section = static_cast<char>('1' + random_.Below(9));
  std::snprintf(heading, sizeof heading, "J%06u %s %c%c", job_++ % 1000000, phase, area, section);
  PutHeading(heading);
  out_->Line("", 0);
  out_->Line("START          FINISH         ACTIVITY        DESCRIPTION");
  out_->Line(
      "-------------- -------------- --------------- "
      "----------------------------------------------");

  uint32_t count = random_.OneIn(20) ? 40 + random_.Below(160) : 3 + random_.Below(30);
  int window = 20 + static_cast<int>(random_.Below(200));
  int first = static_cast<int>(random_.Below(static_cast<uint32_t>(days_.size()) - window));
  MakeActivities(count, first, first + window);
  char line[320];
  for (const Activity& a : activities_) {
    size_t length = PutDates(line, a, true);
    length += PutName(line + length);
    size_t limit = random_.OneIn(300) ? 280 : 107;  // a few lines run past column 160
    while (length + 2 < limit) {
      const char* phrase = random_.Pick(kPhrases);
      size_t size = std::strlen(phrase);
      if (length + size + 2 > limit) break;
      if (length > 46) {
        line[length++] = ',';
        line[length++] = ' ';
      }
      std::memcpy(line + length, phrase, size);
      length += size;
      if (limit == 107 && random_.OneIn(3)) break;
    }
    out_->Line(line, length);
    if (random_.OneIn(40)) out_->Line("", 0);
  }
  if (random_.OneIn(5)) {
    out_->Line("", 0);
    out_->Line(std::string(random_.Pick(kRemarks)));
  }
  EndPage();
}

void Generator::ResourcePage(const char* name, uint32_t count, int first_day, int last_day,
                             bool standby) {
  char heading[32];
  std::snprintf(heading, sizeof heading, "ACTIVITIES FOR %s", name);
  PutHeading(heading);
  out_->Line("", 0);
  out_->Line("START          FINISH         ACTIVITY        JOB                           UNITS");
  out_->Line("-------------- -------------- --------------- ----------------------------- ----");

  MakeActivities(count, first_day, last_day);
  char line[96];
  for (const Activity& a : activities_) {
    size_t length = PutDates(line, a, false);
    length += PutName(line + length);
    std::memset(line + length, ' ', 80 - length);
    char job[32];
    uint32_t number = random_.Below(job_ + 1) % 1000000;
    std::snprintf(job, sizeof job, "J%06u %s", number, random_.Pick(kPhases));
    PutText(line + 46, job, 29);
    if (standby && random_.OneIn(40)) {
      std::memcpy(line + 76, "----", 4);  // standby: not counted
    } else {
      unsigned units = random_.OneIn(10) ? 10 + random_.Below(30) : 1 + random_.Below(9);
      char amount[8];
      std::snprintf(amount, sizeof amount, "%4u", units);
      std::memcpy(line + 76, amount, 4);
    }
    out_->Line(line, 80);
  }
  EndPage();
}

void Generator::TextPage(const char* text) {
  std::string line = "ACTIVITIES DRW " + std::string(15, '-');
  std::string middle = std::string(" ") + text + " ";
  size_t left = (64 - middle.size()) / 2;
  line += std::string(left, '-') + middle + std::string(64 - left - middle.size(), '-');
  out_->Line(line);
  EndPage();
}

void Generator::CounterPage(const char* keyword, const char* name, const char* remark) {
  char heading[40];
  std::snprintf(heading, sizeof heading, "ACTIVITIES %s %-15.15s", keyword, name);
  PutHeading(heading);
  out_->Line("", 0);
  out_->Line(std::string(remark));
  EndPage();
}

void Generator::TotalPage(const char* name) {
  CounterPage("TOT", name, "  Total of the resources above.");
}

void Generator::ResourceBlock() {
  ++block_;
  char text[40];
  std::snprintf(text, sizeof text, "RESOURCE GROUP %u", block_);
  TextPage(text);
  int window = 60 + static_cast<int>(random_.Below(300));
  int first = static_cast<int>(random_.Below(static_cast<uint32_t>(days_.size()) - window));
  size_t kinds = sizeof kResources / sizeof kResources[0];
  size_t first_kind = random_.Below(static_cast<uint32_t>(kinds));
  for (size_t i = 0; i < 6; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "%.11s %03u", kResources[(first_kind + i) % kinds],
                  block_ % 1000);
    ResourcePage(name, 20 + random_.Below(random_.OneIn(10) ? 400 : 100), first, first + window,
                 true);
  }
  std::snprintf(text, sizeof text, "GROUP %u", block_);
  CounterPage("SUB", text, "  Subtotal of the resources above.");
  if (block_ % 7 == 0) {
    CounterPage("CLR", "(NEW TOTALS)", "  Totals restart after this page.");
  } else if (block_ % 3 == 0) {
    TotalPage("GROUPS TO DATE");
  }
}

void Generator::LevelTestPages(uint32_t count) {
  TextPage("LEVEL TEST");
  ResourcePage("LEVEL TEST CREW", count, 0, static_cast<int>(days_.size()) - 61, false);
  TotalPage("LEVEL TEST");
}

int Usage() {
  std::fprintf(stderr, "usage: gen_print_file SIZE_MB OUTPUT [--resource-activities N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  char* end = nullptr;
  double megabytes = std::strtod(argv[1], &end);
  if (end == argv[1] || *end != '\0' || megabytes < 0) return Usage();
  long level_activities = -1;
  if (argc == 5) {
    if (std::strcmp(argv[3], "--resource-activities") != 0) return Usage();
    level_activities = std::strtol(argv[4], &end, 10);
    if (end == argv[4] || *end != '\0' || level_activities < 0 || level_activities > 100000000)
      return Usage();
  }
  FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "gen_print_file: cannot create %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }

  auto began = std::chrono::steady_clock::now();
  const uint64_t target = static_cast<uint64_t>(megabytes * 1e6);
  Output out(file);
  Generator generator(&out);
  generator.TitlePage();
  if (level_activities >= 0) {
    generator.LevelTestPages(static_cast<uint32_t>(level_activities));
    while (out.Size() < target && !out.Failed()) generator.JobPage();
  } else {
    for (uint32_t pages = 1; out.Size() < target && !out.Failed(); ++pages) {
      generator.JobPage();
      if (pages % 30 == 0) generator.ResourceBlock();
    }
    generator.ResourceBlock();
    generator.TotalPage("PROGRAM TOTAL");
  }
  out.DropFinalFormFeed();

  bool ok = out.Flush() && std::fclose(file) == 0;
  if (!ok) {
    std::fprintf(stderr, "gen_print_file: cannot write %s\n", argv[2]);
    return 1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::fprintf(stderr, "gen_print_file: %s, %llu bytes in %.2f s\n", argv[2],
               static_cast<unsigned long long>(out.Size()), seconds);
  return 0;
}
