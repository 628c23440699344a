/*
 * Checks the export of activity lines against the same rules written a second time in the plainest
 * form. A fixture report goes through PrintFileReader and ExportActivities into a string sink, and
 * the text must equal what ReferenceCsv builds from PlainReader's lines. The reference is in turn
 * held to rows written out by hand, so that both sides cannot drift together unseen. JSON is
 * checked by fragments and by its number of activities, and the export in pieces must equal the
 * streamed one byte for byte. Sources and sinks that fail on purpose show that the export stops
 * and tells why.
 */
#include "report/export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "plain_reader.h"
#include "report_builder.h"

namespace planx {
namespace {

using report_builder::Activity;
using report_builder::Page;
using report_builder::Pages;

// The pointer reaches into `text` and is good only as long as that string lives. A literal passed
// here makes a temporary string, which lasts until the end of the full expression.
const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// A print file held in a string.
class StringSource : public PrintFileSource {
 public:
  explicit StringSource(std::string file) : data_(std::move(file)) {}
  // Follows the reader's view of a file as numbered blocks: a full block inside the file, a
  // shorter count for a last partial block, and 0 from the end on.
  size_t ReadBlock(uint32_t number, uint8_t* buffer) override {
    // Widened before the multiplication, so that a high block number does not wrap in 32 bits.
    const uint64_t offset = uint64_t{number} * kBlockSize;
    if (offset >= data_.size()) return 0;
    const size_t count = std::min<uint64_t>(kBlockSize, data_.size() - offset);
    std::memcpy(buffer, data_.data() + offset, count);
    return count;
  }
  void PageSkipped() override {}

 private:
  std::string data_;
};

// The same file for readers on several threads; reads at `fail_at` and
// beyond fail.
class SharedString : public SharedPrintFile {
 public:
  explicit SharedString(std::string file, uint64_t fail_at = UINT64_MAX)
      : data_(std::move(file)), fail_at_(fail_at) {}
  // Called from several threads at once without a lock, which holds because the members are const
  // and the results go into the caller's own buffer and count.
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count, size_t* got) override {
    // Judged by the end of the request, not by its first byte or by the bytes the file still has.
    // With fail_at 70000, a read of 65536 bytes at 65536 fails as a whole, though its first 4464
    // bytes lie before the limit. The default, UINT64_MAX, lets ordinary reads through.
    if (offset + count > fail_at_) return false;
    *got = offset >= data_.size() ? 0 : std::min<size_t>(count, data_.size() - offset);
    // The offset is held to the size so that the source pointer stays within the string when a
    // read begins past the end; *got is 0 then and nothing is copied.
    std::memcpy(buffer, data_.data() + std::min<size_t>(offset, data_.size()), *got);
    return true;
  }
  uint64_t size() const { return data_.size(); }

 private:
  const std::string data_;
  const uint64_t fail_at_;
};

// Collects what is written; refuses every write from the `fail_from`th on.
class StringSink : public ExportSink {
 public:
  explicit StringSink(int fail_from = -1) : fail_from_(fail_from) {}
  bool Write(const char* bytes, size_t count) override {
    // Writes are numbered from 0, and the number goes up for a refused write too, so writes() is
    // fail_from + 1 when the caller stops at the refusal. The default of -1 matches no write.
    if (writes_++ == fail_from_) return false;
    text.append(bytes, count);
    return true;
  }
  int writes() const { return writes_; }
  std::string text;

 private:
  int fail_from_;
  int writes_ = 0;
};

// The streamed export in one call. The other tests take its result as the text to compare with,
// and the JSON test relies on the two names given here.
std::string Export(const std::string& file, ExportFormat format) {
  StringSource source(file);
  PrintFileReader reader(&source);
  StringSink sink;
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
  // returning a string cannot do.
  EXPECT_TRUE(ExportActivities(reader, format, ExportNames{"HOUSE", "HOUSE.PRT"}, sink));
  return sink.text;
}

// ---- The reference: the rules of the export written out plainly, over the
// plain reader of the tests.

std::string Utf8(const uint8_t* bytes, int count) {
  // Converts byte by byte, so one column of the print line can become two or three bytes of UTF-8;
  // columns must therefore be cut before the conversion, never after it.
  std::string out;
  for (int i = 0; i < count; ++i) AppendUtf8(&out, Cp437ToUnicode(bytes[i]));
  return out;
}

// Takes blanks off the end only. Leading blanks stay, which the row "  TAB AFTER THE FINISH"
// depends on.
std::string Trimmed(const uint8_t* bytes, int count) {
  while (count > 0 && bytes[count - 1] == ' ') --count;
  return Utf8(bytes, count);
}

std::string ReferenceDate(const uint8_t* t) {
  // The ten digit positions of "MM/DD/YY HH:MM". Once they have passed, two() cannot give a
  // negative number, so hour and minute need an upper limit only. The separators are not looked
  // at, and position 8 may hold the '*' marker.
  for (int i : {0, 1, 3, 4, 6, 7, 9, 10, 12, 13})
    if (t[i] < '0' || t[i] > '9') return "";
  auto two = [t](int i) { return (t[i] - '0') * 10 + t[i + 1] - '0'; };
  const int month = two(0), day = two(3), yy = two(6), hour = two(9), minute = two(12);
  const int year = yy < 69 ? 2000 + yy : 1900 + yy;
  // The full Gregorian rule on the four-digit year, where the export itself gets by with the year
  // of the century. Both make 02/29/00 a real day: 2000 divides by 400.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > days[month - 1] || hour > 23 || minute > 59)
    return "";
  char text[64];  // room for any int the compiler cannot rule out
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", year, month, day, hour, minute);
  return text;
}

// Fields are known by position: 0 is the page number and 11 the text, in the order of the header
// row in ReferenceCsv. A new column has to go in at the same place in both.
struct Row {
  std::vector<std::string> fields;  // the CSV columns in order
};

std::string Csv(const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string out = "\"";
  for (char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Every activity line, page by page, with its columns, as the plain reader
// reads the file.
std::vector<Row> ReferenceRows(const std::string& file, int* pages) {
  // The page number rises as soon as a heading is read, so a page without activity lines still
  // counts. In the mixed report, page 5 has no row and the next row is on page 6.
  PlainReader plain(file);
  std::vector<Row> rows;
  *pages = 0;
  for (;;) {
    const int heading_end = plain.ReadLine();
    if (heading_end == 0) break;
    ++*pages;
    const uint8_t* h = plain.ReportLine();
    // The mask DFh clears the bit that tells small letters from capitals: 'a' (61h) becomes 41h.
    // It turns a blank (20h) into 00h, so the word's own blank has to be masked as well for the
    // two to agree.
    const bool activities = [h] {
      const char* word = "ACTIVITIES ";
      for (int i = 0; i < 11; ++i)
        if ((h[i] & 0xDF) != (word[i] & 0xDF)) return false;
      return true;
    }();
    std::string keyword;
    if (activities) {
      // The keyword takes columns 11 to 14 with its blank. An unknown one leaves `keyword` empty,
      // yet the heading still begins at column 15: "ACTIVITIES XYZ OTHER" gives the heading OTHER
      // and no keyword.
      for (const char* k : {"FOR ", "SUB ", "TOT ", "DRW ", "CLR "}) {
        bool same = true;
        for (int i = 0; i < 4; ++i) same &= (h[11 + i] & 0xDF) == (k[i] & 0xDF);
        if (same) keyword = std::string(k, 3);
      }
    }
    const std::string heading = activities ? Trimmed(h + 15, 15) : Trimmed(h, 30);
    // A heading ended by the page end itself has no lines below it, so the line loop is passed
    // over.
    if (heading_end != PrintFileReader::kFormFeed) {
      while (plain.SkipLine()) {
        const int end = plain.ReadLine();
        // This test comes before the line is looked at: a line ended by the page end or by the end
        // of the file is dropped, even when it has the form of an activity line.
        if (end == 0 || end == PrintFileReader::kFormFeed) break;
        // The finish stands 15 columns after the start, so the marks at 17, 20 and 26 are those at
        // 2, 5 and 11 again. Digits are not tested here: 13/01/87 25:00 still makes a row, with an
        // empty ISO date.
        const uint8_t* l = plain.ReportLine();
        if (l[2] != '/' || l[5] != '/' || l[11] != ':' || l[17] != '/' || l[20] != '/' ||
            l[26] != ':')
          continue;
        // The two markers sit between date and time, at column 8 of each. Both set means finished,
        // the start alone in-process, the finish alone special, neither planned.
        const bool started = l[8] == '*', finished = l[23] == '*';
        std::string amount;
        // Each digit is the low four bits of its column, so a blank (20h) counts as 0: "  12"
        // gives 12 and four blanks give 0. In the first column a value above 9 becomes 0: 'J'
        // (4Ah) gives 10, so "J123" gives 123. The other three columns have no such limit, and a
        // '-' (2Dh) in column 77 adds 1300.
        if (keyword == "FOR" && l[76] != '-') {
          int first = l[76] & 0x0F;
          if (first > 9) first = 0;
          amount = std::to_string(first * 1000 + (l[77] & 0x0F) * 100 + (l[78] & 0x0F) * 10 +
                                  (l[79] & 0x0F));
        }
        // State, colour and reference come from single columns, a blank one giving an empty field.
        // The text is columns 30 to 159; a longer line loses the rest.
        rows.push_back(Row{
            {std::to_string(*pages), heading, keyword, ReferenceDate(l), ReferenceDate(l + 15),
             Utf8(l, 14), Utf8(l + 15, 14),
             started ? (finished ? "finished" : "in-process") : (finished ? "special" : "planned"),
             l[14] == ' ' ? "" : Utf8(l + 14, 1), l[29] == ' ' ? "" : Utf8(l + 29, 1), amount,
             Trimmed(l + 30, 130)}});
      }
    }
    if (!plain.SkipPage()) break;
  }
  return rows;
}

std::string ReferenceCsv(const std::string& file) {
  int pages = 0;
  std::string out =
      "page,heading,keyword,start,finish,start_text,finish_text,state,colour,reference,amount,"
      "text\r\n";
  // The header is already in `out`, so a file without activity lines gives the header row alone.
  for (const Row& row : ReferenceRows(file, &pages)) {
    for (size_t i = 0; i < row.fields.size(); ++i) out += (i ? "," : "") + Csv(row.fields[i]);
    out += "\r\n";
  }
  return out;
}

// ---- Fixtures

// A text whose amount field (columns 76 to 79) holds `four`.
std::string Amount(const std::string& name, const char* four) {
  // The text begins at column 30, so 46 columns are left before the amount; `name` must not be
  // longer, or the unsigned subtraction wraps.
  return name + std::string(76 - 30 - name.size(), ' ') + four;
}

// `head`, lines of noise, and `tail` without a line end, so that the file
// ends with its last block and `tail` is cut by the end of the file.
std::string WithFiller(const std::string& head, const std::string& tail) {
  // Bytes needed to bring the whole to a full block. With fewer than 3 there is no room for a 'z'
  // and a line end, so another block is added.
  size_t missing = (kBlockSize - (head.size() + tail.size()) % kBlockSize) % kBlockSize;
  if (missing < 3) missing += kBlockSize;
  std::string filler;
  while (missing > 0) {
    size_t length = std::min<size_t>(missing, 100);
    // A rest of 1 or 2 bytes could not hold a line either. With 101 missing, a line of 100 would
    // leave 1; a line of 90 leaves 11, which makes the last one.
    if (missing - length == 1 || missing - length == 2) length = 90;
    filler += std::string(length - 2, 'z') + "\r\n";
    missing -= length;
  }
  return head + filler + tail;
}

// A resource block, other pages, and the lines that are not activity lines
// or not the page's: a line cut by a full report line, a line that ends at
// the form feed, a backslash inside a text, text of code page 437.
std::string MixedReport() {
  // Activity's third argument holds the start and finish markers, the next two the colour and the
  // reference. The backslash on the sixth page ends it there, so what follows becomes page 7 with
  // the heading "AFTER A BACKSLASH", and the page built last is number 8.
  const std::string a = "03/10/87 08:00", b = "03/12/87 17:00";
  const std::string pages = Pages({
      Page("HILLTOP HOUSE, \"PHASE 2\"          overflow of the heading",
           {Activity(a, b, "  ", ' ', ' ', "PLAIN"),
            Activity(a, b, "* ", 'L', '*', "STARTED, with a comma"),
            Activity(a, b, "**", '2', 'N', "DONE \"quoted\""),
            Activity(a, b, " *", '\x82', '\xB3', "SPECIAL caf\x82 \xB3\xC4\xDA box"),
            "not an activity line\r\n",
            Activity("02/29/87 08:00", "13/01/87 25:00", "  ", ' ', ' ', "BAD DATES"),
            Activity(" 3/10/87 08:00", "03/10/87 08:0 ", "  ", ' ', ' ', "BLANK DIGITS")}),
      Page("activities for CARPENTERS      trailing",
           {Activity(a, b, "  ", ' ', ' ', Amount("TWELVE", "  12")),
            Activity(a, b, "  ", ' ', ' ', Amount("NONE", "-  5")),
            Activity(a, b, "  ", ' ', ' ', Amount("BLANK", "    ")),
            Activity(a, b, "  ", ' ', ' ', Amount("J FIRST", "J123")),
            Activity(a, b, "  ", ' ', ' ', "SHORT")}),
      Page("ACTIVITIES SUB TOTAL", {Activity(a, b, "  ", ' ', ' ', Amount("ON SUB", "   7"))}),
      Page("ACTIVITIES XYZ OTHER", {Activity(a, b, "  ", ' ', ' ', Amount("ON XYZ", "   7"))}),
      Page("EMPTY PAGE", {}),
      Page("TABS AND CUTS",
           {"03/10/87 08:00 03/12/87 17:00\tTAB AFTER THE FINISH\r\n",
            "03/10/87 08:00\t03/12/87 17:00 TAB AFTER THE START\r\n",
            Activity(a, b, "  ", ' ', ' ', std::string(140, 'X') + "CUT"),
            Activity(a, b, "  ", ' ', ' ', "BEFORE\\AFTER A BACKSLASH"),
            Activity(a, b, "  ", ' ', ' ', "SECOND PAGE LINE"),
            Activity(a, b, "  ", ' ', ' ', "ENDS AT THE FORM FEED").substr(0, 48)}),
  });
  // Without its last two characters, the line end, this line runs into the end of the file and
  // must not become a row.
  const std::string cut = Activity(a, b, "  ", ' ', ' ', "CUT BY THE END OF THE FILE");
  return WithFiller(pages + "\f" + Page("LAST", {Activity(a, b, "  ", ' ', ' ', "COUNTED")}),
                    cut.substr(0, cut.size() - 2));
}

// Pages of random lines: activity lines with random dates, markers, flags
// and texts, other lines, tabs, code page 437 bytes and form feed stand-ins,
// over many blocks.
std::string RandomReport(unsigned seed) {
  // The seed fixes the generator's sequence, so a failure named by its file number can be run
  // again with the same report.
  std::mt19937 random(seed);
  auto pick = [&random](const std::string& from) { return from[random() % from.size()]; };
  const std::string digits = "0123456789 ";
  std::string file;
  while (file.size() < 12 * kBlockSize) {
    const int kind = random() % 6;
    file += kind == 0 ? "ACTIVITIES FOR R" : kind == 1 ? "activities sub X" : "PAGE HEAD";
    file += std::to_string(random() % 100) + "\r\n";
    const int lines = random() % 12;
    for (int i = 0; i < lines; ++i) {
      std::string date = "MM/DD/YY HH:MM";
      // One choice in eleven is a blank and months and days are mostly out of range, so the rows
      // hold many date texts that have no ISO form.
      for (int c : {0, 1, 3, 4, 6, 7, 9, 10, 12, 13}) date[c] = pick(digits);
      std::string line = date;
      line[8] = pick("* ");
      line += pick(" A\x01");
      std::string finish = date;
      finish[0] = pick("01");
      finish[8] = pick("* ");
      line += finish;
      line += pick(" *R");
      // Up to 139 characters from column 30 on, so that some texts run past the 130 columns the
      // export keeps. The alphabet brings in what needs CSV quotes, bytes outside ASCII, and
      // digits and '-' for the amount columns.
      const int length = random() % 140;
      for (int c = 0; c < length; ++c) line += pick("ab ,\"\x82\xB3-19");
      // A tab moves the columns behind it, and a backslash or 02h ends the page in the middle of a
      // line.
      if (random() % 10 == 0) line.insert(random() % line.size(), 1, pick("\t\\\x02\x1B\n"));
      // Six columns to the right, the slashes and colons are no longer where an activity line has
      // them, so this one must be left out.
      if (random() % 5 == 0) line = "noise " + line;
      file += line + (random() % 20 == 0 ? "\n" : "\r\n");
    }
    file += random() % 3 == 0 ? "\\" : "\f";
  }
  return file;
}

// ---- The tests

TEST(ExportTest, CsvHasEveryActivityLinePageByPageWithItsColumns) {
  std::vector<std::string> files = {MixedReport()};
  for (unsigned seed = 1; seed <= 20; ++seed) files.push_back(RandomReport(seed));
  size_t rows = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(Export(files[i], ExportFormat::kCsv), ReferenceCsv(files[i])) << "file " << i;
    int pages = 0;
    rows += ReferenceRows(files[i], &pages).size();
  }
  // Guards the comparison above, which two outputs with nothing but a header would also pass.
  EXPECT_GT(rows, 2000u);  // the random reports are mostly activity lines
}

TEST(ExportTest, TheMixedReportHasTheRowsItWasBuiltWith) {
  // The reference itself, held to what the fixture was built to show.
  int pages = 0;
  const std::vector<Row> rows = ReferenceRows(MixedReport(), &pages);
  EXPECT_EQ(pages, 8);  // the backslash makes a page of its own
  std::vector<std::string> texts;
  for (const Row& row : rows) texts.push_back(row.fields[0] + " " + row.fields[11]);
  // The tab after the finish stands at column 29 and leads to column 32, hence two blanks before
  // that text; the tab after the start moves the finish off its columns, and that line is missing
  // here.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "1 PLAIN", "1 STARTED, with a comma", "1 DONE \"quoted\"",
                       "1 SPECIAL café │─┌ box", "1 BAD DATES", "1 BLANK DIGITS",
                       "2 " + Amount("TWELVE", "  12"), "2 " + Amount("NONE", "-  5"), "2 BLANK",
                       "2 " + Amount("J FIRST", "J123"), "2 SHORT", "3 " + Amount("ON SUB", "   7"),
                       "4 " + Amount("ON XYZ", "   7"), "6   TAB AFTER THE FINISH",
                       "6 " + std::string(130, 'X'), "7 SECOND PAGE LINE", "8 COUNTED"}));
  EXPECT_EQ(MixedReport().size() % kBlockSize, 0u);
}

TEST(ExportTest, CsvRowsOfTheMixedReport) {
  const std::string csv = Export(MixedReport(), ExportFormat::kCsv);
  // Fragments, some beginning in the middle of a row, looked for anywhere in the output. Order and
  // completeness are left to the comparison with the reference.
  const std::string expected_rows[] = {
      "1,\"HILLTOP HOUSE, \"\"PHASE 2\"\"\",,1987-03-10T08:00,1987-03-12T17:00,03/10/87 08:00,"
      "03/12/87 17:00,planned,,,,PLAIN\r\n",
      "1,\"HILLTOP HOUSE, \"\"PHASE 2\"\"\",,1987-03-10T08:00,1987-03-12T17:00,03/10/87*08:00,"
      "03/12/87 17:00,in-process,L,*,,\"STARTED, with a comma\"\r\n",
      ",finished,2,N,,\"DONE \"\"quoted\"\"\"\r\n",
      ",special,é,│,,SPECIAL café │─┌ box\r\n",
      ",,,02/29/87 08:00,13/01/87 25:00,planned,,,,BAD DATES\r\n",
      ",,, 3/10/87 08:00,03/10/87 08:0 ,planned,,,,BLANK DIGITS\r\n",
      "2,CARPENTERS,FOR,1987-03-10T08:00,1987-03-12T17:00,03/10/87 08:00,03/12/87 17:00,"
      "planned,,,12," +
          Amount("TWELVE", "  12") + "\r\n",
      ",planned,,,," + Amount("NONE", "-  5") + "\r\n",
      ",planned,,,0,BLANK\r\n",
      ",planned,,,123," + Amount("J FIRST", "J123") + "\r\n",
      "3,TOTAL,SUB,",
      ",planned,,,,ON SUB",
      "4,OTHER,,",
  };
  for (const std::string& row : expected_rows)
    EXPECT_NE(csv.find(row), std::string::npos) << row << "\nin\n" << csv;
}

TEST(ExportTest, JsonHoldsTheSameValuesWithNullsAndNumbers) {
  const std::string json = Export(MixedReport(), ExportFormat::kJson);
  // rfind from position 0 can match at the very start only, so this is a test of how the document
  // begins.
  EXPECT_EQ(json.rfind("{\"project\": \"HOUSE\", \"file\": \"HOUSE.PRT\", \"pages\": [\n", 0), 0u);
  const std::string expected[] = {
      "{\"page\": 1, \"heading\": \"HILLTOP HOUSE, \\\"PHASE 2\\\"\", \"keyword\": null, "
      "\"activities\": [\n{\"start\": \"1987-03-10T08:00\", \"finish\": \"1987-03-12T17:00\", "
      "\"start_text\": \"03/10/87 08:00\", \"finish_text\": \"03/12/87 17:00\", \"state\": "
      "\"planned\", \"colour\": null, \"reference\": null, \"amount\": null, \"text\": \"PLAIN\"}",
      "\"state\": \"special\", \"colour\": \"é\", \"reference\": \"│\", \"amount\": null, "
      "\"text\": \"SPECIAL café │─┌ box\"}",
      "{\"start\": null, \"finish\": null, \"start_text\": \"02/29/87 08:00\"",
      "\"text\": \"DONE \\\"quoted\\\"\"}",
      "{\"page\": 2, \"heading\": \"CARPENTERS\", \"keyword\": \"FOR\", \"activities\": [",
      "\"amount\": 12, \"text\": \"TWELVE ",
      "\"amount\": null, \"text\": \"NONE ",
      "\"amount\": 0, \"text\": \"BLANK\"}",
      "{\"page\": 5, \"heading\": \"EMPTY PAGE\", \"keyword\": null, \"activities\": []}",
      "{\"page\": 7, \"heading\": \"AFTER A BACKSLASH\", \"keyword\": null, \"activities\": [",
      "\"text\": \"COUNTED\"}]}\n]}\n",
  };
  for (const std::string& piece : expected)
    EXPECT_NE(json.find(piece), std::string::npos) << piece << "\nin\n" << json;
  // Texts of lines that must not become activities: cut by the end of the file, by the backslash
  // or by the form feed, moved by a tab, and the filler.
  for (const char* absent : {"CUT BY", "BEFORE", "ENDS AT", "TAB AFTER THE START", "zzz"})
    EXPECT_EQ(json.find(absent), std::string::npos) << absent;
  // As many objects with a state as CSV rows.
  int pages = 0;
  // A quote inside a value is escaped, so this search meets the key and not a text that happens to
  // contain the word.
  size_t states = 0;
  for (size_t at = json.find("\"state\""); at != std::string::npos;
       at = json.find("\"state\"", at + 1))
    ++states;
  EXPECT_EQ(states, ReferenceRows(MixedReport(), &pages).size());
}

TEST(ExportTest, DatesFollowTheTwoDigitYearRuleAndRealCalendarDays) {
  struct Case {
    const char* text;
    const char* iso;
  };
  // The pairs stand on both sides of each limit: 68 and 69 for the century, 28 to 30 for February,
  // 23 and 24 for the hour. The ':' used as a digit is the character right after '9', which a test
  // with a wrong upper bound would let in.
  const Case kCases[] = {
      {"01/01/69 00:00", "1969-01-01T00:00"},
      {"12/31/68 23:59", "2068-12-31T23:59"},
      {"12/31/99 23:59", "1999-12-31T23:59"},
      {"01/01/00 00:00", "2000-01-01T00:00"},
      {"03/10/87*08:00", "1987-03-10T08:00"},  // the marker is not part of the date
      {"02/29/88 08:00", "1988-02-29T08:00"},
      {"02/29/00 08:00", "2000-02-29T08:00"},
      {"02/29/68 08:00", "2068-02-29T08:00"},
      {"02/29/87 08:00", ""},
      {"02/29/69 08:00", ""},
      {"02/28/87 08:00", "1987-02-28T08:00"},
      {"02/30/88 08:00", ""},
      {"04/31/87 08:00", ""},
      {"04/30/87 08:00", "1987-04-30T08:00"},
      {"12/31/87 08:00", "1987-12-31T08:00"},
      {"00/10/87 08:00", ""},
      {"13/10/87 08:00", ""},
      {"03/00/87 08:00", ""},
      {"03/32/87 08:00", ""},
      {"03/10/87 24:00", ""},
      {"03/10/87 23:60", ""},
      {" 3/10/87 08:00", ""},
      {"03/10/87  8:00", ""},
      {"03/10/8A 08:00", ""},
      {"03/1:/87 08:00", ""},
  };
  for (const Case& c : kCases) {
    // Text already in the string shows that the function appends, and that a date it refuses
    // leaves the string as it was.
    std::string iso = "kept ";
    AppendIsoDateTime(&iso, Bytes(c.text));
    EXPECT_EQ(iso, std::string("kept ") + c.iso) << c.text;
  }
}

TEST(ExportTest, CsvQuotesCommasQuotesAndLineEnds) {
  struct Case {
    const char* value;
    const char* field;
  };
  // A lone quote becomes four: one doubled, inside the pair around the field. Bytes of UTF-8 pass
  // unchanged.
  const Case kCases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"line\nend", "\"line\nend\""},
      {"cr\ronly", "\"cr\ronly\""},
      {"caf\xC3\xA9, \xE2\x94\x82", "\"caf\xC3\xA9, \xE2\x94\x82\""},
  };
  for (const Case& c : kCases) {
    std::string out = "x,";
    AppendCsvField(&out, c.value);
    EXPECT_EQ(out, std::string("x,") + c.field) << c.value;
  }
}

TEST(ExportTest, JsonValuesEscapeQuotesBackslashesAndControls) {
  struct Case {
    const char* value;
    const char* json;
  };
  const Case kCases[] = {
      {"", "null"},
      {"text", "\"text\""},
      {"a \"b\"", "\"a \\\"b\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"\x01\x1F", "\"\\u0001\\u001f\""},
      {"\xE2\x94\x82", "\"\xE2\x94\x82\""},
  };
  for (const Case& c : kCases) {
    std::string out;
    AppendJsonValue(&out, c.value);
    EXPECT_EQ(out, c.json) << c.value;
  }
}

TEST(ExportTest, ABackslashInATextReachesJsonEscaped) {
  // A backslash ends a page, so only the export's own names can hold one.
  StringSource source(Pages({Page("P", {Activity("03/10/87 08:00", "03/12/87 17:00")})}));
  PrintFileReader reader(&source);
  StringSink sink;
  ASSERT_TRUE(ExportActivities(reader, ExportFormat::kJson, ExportNames{"A\\B", "C:\\X"}, sink));
  EXPECT_EQ(sink.text.rfind("{\"project\": \"A\\\\B\", \"file\": \"C:\\\\X\"", 0), 0u) << sink.text;
}

TEST(ExportTest, AFailedWriteStopsTheExportAndIsReported) {
  // Large enough for several writes.
  std::string file;
  // The second round below needs an export that writes at least twice; twelve reports of at least
  // 12 blocks each are there for that.
  for (unsigned seed = 1; seed <= 12; ++seed) file += RandomReport(seed);
  for (ExportFormat format : {ExportFormat::kCsv, ExportFormat::kJson}) {
    for (int fail_from : {0, 1}) {
      StringSource source(file);
      PrintFileReader reader(&source);
      StringSink sink(fail_from);
      EXPECT_FALSE(ExportActivities(reader, format, ExportNames{"P", "P.PRT"}, sink));
      EXPECT_EQ(sink.writes(), fail_from + 1);  // nothing more after the failure
    }
  }
}

TEST(ExportTest, InPiecesTheExportIsTheSameAsFromTheStart) {
  std::string crlf, lf;
  for (unsigned seed = 100; seed < 140; ++seed) crlf += RandomReport(seed);
  for (char c : crlf)
    if (c != '\r') lf += c;  // Unix line ends
  // The empty file is among them: with no page to find, both ways must still give the same frame
  // around nothing.
  const std::string files[] = {crlf, lf, MixedReport(), ""};
  for (const std::string& file : files) {
    for (ExportFormat format : {ExportFormat::kCsv, ExportFormat::kJson}) {
      SharedString shared(file);
      StringSink sink;
      // Starts as true, so that the check below passes only if the call itself sets it to false.
      bool read_failed = true;
      EXPECT_TRUE(ExportActivitiesInPieces(shared, shared.size(), format,
                                           ExportNames{"HOUSE", "HOUSE.PRT"}, sink, &read_failed));
      EXPECT_FALSE(read_failed);
      EXPECT_EQ(sink.text, Export(file, format)) << file.size();
    }
  }
  SharedString shared(crlf);
  // Without this, a report in which no piece start is found would be read as one piece, and the
  // comparison above would say nothing about joining pieces.
  EXPECT_GT(PieceStarts(shared, shared.size(), 8).size(), 4u);  // many pieces
}

TEST(ExportTest, AReadThatFailsInAPieceStopsTheExport) {
  std::string file;
  for (unsigned seed = 200; seed < 230; ++seed) file += RandomReport(seed);
  // Places from the first byte to near the end, so that the failure meets the export at different
  // stages.
  for (uint64_t fail_at : {uint64_t{0}, uint64_t{70000}, file.size() / 2, file.size() - 5000}) {
    SharedString shared(file, fail_at);
    StringSink sink;
    bool read_failed = false;
    // The result is not looked at, since it tells of the sink; a failed read is told through
    // read_failed. The output must then be shorter than the full export, as nothing more is
    // written after the failure.
    ExportActivitiesInPieces(shared, shared.size(), ExportFormat::kCsv,
                             ExportNames{"HOUSE", "HOUSE.PRT"}, sink, &read_failed);
    EXPECT_TRUE(read_failed) << fail_at;
    EXPECT_LT(sink.text.size(), Export(file, ExportFormat::kCsv).size()) << fail_at;
  }
}

TEST(ExportTest, FormatNames) {
  // The value differs from the first name parsed, and the second name changes it back, so both
  // calls are seen to store a format.
  ExportFormat format = ExportFormat::kCsv;
  EXPECT_TRUE(ParseExportFormat("json", &format));
  EXPECT_EQ(format, ExportFormat::kJson);
  EXPECT_TRUE(ParseExportFormat("csv", &format));
  EXPECT_EQ(format, ExportFormat::kCsv);
  // Names are matched exactly: capitals and a trailing blank are refused.
  for (const char* bad : {"", "CSV", "xml", "csv "}) EXPECT_FALSE(ParseExportFormat(bad, &format));
}

}  // namespace
}  // namespace planx
