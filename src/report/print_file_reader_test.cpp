#include "report/print_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plain_reader.h"

namespace planx {
namespace {

using namespace std::string_literals;

constexpr int kCR = PrintFileReader::kCarriageReturn;
constexpr int kFF = PrintFileReader::kFormFeed;
constexpr int kEOF = PrintFileReader::kEndOfFile;
constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();

// A print file held in a string. Tests may change `data` between reads to
// make the file shrink.
class StringSource : public PrintFileSource {
 public:
  explicit StringSource(std::string file) : data(std::move(file)) {}

  size_t ReadBlock(uint32_t number, uint8_t* buffer) override {
    blocks_read.push_back(number);
    const uint64_t offset = uint64_t{number} * kBlockSize;
    if (offset >= data.size()) return 0;
    const size_t count = std::min<uint64_t>(kBlockSize, data.size() - offset);
    std::memcpy(buffer, data.data() + offset, count);
    return count;
  }
  void PageSkipped() override { ++pages_skipped; }
  bool SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds) override {
    *size = data.size();
    *line_feeds = static_cast<uint64_t>(std::count(data.begin(), data.end(), '\n'));
    return true;
  }

  std::string data;
  std::vector<uint32_t> blocks_read;
  int pages_skipped = 0;
};

struct Harness {
  explicit Harness(std::string data) : source(std::move(data)) {}
  StringSource source;
  PrintFileReader reader{&source};
};

// The report line without its trailing blanks; an empty line is "\0".
std::string LineText(const PrintFileReader& reader) {
  std::string line(reinterpret_cast<const char*>(reader.ReportLine()), kReportLineLength);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Every character left, up to the end of the file.
std::string RestOfFile(PrintFileReader& reader) {
  std::string rest;
  for (int c = reader.NextChar(); c != kEOF; c = reader.NextChar()) rest += static_cast<char>(c);
  return rest;
}

std::string Repeat(int count, char c) { return std::string(count, c); }

// The rule for Unix line ends, written out (plain_reader.h).
bool UnixFile(const std::string& data) { return PlainUnixLineEnds(data); }

// The file with every CR made an LF: Unix line ends.
std::string WithoutCr(std::string data) {
  std::replace(data.begin(), data.end(), '\r', '\n');
  return data;
}

// ---- Blocks and end of file ------------------------------------------------

TEST(PrintFileReaderBlocks, ShortLastBlockReadsAsBlanksUpToItsEnd) {
  struct Case {
    size_t size;
    size_t delivered;  // characters before end of file
  };
  const Case cases[] = {{0, 0}, {1, 4096}, {4095, 4096}, {4096, 4096}, {4097, 8192}, {8192, 8192}};
  for (const Case& c : cases) {
    SCOPED_TRACE("file of " + std::to_string(c.size) + " bytes");
    Harness h(Repeat(c.size, 'a'));
    EXPECT_EQ(RestOfFile(h.reader), Repeat(c.size, 'a') + Repeat(c.delivered - c.size, ' '));
    EXPECT_EQ(h.reader.NextChar(), kEOF) << "end of file stays";
  }
}

TEST(PrintFileReaderBlocks, FileThatShrinksEndsWhereItsBlocksEnd) {
  struct Case {
    const char* name;
    size_t size;
    int pages_to_skip;   // before the file shrinks
    size_t shrunk_size;  // then ReturnToMark
    std::string rest;    // read after ReturnToMark
  };
  // One form feed at 5000: the mark is block 1, position 905.
  const std::string file = Repeat(5000, 'a') + "\f" + Repeat(3000, 'b');
  const Case cases[] = {
      {"mark's block is gone", file.size(), 1, 4096, ""},
      {"mark's block cut before the mark", file.size(), 1, 4106, Repeat(4096 - 905, ' ')},
      {"mark's block cut after the mark", file.size(), 1, 5003, "bb" + Repeat(4096 - 907, ' ')},
      {"whole file gone, mark at start", file.size(), 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(file);
    for (int i = 0; i < c.pages_to_skip; ++i) ASSERT_TRUE(h.reader.SkipPage());
    h.source.data.resize(c.shrunk_size);
    h.reader.ReturnToMark();
    EXPECT_EQ(RestOfFile(h.reader), c.rest);
    h.reader.ReturnToMark();
    EXPECT_FALSE(h.reader.SkipPage());
    h.reader.ReturnToMark();
    EXPECT_EQ(h.reader.ReadLine(), c.rest.empty() ? 0 : ' ');
  }
}

TEST(PrintFileReaderBlocks, FileThatShrinksWhileReadEndsAtTheMissingBlock) {
  Harness h(Repeat(3 * kBlockSize, 'a'));
  EXPECT_EQ(h.reader.NextChar(), 'a');
  h.source.data.resize(10);
  EXPECT_EQ(RestOfFile(h.reader), Repeat(kBlockSize - 1, 'a'));
  EXPECT_FALSE(h.reader.SkipLine());
  EXPECT_EQ(h.reader.ReadLine(), 0);
}

// ---- Character mapping ---------------------------------------------------------

// In a file with a CR; and in one whose first block holds an LF and no CR,
// where the LF reads as CR.
TEST(PrintFileReaderMapping, EveryByteMapsAsTheTableSays) {
  for (const char line_end : {'\r', '\n'}) {
    for (int b = 0; b < 256; ++b) {
      const bool unix_line_ends = line_end == '\n' && b != '\r';
      int expected = b;
      if (b == 0x5C || b == 0x02) expected = kFF;
      if (b == 0x00) expected = ' ';
      if (b == 0x0A || b == 0x1A || b == 0x1B) expected = 'x';  // dropped: the next byte comes
      if (b == 0x0A && unix_line_ends) expected = kCR;
      Harness h(std::string{static_cast<char>(b), 'x', line_end});
      EXPECT_EQ(h.reader.NextChar(), expected) << "byte " << b << " with line end " << +line_end;
      EXPECT_EQ(h.reader.UnixLineEnds(), unix_line_ends) << "byte " << b;
    }
  }
}

TEST(PrintFileReaderMapping, RunOfDroppedBytesAtTheEndGivesTheBlockPadding) {
  Harness h("\r" + Repeat(kBlockSize - 4, 'a') + "\n\x1a\x1b");
  EXPECT_EQ(RestOfFile(h.reader), "\r" + Repeat(kBlockSize - 4, 'a'));
}

// Unix line ends are decided on the first block that holds a line end, each
// time the first block is read.
TEST(PrintFileReaderMapping, TheFirstBlockWithALineEndDecidesHowLinesEnd) {
  const struct {
    const char* name;
    std::string data;
    bool unix_line_ends;
  } cases[] = {
      {"empty", "", false},
      {"no line end", "abc", false},
      {"CR LF", "a\r\nb\r\n", false},
      {"LF", "a\nb\n", true},
      {"lone CR", "a\rb\r", false},
      {"LF, and a CR later", "a\nb\r", false},
      {"LF, a CR in the second block", "a\n" + Repeat(kBlockSize, 'b') + "\r\n", true},
      {"a CR in the second block only", Repeat(kBlockSize, 'b') + "\r\n", false},
      {"LF at the last byte of the first block", Repeat(kBlockSize - 1, 'b') + "\n\r", true},
      {"an LF in the second block only", Repeat(kBlockSize, 'b') + "a\nb\n", true},
      {"a first line of two blocks, then LF", Repeat(2 * kBlockSize + 5, 'b') + "\na\n", true},
      {"LF and CR in the second block", Repeat(kBlockSize, 'b') + "a\nb\r\n", false},
      {"LF in the second block, CR in the third",
       Repeat(kBlockSize + 10, 'b') + "\n" + Repeat(kBlockSize, 'c') + "\r", true},
      {"CR LF after a long first line", Repeat(kBlockSize + 900, 'b') + "\r\na\r\n", false},
      {"a page end is no line end", Repeat(kBlockSize - 1, 'b') + "\f" + "a\nb\n", true},
      {"two blocks without a line end", Repeat(2 * kBlockSize, 'b'), false},
  };
  for (const auto& c : cases) {
    Harness h(c.data);
    h.reader.ReadLine();
    EXPECT_EQ(h.reader.UnixLineEnds(), c.unix_line_ends) << c.name;
    EXPECT_EQ(UnixFile(c.data), c.unix_line_ends) << c.name;
  }
  // The same reader on a file that changes: decided again from the start.
  Harness h("a\nb\n");
  EXPECT_EQ(h.reader.ReadLine(), kCR);
  h.source.data = "a\r\nb\n";
  h.reader.Rewind();
  EXPECT_EQ(h.reader.ReadLine(), kCR);
  EXPECT_FALSE(h.reader.UnixLineEnds());
}

// ---- Lines -------------------------------------------------------------------------

struct LineStep {
  int ends;               // what ReadLine returns
  std::string text;       // the line without trailing blanks
  uint8_t last_line_end;  // LastLineEnd afterwards
  bool skip = true;       // what the SkipLine after it returns (none after 0)
};

struct LineCase {
  const char* name;
  std::string data;
  std::vector<LineStep> steps;  // the first lines of the file
};

// A long line of 'x' that fills the rest of block 0 after "ab\r\n" and itself
// ends with CR LF 4 bytes before the block ends.
const std::string kFillBlock = "ab\r\n" + Repeat(4086, 'x') + "\r\n";
const LineStep kFillSteps[] = {{kCR, "ab", kCR}, {'x', Repeat(160, 'x'), 'x'}};

std::vector<LineStep> FillStepsThen(std::vector<LineStep> more) {
  std::vector<LineStep> steps(std::begin(kFillSteps), std::end(kFillSteps));
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// clang-format off
const LineCase kLineCases[] = {
    {"lines end with CR, the LF is dropped",
     "one\r\ntwo\r\n",
     {{kCR, "one", kCR}, {kCR, "two", kCR}}},
    {"LF FF CR LF after a CR line: empty line ending FF, then empty line ending CR",
     "ab\r\n\n\f\r\ncd\r\n",
     {{kCR, "ab", kCR}, {kFF, "\0"s, kFF}, {kCR, "\0"s, kCR}, {kCR, "cd", kCR}}},
    {"backslash between two letters ends the page",
     "a\\b\r\n",
     {{kFF, "a", kFF}, {kCR, "b", kCR}}},
    {"02h between two letters ends the page",
     "a\x02" "b\r\n",
     {{kFF, "a", kFF}, {kCR, "b", kCR}}},
    {"TAB goes to column 7 in the first line after a form feed, else to 8",
     "\tA\r\nx\f\tB\r\n\tC\r\n",
     {{kCR, "        A", kCR}, {kFF, "x", kFF}, {kCR, "       B", kCR}, {kCR, "        C", kCR}}},
    {"TAB stores at least one blank",
     "abc\tD\r\nabcdefgh\tI\r\n",
     {{kCR, "abc     D", kCR}, {kCR, "abcdefgh        I", kCR}}},
    {"TAB that uses up the line returns a blank and keeps LastLineEnd",
     "x\r\n" + Repeat(152, 'a') + "\trest\r\ny\r\n",
     {{kCR, "x", kCR}, {' ', Repeat(152, 'a'), kCR}, {kCR, "y", kCR}}},
    {"TAB that uses up a page's first line leaves 159 columns for the next",
     "\f" + Repeat(152, 'a') + "\t\r\n" + Repeat(160, 'b') + "\r\nc\r\n",
     {{kFF, "\0"s, kFF},
      {' ', Repeat(152, 'a'), kFF},
      {'b', Repeat(159, 'b'), 'b'},
      {kCR, "c", kCR}}},
    {"line longer than 160 columns is cut, SkipLine drops the rest",
     Repeat(159, 'a') + "Zqqqqqqqqqq\r\nnext\r\n",
     {{'Z', Repeat(159, 'a') + "Z", 'Z'}, {kCR, "next", kCR}}},
    {"first line after a form feed is cut at 159 columns",
     "\f" + Repeat(158, 'a') + "Zq\r\n",
     {{kFF, "\0"s, kFF}, {'Z', Repeat(158, 'a') + "Z", 'Z'}}},
    {"line cut by its form feed: SkipLine ends there and the next has 159 columns",
     Repeat(165, 'a') + "\f" + Repeat(160, 'b') + "\r\n",
     {{'a', Repeat(160, 'a'), 'a'}, {'b', Repeat(159, 'b'), 'b'}}},
    {"NUL reads as a blank", "a\0b\r\n"s, {{kCR, "a b", kCR}}},
    {"ESC is dropped, the letter after it stays", "\x1b" "Ex\r\n", {{kCR, "Ex", kCR}}},
    {"LF and SUB inside a line are dropped", "a\nb\x1a" "c\r\n", {{kCR, "abc", kCR}}},
    {"empty file", "", {{0, "\0"s, 0}}},
    {"last line without CR fills up with blanks, then end of file",
     "ab\r\nxyz",
     {{kCR, "ab", kCR}, {' ', "xyz", ' ', false}, {0, "\0"s, 0}}},
    {"last line filled up by the blanks that end its block, then end of file",
     Repeat(3935, 'a') + "\rxyz",
     {{'a', Repeat(160, 'a'), 'a'}, {' ', "xyz", ' ', false}, {0, "\0"s, 0}}},
    {"file of exactly one block ends right after its last byte",
     kFillBlock + "tail",
     FillStepsThen({{0, "tail", 0}})},
    {"file one byte short of a block ends after one blank",
     kFillBlock + "tai",
     FillStepsThen({{0, "tai", 0}})},
    {"file one byte over a block continues into the padding of the next",
     kFillBlock + "tail5",
     FillStepsThen({{' ', "tail5", ' ', false}, {0, "\0"s, 0}})},
};
// clang-format on

TEST(PrintFileReaderLines, ReadLineAndSkipLine) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    Harness h(c.data);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const LineStep& step = c.steps[i];
      EXPECT_EQ(h.reader.ReadLine(), step.ends);
      EXPECT_EQ(LineText(h.reader), step.text);
      EXPECT_EQ(h.reader.LastLineEnd(), step.last_line_end);
      if (step.ends != 0) {
        EXPECT_EQ(h.reader.SkipLine(), step.skip);
      }
    }
  }
}

TEST(PrintFileReaderLines, LineEndIsReadAgainAfterReadLine) {
  const struct {
    std::string data;
    int end;
  } cases[] = {{"ab\r", kCR},
               {"ab\f", kFF},
               {"ab\\", kFF},
               {Repeat(4094, '\n') + "a\r", kCR},  // CR at the end of a block
               {Repeat(4096, '\n') + "\r", kCR}};  // CR at the start of a block
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.size());
    Harness h(c.data);
    EXPECT_EQ(h.reader.ReadLine(), c.end);
    EXPECT_EQ(h.reader.ReadLine(), c.end);
    EXPECT_EQ(h.reader.NextChar(), c.end);
  }
}

TEST(PrintFileReaderLines, IsActivityLineTestsOnlyTheSeparatorColumns) {
  const std::string good = "01/02/87 08:00 01/03/87*17:00 Name";
  struct Case {
    std::string line;
    bool activity;
  };
  std::vector<Case> cases = {{good, true},
                             {"ab/cd/ef#gh:ij#kl/mn/op#qr:st#", true},
                             {good.substr(0, 27), true},
                             {good.substr(0, 26), false},
                             {"", false}};
  for (int column : {2, 5, 11, 17, 20, 26}) {
    std::string changed = good;
    changed[column] = column == 11 || column == 26 ? '/' : ':';
    cases.push_back({changed, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Harness h(c.line + "\r\n");
    h.reader.ReadLine();
    EXPECT_EQ(h.reader.IsActivityLine(), c.activity);
  }
}

// Skimming takes the short plain lines in place and stops before each line
// that ReadLine must assemble: a TAB in it, an activity line too short for
// its finish, the end of the block. Every line it takes counts as one
// ReadLine and SkipLine; the activity lines that end with a CR are handed
// out where they stand.
TEST(PrintFileReaderLines, SkimLinesTakesShortPlainLinesInPlace) {
  const std::string act = "01/02/87 08:00 01/03/87*17:00 Name";
  const std::string file = "Heading\r\n" + act + "\r\n" + act + "\f" + act + "\r\n" +
                           "tab\there\r\n" + act.substr(0, 28) + "\r\n" + Repeat(158, 'x') + "\f" +
                           Repeat(159, 'y') + "\r\n";
  Harness h(file);
  const uint8_t* lines[PrintFileReader::kMostSkimmedLines];
  // The first line of a block comes with the block: ReadLine reads it.
  h.reader.ReadLine();
  h.reader.SkipLine();
  PrintFileReader::Skimmed skimmed = h.reader.SkimLines(kNoEnd, lines);
  // Three lines; the second ends with the form feed and is not handed out.
  ASSERT_EQ(skimmed.lines, 3);
  ASSERT_EQ(skimmed.activity_lines, 2);
  EXPECT_FALSE(skimmed.at_end);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines[i]), act.size()), act);
  EXPECT_EQ(LineText(h.reader), act);
  EXPECT_EQ(h.reader.LastLineEnd(), kCR);
  // The TAB line is ReadLine's, and so is the 28-column activity line,
  // whose column 28 is a blank in the report line, not the CR.
  EXPECT_EQ(h.reader.SkimLines(kNoEnd, lines).lines, 0);
  EXPECT_EQ(h.reader.ReadLine(), kCR);
  EXPECT_EQ(LineText(h.reader), "tab     here");
  h.reader.SkipLine();
  EXPECT_EQ(h.reader.SkimLines(kNoEnd, lines).lines, 0);
  h.reader.ReadLine();
  EXPECT_TRUE(h.reader.IsActivityLine());
  EXPECT_EQ(h.reader.ReportLine()[28], ' ');
  h.reader.SkipLine();
  // 158 columns are short; 159 fill the line after a form feed, which
  // then ends with its last character.
  skimmed = h.reader.SkimLines(kNoEnd, lines);
  EXPECT_EQ(skimmed.lines, 1);
  EXPECT_EQ(LineText(h.reader), Repeat(158, 'x'));
  EXPECT_EQ(h.reader.LastLineEnd(), kFF);
  EXPECT_EQ(h.reader.SkimLines(kNoEnd, lines).lines, 0);
  EXPECT_EQ(h.reader.ReadLine(), 'y');
  EXPECT_EQ(h.reader.LastLineEnd(), 'y');
}

// Skimming stops after the line that reaches `end`, and before a line that
// reaches past the end of the block.
TEST(PrintFileReaderLines, SkimLinesStopsAtTheEndAskedForAndAtTheBlockEnd) {
  const std::string line = "a line\r\n";
  std::string file = "first\r\n";
  int lines_in_block = 0;
  for (; file.size() + line.size() <= kBlockSize; ++lines_in_block) file += line;
  const std::string cut = Repeat(static_cast<int>(kBlockSize + 3 - file.size()), 'z');
  file += cut + "\r\nnext block\r\n";
  Harness h(file);
  const uint8_t* lines[PrintFileReader::kMostSkimmedLines];
  h.reader.ReadLine();
  h.reader.SkipLine();  // the LF after "first" begins the next line
  ASSERT_EQ(h.reader.Place().offset, 6u);
  // The second line brings the reader to the offset asked for.
  PrintFileReader::Skimmed skimmed = h.reader.SkimLines(6 + 2 * line.size(), lines);
  EXPECT_EQ(skimmed.lines, 2);
  EXPECT_TRUE(skimmed.at_end);
  EXPECT_EQ(h.reader.Place().offset, 6 + 2 * line.size());
  skimmed = h.reader.SkimLines(kNoEnd, lines);
  EXPECT_FALSE(skimmed.at_end);
  EXPECT_EQ(skimmed.lines, lines_in_block - 2);
  EXPECT_EQ(LineText(h.reader), "a line");
  // The line that reaches into the next block is ReadLine's.
  EXPECT_EQ(h.reader.SkimLines(kNoEnd, lines).lines, 0);
  EXPECT_EQ(h.reader.ReadLine(), kCR);
  EXPECT_EQ(LineText(h.reader), cut);
}

// ---- Pages and marks -----------------------------------------------------------

TEST(PrintFileReaderPages, SkipPageFindsEachPageAndTakesItsMark) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> headings;  // of every page, the first included
    std::vector<ReadMark> marks;        // after each form feed found
  };
  const Case cases[] = {
      {"form feed, backslash and 02h all end a page",
       "h1\r\nline\r\n\fh2\r\n\\h3\x02h4\r\n",
       {"h1", "h2", "h3", "h4"},
       {{0, 11}, {0, 16}, {0, 19}}},
      {"no form feed: one page, the mark stays at the start", "only\r\nlines\r\n", {"only"}, {}},
      {"form feed as the last byte of a block: mark at its end",
       Repeat(4095, 'a') + "\fnext\r\n",
       {Repeat(160, 'a'), "next"},
       {{0, 4096}}},
      {"form feed in the second block",
       Repeat(5000, 'a') + "\fnext\r\n",
       {Repeat(160, 'a'), "next"},
       {{1, 905}}},
      {"form feed as the last byte of the file",
       Repeat(8191, 'a') + "\f",
       {Repeat(160, 'a'), "\0"s},
       {{1, 4096}}},
      {"empty file", "", {"\0"s}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(c.data);
    ReadMark mark;
    for (size_t i = 0; i < c.headings.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i));
      h.reader.ReadLine();
      EXPECT_EQ(LineText(h.reader), c.headings[i]);
      if (i < c.marks.size()) {
        ASSERT_TRUE(h.reader.SkipPage());
        mark = c.marks[i];
        EXPECT_EQ(h.reader.LastLineEnd(), kFF);
      } else {
        EXPECT_FALSE(h.reader.SkipPage());
      }
      EXPECT_EQ(h.reader.Mark(), mark);
      EXPECT_EQ(h.source.pages_skipped, static_cast<int>(std::min(i + 1, c.marks.size())));
    }
  }
}

TEST(PrintFileReaderPages, ReturnToMarkRereadsTheMarksBlockAndGoesOn) {
  struct Case {
    const char* name;
    std::string data;  // its first form feed is the page to come back to
  };
  const Case cases[] = {
      {"mark at the start of the second block", Repeat(4095, 'a') + "\fnext\r" + Repeat(5000, 'b')},
      {"mark inside the second block, rest in a third",
       Repeat(5000, 'a') + "\fnext\r" + Repeat(5000, 'b')},
      {"mark at the first character", "\fnext\rmore"},
      {"mark at the end of a file of whole blocks", Repeat(8191, 'a') + "\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(c.data);
    ASSERT_TRUE(h.reader.SkipPage());
    const ReadMark mark = h.reader.Mark();
    const size_t after = c.data.find('\f') + 1;
    EXPECT_EQ(uint64_t{mark.block} * kBlockSize + mark.position, after);
    const size_t padded = (c.data.size() + kBlockSize - 1) / kBlockSize * kBlockSize;
    const std::string expected = c.data.substr(after) + Repeat(padded - c.data.size(), ' ');
    EXPECT_EQ(RestOfFile(h.reader), expected);
    const size_t reads_before = h.source.blocks_read.size();
    h.reader.ReturnToMark();
    // The first block, read again, may look on for its line ends.
    ASSERT_GT(h.source.blocks_read.size(), reads_before);
    EXPECT_EQ(h.source.blocks_read[reads_before], mark.block) << "the mark's block is read again";
    EXPECT_EQ(h.reader.Mark(), mark);
    EXPECT_EQ(RestOfFile(h.reader), expected);
  }
}

TEST(PrintFileReaderPages, MoveToGoesOnAsTheReaderThatStoodThere) {
  // Lines and pages across block ends, a page end at a block end, a short
  // last block. At every place of a reading, a second reader moved there
  // stands at the same place before it reads anything, and reads on alike.
  std::string data;
  for (int i = 0; i < 300; ++i) {
    data += "line " + std::to_string(i) + (i % 7 == 0 ? "\t\ttabbed" : "") + "\r\n";
    if (i % 11 == 0) data += Repeat(170, 'w') + "\r\n";
    if (i % 13 == 0) data += "\f";
  }
  data.insert(4095, "\f");
  Harness h(data);
  StringSource other_source(data);
  for (int step = 0;; ++step) {
    const ReaderPlace place = h.reader.Place();
    PrintFileReader moved(&other_source);
    moved.MoveTo(place);
    const size_t blocks_before = other_source.blocks_read.size();
    ASSERT_EQ(moved.Place(), place) << step;
    EXPECT_EQ(other_source.blocks_read.size(), blocks_before) << "MoveTo reads nothing";
    int ended = 0;
    if (step % 3 == 2) {
      ended = h.reader.SkipPage();
      ASSERT_EQ(moved.SkipPage(), ended) << step;
    } else {
      ended = h.reader.ReadLine();
      ASSERT_EQ(moved.ReadLine(), ended) << step;
      ASSERT_EQ(LineText(moved), LineText(h.reader)) << step;
      h.reader.SkipLine();
      moved.SkipLine();
    }
    ASSERT_EQ(moved.Place(), h.reader.Place()) << step;
    if (ended == 0) break;
  }
}

TEST(PrintFileReaderPages, RewindGoesBackToTheStartAndResetsTheMark) {
  Harness h("\tfirst\f\tsecond\r\n");
  ASSERT_TRUE(h.reader.SkipPage());
  h.reader.Rewind();
  EXPECT_EQ(h.reader.Mark(), ReadMark{});
  EXPECT_EQ(h.source.blocks_read.size(), 1u) << "Rewind reads nothing itself";
  // LastLineEnd stays a form feed, so this line has 159 columns.
  EXPECT_EQ(h.reader.ReadLine(), kFF);
  EXPECT_EQ(LineText(h.reader), "       first");
  h.reader.ReturnToMark();
  EXPECT_EQ(h.reader.ReadLine(), kFF);
  EXPECT_EQ(LineText(h.reader), "       first");
  ASSERT_TRUE(h.reader.SkipPage());
  EXPECT_EQ(h.reader.ReadLine(), kCR);
  EXPECT_EQ(LineText(h.reader), "       second");
  EXPECT_EQ(h.source.blocks_read, (std::vector<uint32_t>{0, 0, 0}));
}

// ---- Random files ------------------------------------------------------------------

bool IsPageEnd(uint8_t b) { return b == 0x0C || b == 0x5C || b == 0x02; }
bool IsLineEnd(uint8_t b, bool unix_line_ends) {
  return b == 0x0D || IsPageEnd(b) || (unix_line_ends && b == 0x0A);
}

std::string RandomFile(std::mt19937& rng) {
  static const char kSpecial[] = "\r\n\f\\\x02\t\x1a\x1b\0 a";
  std::string data(rng() % (5 * kBlockSize + 1), '\0');
  // One in four bytes is one of the special ones, the rest are any byte.
  for (size_t i = 0; i < data.size(); ++i) {
    const uint32_t r = rng();
    data[i] = r % 4 == 0 ? kSpecial[(r >> 8) % (sizeof kSpecial - 1)] : static_cast<char>(r >> 8);
  }
  return data;
}

// Up to `count` characters, fewer at the end of the file.
std::string FirstChars(PrintFileReader& reader, int count) {
  std::string chars;
  for (int c; count-- > 0 && (c = reader.NextChar()) != kEOF;) chars += static_cast<char>(c);
  return chars;
}

TEST(PrintFileReaderRandom, LinesAndPagesOfRandomFilesEndAtTheEndOfFile) {
  std::mt19937 rng(4711);
  for (int file = 0; file < 2000; ++file) {
    const std::string data = file % 2 == 0 ? RandomFile(rng) : WithoutCr(RandomFile(rng));
    SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(data.size()) + " bytes");
    std::string padded = data;
    padded.resize((data.size() + kBlockSize - 1) / kBlockSize * kBlockSize, '\0');
    const bool unix_line_ends = UnixFile(data);
    long line_ends = 0, page_ends = 0;
    for (const char c : data) {
      line_ends += IsLineEnd(static_cast<uint8_t>(c), unix_line_ends);
      page_ends += IsPageEnd(static_cast<uint8_t>(c));
    }

    Harness h(data);
    long lines = 0;
    for (size_t guard = 0; guard <= padded.size(); ++guard) {
      const int end = h.reader.ReadLine();
      const uint8_t* line = h.reader.ReportLine();
      if (end != 0 && end != kCR && end != kFF) {
        ASSERT_TRUE(end == line[159] || end == line[158]) << end;
      }
      if (end == 0 || !h.reader.SkipLine()) break;
      ++lines;
    }
    EXPECT_EQ(lines, line_ends);
    EXPECT_EQ(h.reader.NextChar(), kEOF);

    h.reader.Rewind();
    long pages = 0;
    while (h.reader.SkipPage()) {
      ++pages;
      const ReadMark mark = h.reader.Mark();
      const uint64_t at = uint64_t{mark.block} * kBlockSize + mark.position;
      ASSERT_TRUE(at >= 1 && at <= padded.size()) << at;
      ASSERT_TRUE(IsPageEnd(padded[at - 1])) << at;
      if (pages % 64 == 1) {  // a sample: each return reads a block again
        const std::string page = FirstChars(h.reader, 100);
        h.reader.ReturnToMark();
        ASSERT_EQ(FirstChars(h.reader, 100), page);
        h.reader.ReturnToMark();
      }
      h.reader.ReadLine();
    }
    EXPECT_EQ(pages, page_ends);
    EXPECT_EQ(h.source.pages_skipped, pages);
  }
}

// ---- Comparison with a plain reader ------------------------------------------------

// A file of text lines of every length (some longer than a line), CR LF
// line ends, lone CR and LF, page ends of all three kinds, TABs, NUL and the
// dropped bytes, cut to a size that is often just around a multiple of the
// block size.
std::string MixedFile(std::mt19937& rng) {
  // Sizes: below 400 bytes, up to four blocks, or within 4 bytes of a whole
  // number of blocks.
  const size_t blocks = rng() % 4;
  size_t size = rng() % 400;
  if (rng() % 3 == 0) size = rng() % (4 * kBlockSize);
  if (rng() % 3 == 0) size = blocks * kBlockSize + rng() % 9 - (blocks == 0 ? 0 : 4);
  // clang-format off
  static const std::string kPieces[] = {
      "\r\n", "\r\n", "\r\n", "\r", "\n", "\f", "\\", "\x02", "\t", "\t\t", "\0"s, "\x1a",
      "\x1b" "E", "\n\x1a\x1b", "\r\n\f"};
  std::string data;
  while (data.size() < size) {
    const uint32_t r = rng() % 8;
    if (r < 4) {  // text, now and then longer than a line
      const uint32_t length = r == 0 ? rng() % 400 : 60 + rng() % 71;
      for (uint32_t i = 0; i < length; ++i) data += static_cast<char>(' ' + rng() % 95);
    } else if (r == 4) {  // any byte at all
      data += static_cast<char>(rng());
    } else {
      data += kPieces[rng() % std::size(kPieces)];
    }
  }
  // clang-format on
  data.resize(size);
  return data;
}

// Where the plain reader's mark is, as the reader's block and position.
ReadMark AsReadMark(size_t at) {
  return at == 0 ? ReadMark{}
                 : ReadMark{static_cast<uint32_t>((at - 1) / kBlockSize),
                            static_cast<uint16_t>((at - 1) % kBlockSize + 1)};
}

// Reads the whole file with ReadLine and SkipLine in both readers and
// compares every line.
void ExpectSameLines(const std::string& data) {
  Harness h(data);
  PlainReader plain(data);
  for (int line = 0;; ++line) {
    const int end = h.reader.ReadLine();
    ASSERT_EQ(end, plain.ReadLine()) << "line " << line;
    ASSERT_EQ(std::memcmp(h.reader.ReportLine(), plain.ReportLine(), kReportLineLength), 0)
        << "line " << line << ": \"" << LineText(h.reader) << "\"";
    ASSERT_EQ(h.reader.LastLineEnd(), plain.LastLineEnd()) << "line " << line;
    if (end == 0) break;
    ASSERT_EQ(h.reader.SkipLine(), plain.SkipLine()) << "line " << line;
  }
}

// Runs of ordinary bytes are passed over eight at a time: every byte value
// at every place of a word, in a line and where a line fills up, ends the
// run where the plain reader says.
TEST(PrintFileReaderRandom, EveryByteAtEveryPlaceOfARun) {
  for (int b = 0; b < 256; ++b) {
    for (int at = 0; at < 17; ++at) {
      SCOPED_TRACE("byte " + std::to_string(b) + " at " + std::to_string(at));
      const char byte = static_cast<char>(b);
      const std::string data = Repeat(at, 'a') + byte + Repeat(20, 'b') + "\r\n" +
                               Repeat(150 + at, 'c') + byte + Repeat(12, 'd') + "\r\n" +
                               Repeat(160 - at, 'e') + byte + "f\r\n";
      ExpectSameLines(data);
      ExpectSameLines(WithoutCr(data));
    }
  }
}

// The ends of the runs in a block are marked once for the block, 64 bytes
// to a word: every byte that may end a run, and an ordinary one, at every
// place of the first two words, of the last word and next to the end of the
// block, ends the line where the plain reader says, from a line start at
// either side of a word's edge.
TEST(PrintFileReaderRandom, EveryByteAtEveryPlaceOfTheBlocksStopWords) {
  const std::string kBytes = "\r\f\\\x02\n\t\x1a\x1b\x01\x1f a[]\xff"s + '\0';
  std::vector<int> places;
  for (int at = 0; at < 130; ++at) places.push_back(at);
  for (int at = kBlockSize - 66; at < kBlockSize + 2; ++at) places.push_back(at);
  for (const int start : {0, 62, 63, 64, 65}) {
    for (const int at : places) {
      if (at < start + 2) continue;
      for (const char b : kBytes) {
        SCOPED_TRACE("line from " + std::to_string(start) + ", byte " +
                     std::to_string(static_cast<uint8_t>(b)) + " at " + std::to_string(at));
        // A line ends just before `start` (its CR and LF), the next runs to `at`.
        const std::string before = start == 0 ? "" : Repeat(start - 2, 'p') + "\r\n";
        const std::string data = before + Repeat(at - start, 'a') + b + Repeat(30, 'b') + "\r\n" +
                                 Repeat(70, 'c') + "\r\n";
        ExpectSameLines(data);
        ExpectSameLines(WithoutCr(data));
      }
    }
  }
}

// Short plain lines are taken in one piece: lines of every length around
// the 16 bytes looked at in one go and around the 159 and 160 columns, after
// a CR LF or a form feed, with or without the LF, ending in every byte value
// (a line end, or a byte that sends the line the long way), read where they
// lie in one block and where they reach its end; and the same files with
// Unix line ends.
TEST(PrintFileReaderRandom, ShortPlainLinesReadAsThePlainReader) {
  const int kLengths[] = {0, 1, 15, 16, 17, 31, 32, 157, 158, 159, 160, 161};
  const std::string kEndBytes = "\r\f\\\x02\n\t\x1a\x1b\x01\x1f a\xff"s + '\0';
  for (const int length : kLengths) {
    for (const char* before : {"\r", "\r\n", "\f", "\f\n"}) {
      const std::string line = before + Repeat(length, 'a');
      for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE("length " + std::to_string(length) + " byte " + std::to_string(b));
        const std::string data = "x" + line + static_cast<char>(b) + "yz\r\nlast\r\n";
        ExpectSameLines(data);
        ExpectSameLines(WithoutCr(data));  // Unix line ends
      }
      // The line's end byte at the last place of the block and on either side.
      for (int end = kBlockSize - 2; end <= kBlockSize + 1; ++end) {
        const int pad = end - static_cast<int>(line.size()) - 1;
        if (pad < 0) continue;
        for (const char b : kEndBytes) {
          SCOPED_TRACE("length " + std::to_string(length) + " end at " + std::to_string(end) +
                       " byte " + std::to_string(static_cast<uint8_t>(b)));
          ExpectSameLines(Repeat(pad, 'p') + line + b + "yz\r\n");
          ExpectSameLines(Repeat(pad, 'p') + line + b);
          ExpectSameLines(WithoutCr(Repeat(pad, 'p') + line + b + "yz\r\n"));
        }
      }
    }
  }
}

// Line and page ends are looked for sixteen bytes at a time: every byte
// value at every place of those sixteen, and next to the end of a block,
// ends a SkipLine or SkipPage where the plain reader says.
TEST(PrintFileReaderRandom, EveryByteAtEveryPlaceOfALineOrPageScan) {
  for (int b = 0; b < 256; ++b) {
    for (const int at : {0, 1, 7, 8, 15, 16, 17, 31, kBlockSize - 17, kBlockSize - 1, kBlockSize}) {
      SCOPED_TRACE("byte " + std::to_string(b) + " at " + std::to_string(at));
      const std::string cr_data = Repeat(at, 'a') + static_cast<char>(b) + Repeat(40, 'b') +
                                  "\r\f" + Repeat(20, 'c') + static_cast<char>(b) + "\f";
      for (const std::string& data : {cr_data, WithoutCr(cr_data)})
        for (const bool pages : {false, true}) {
          Harness h(data);
          PlainReader plain(data);
          for (int step = 0; step < 6; ++step) {
            const bool found = pages ? h.reader.SkipPage() : h.reader.SkipLine();
            ASSERT_EQ(found, pages ? plain.SkipPage() : plain.SkipLine()) << "step " << step;
            ASSERT_EQ(h.reader.NextChar(), plain.NextChar()) << "step " << step;
            ASSERT_EQ(h.reader.LastLineEnd(), plain.LastLineEnd()) << "step " << step;
            ASSERT_EQ(h.reader.Mark(), AsReadMark(plain.Mark())) << "step " << step;
          }
        }
    }
  }
}

TEST(PrintFileReaderRandom, ReadsEveryFileExactlyAsThePlainReader) {
  std::mt19937 rng(1987);
  for (int file = 0; file < 3000; ++file) {
    // Every third a file with Unix line ends (made so at least in its first
    // block, the rest keeps its CRs now and then).
    std::string data = file % 2 == 0 ? MixedFile(rng) : RandomFile(rng);
    if (file % 3 == 2) {
      data = WithoutCr(data);
      if (rng() % 2 == 0 && data.size() > kBlockSize)
        data[kBlockSize + rng() % (data.size() - kBlockSize)] = '\r';
    }
    SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(data.size()) + " bytes");
    Harness h(data);
    PlainReader plain(data);
    int ends_seen = 0;
    for (int step = 0; step < 5000 && ends_seen < 3; ++step) {
      const uint32_t op = rng() % 100;
      if (op < 55) {
        const int end = h.reader.ReadLine();
        ASSERT_EQ(end, plain.ReadLine()) << "step " << step;
        ASSERT_EQ(std::memcmp(h.reader.ReportLine(), plain.ReportLine(), kReportLineLength), 0)
            << "step " << step << ": \"" << LineText(h.reader) << "\"";
        ends_seen += end == 0;
      } else if (op < 85) {
        ASSERT_EQ(h.reader.SkipLine(), plain.SkipLine()) << "step " << step;
      } else if (op < 92) {
        ASSERT_EQ(h.reader.SkipPage(), plain.SkipPage()) << "step " << step;
      } else if (op < 96) {
        const int c = h.reader.NextChar();
        ASSERT_EQ(c, plain.NextChar()) << "step " << step;
        ends_seen += c == kEOF;
      } else if (op < 99) {
        h.reader.ReturnToMark();
        plain.ReturnToMark();
      } else {
        h.reader.Rewind();
        plain.Rewind();
      }
      ASSERT_EQ(h.reader.LastLineEnd(), plain.LastLineEnd()) << "step " << step;
      ASSERT_EQ(h.reader.Mark(), AsReadMark(plain.Mark())) << "step " << step;
    }
    EXPECT_EQ(h.source.pages_skipped, plain.pages_skipped);
  }
}

// Files of activity lines, whole and cut at every length around the 27 and
// 29 columns that matter, among other short lines, with TABs, NUL and
// dropped bytes now and then, and line ends of every kind.
std::string ActivityFile(std::mt19937& rng) {
  static const std::string kActivity = "01/02/87 08:00 01/03/87*17:00 Name of it";
  static const std::string kEnds[] = {"\r\n", "\r\n", "\r\n", "\r",     "\n",
                                      "\f",   "\\",   "\x02", "\r\n\f", "\r\n\n"};
  static const std::string kOdd[] = {"\t", "\0"s, "\x1a", "\x1b", "\\", "\x01"};
  const size_t size = rng() % (3 * kBlockSize);
  std::string data;
  while (data.size() < size) {
    const uint32_t r = rng() % 10;
    std::string line = r < 6 ? kActivity.substr(0, 24 + rng() % 17) : Repeat(rng() % 170, 'x');
    if (rng() % 8 == 0) line.insert(rng() % (line.size() + 1), kOdd[rng() % std::size(kOdd)]);
    data += line + kEnds[rng() % std::size(kEnds)];
  }
  return data;
}

// SkimLines against the plain reader's ReadLine and SkipLine, line by line:
// the lines it takes, the activity lines it hands out, where it stops and
// what it leaves in the reader; from every place that a reading of lines
// and pages comes to, with `end` anywhere ahead.
TEST(PrintFileReaderRandom, SkimmedLinesReadAsThePlainReader) {
  std::mt19937 rng(2718);
  for (int file = 0; file < 3000; ++file) {
    std::string data = file % 3 == 0 ? MixedFile(rng) : ActivityFile(rng);
    if (file % 4 == 3) data = WithoutCr(data);
    SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(data.size()) + " bytes");
    Harness h(data);
    PlainReader plain(data);
    const uint8_t* lines[PrintFileReader::kMostSkimmedLines];
    for (int step = 0; step < 400; ++step) {
      const uint64_t at = h.reader.Place().offset;
      const uint64_t end = rng() % 3 == 0 ? kNoEnd : at + rng() % 600;
      const PrintFileReader::Skimmed skimmed = h.reader.SkimLines(end, lines);
      int handed_out = 0;
      for (int line = 0; line < skimmed.lines; ++line) {
        // Like the scans, skimming looks at `end` after each line.
        if (line > 0) {
          ASSERT_LT(plain.Position(), end) << "step " << step << " line " << line;
        }
        const int line_end = plain.ReadLine();
        ASSERT_TRUE(line_end == kCR || line_end == kFF) << "step " << step << " line " << line;
        const uint8_t* columns = plain.ReportLine();
        if (line_end == kCR && columns[2] == '/' && columns[5] == '/' && columns[11] == ':' &&
            columns[17] == '/' && columns[20] == '/' && columns[26] == ':') {
          ASSERT_LT(handed_out, skimmed.activity_lines) << "step " << step << " line " << line;
          ASSERT_EQ(std::memcmp(lines[handed_out++], columns, 29), 0)
              << "step " << step << " line " << line;
        }
        ASSERT_TRUE(plain.SkipLine());
      }
      ASSERT_EQ(handed_out, skimmed.activity_lines) << "step " << step;
      ASSERT_EQ(skimmed.at_end, skimmed.lines > 0 && plain.Position() >= end) << "step " << step;
      ASSERT_EQ(h.reader.Place().offset, plain.Position()) << "step " << step;
      ASSERT_EQ(h.reader.LastLineEnd(), plain.LastLineEnd()) << "step " << step;
      if (skimmed.lines > 0) {
        ASSERT_EQ(std::memcmp(h.reader.ReportLine(), plain.ReportLine(), kReportLineLength), 0)
            << "step " << step << ": \"" << LineText(h.reader) << "\"";
      }
      // On past the place where skimming stopped, as the scans go on.
      const bool by_page = rng() % 8 == 0;
      const int line_end = h.reader.ReadLine();
      ASSERT_EQ(line_end, plain.ReadLine()) << "step " << step;
      ASSERT_EQ(std::memcmp(h.reader.ReportLine(), plain.ReportLine(), kReportLineLength), 0)
          << "step " << step << ": \"" << LineText(h.reader) << "\"";
      const bool more = by_page ? h.reader.SkipPage() : h.reader.SkipLine();
      ASSERT_EQ(more, by_page ? plain.SkipPage() : plain.SkipLine()) << "step " << step;
      if (!more) break;
    }
  }
}

// ---- Twins ---------------------------------------------------------------

// Every page as a chart reads it (its heading, what ended it, the lines
// up to the next page) and every line, to the end of the file.
std::string ReadingOf(const std::string& data) {
  Harness h(data);
  std::string trace;
  do {
    const int end = h.reader.ReadLine();
    trace += std::to_string(end) + ":" +
             std::string(reinterpret_cast<const char*>(h.reader.ReportLine()), 160) + "\n";
    if (end == 0) break;
  } while (h.reader.SkipLine());
  h.reader.Rewind();
  do {
    trace += "page " + std::to_string(h.reader.ReadLine()) + "\n";
  } while (h.reader.SkipPage());
  return trace;
}

// A file with Unix line ends and its twin with CR LF line ends read alike
// to their ends, whichever of them is a multiple of 4096 bytes long: the
// blanks after the last byte are those of the twin.
TEST(PrintFileReaderTwins, ReadAlikeToTheEnd) {
  // 300 lines and a page end, then a last line of `tail` bytes, with or
  // without its own LF and a page end after it.
  auto lf_file = [](int tail, const std::string& after) {
    std::string data;
    for (int i = 0; i < 300; ++i) data += "line " + std::to_string(i) + "\n";
    return data + "\f" + Repeat(tail, 't') + after;
  };
  auto twin_of = [](const std::string& lf) {
    std::string twin;
    for (const char c : lf) twin += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return twin;
  };
  auto blanks = [](size_t size) { return (kBlockSize - size % kBlockSize) % kBlockSize; };
  const struct {
    const char* name;
    std::string after;  // after the last line's bytes
    bool (*fits)(size_t lf_blanks, size_t twin_blanks);
  } cases[] = {
      {"the LF file a multiple of 4096, its twin not", "\n\f",
       [](size_t lf, size_t twin) { return lf == 0 && twin >= 200; }},
      {"the twin a multiple of 4096, the LF file not", "\n\f",
       [](size_t lf, size_t twin) { return twin == 0 && lf >= 200; }},
      {"few blanks after the twin, many after the LF file", "\n\f",
       [](size_t lf, size_t twin) { return twin > 0 && twin < 100 && lf >= 200; }},
      {"many blanks after the twin, few after the LF file", "\n",
       [](size_t lf, size_t twin) { return lf > 0 && lf < 100 && twin >= 200; }},
      {"a last line without its line end", "",
       [](size_t lf, size_t twin) { return lf == 0 && twin >= 200; }},
  };
  for (const auto& c : cases) {
    int tail = 0;
    while (tail < 2 * kBlockSize && !c.fits(blanks(lf_file(tail, c.after).size()),
                                            blanks(twin_of(lf_file(tail, c.after)).size())))
      ++tail;
    ASSERT_LT(tail, 2 * kBlockSize) << c.name;
    const std::string lf = lf_file(tail, c.after);
    ASSERT_TRUE(UnixFile(lf)) << c.name;
    EXPECT_EQ(ReadingOf(lf), ReadingOf(twin_of(lf))) << c.name;
  }
}

}  // namespace
}  // namespace planx
