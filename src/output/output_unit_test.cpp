// The output unit: printer status handling, the printer file, paging and the
// page eject with its printer wait.
#include "output/output_unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "scenario.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"
#include "test_helpers.h"

namespace planx {
namespace {

// An 80-character row: `text` padded with blanks.

// The printed stream as words: each line (which must be 80 characters and
// CR LF) becomes its text without trailing blanks, a form feed "FF", the
// byte 00h "NUL" and the bell "BEL".
std::string Words(const std::string& printed) {
  std::string words;
  size_t at = 0;
  auto add = [&](const std::string& word) { words += (words.empty() ? "" : " ") + word; };
  while (at < printed.size()) {
    char c = printed[at];
    if (c == '\f' || c == '\0' || c == '\a') {
      add(c == '\f' ? "FF" : c == '\0' ? "NUL" : "BEL");
      ++at;
      continue;
    }
    size_t end = printed.find("\r\n", at);
    if (end == std::string::npos) {
      add("<partial:" + printed.substr(at) + ">");
      break;
    }
    std::string line = printed.substr(at, end - at);
    if (line.size() != 80) {
      add("<length " + std::to_string(line.size()) + ">");
    } else {
      line.erase(line.find_last_not_of(' ') + 1);
      add(line.empty() ? "<blank>" : line);
    }
    at = end + 2;
  }
  return words;
}

// "P3 P4 P5" for Range("P", 3, 5).
std::string Range(const std::string& prefix, int first, int last) {
  std::string words;
  for (int i = first; i <= last; ++i) words += (i == first ? "" : " ") + prefix + std::to_string(i);
  return words;
}

class OutputUnitTest : public ::testing::Test {
 protected:
  OutputUnitTest() : host(scenario.host()), planx(host) {}

  // Row 24 as text, and the attribute of one of its cells.
  std::string MessageRow() {
    std::string text;
    for (int column = 0; column < 80; ++column)
      text.push_back(static_cast<char>(ReadCell(planx.screen, CellNumber(24, column)).ch));
    return text;
  }
  uint8_t AttributeAt(int row, int column) {
    return ReadCell(planx.screen, CellNumber(row, column)).attr;
  }
  // Fills row 24 with 'X' in an attribute no message uses.
  void DirtyMessageRow() { WriteText(planx.screen, 0x4F, std::string(80, 'X').c_str(), 24, 0); }
  void StartJob(int lines_per_page, int heading_rows) {
    planx.output.print_aborted = false;
    planx.output.page_line_count = 5;
    planx.output.LinesPerPage() = static_cast<uint8_t>(lines_per_page);
    planx.output.heading_row_count = heading_rows;
    for (int row = 0; row < kSnapshotRows; ++row) {
      std::string text = Row80("H" + std::to_string(row));
      std::memcpy(planx.print.screen_snapshot[row], text.data(), 80);
    }
  }
  void PrintText(const std::string& text) {
    std::string row = Row80(text);
    PrintRow(planx.output_unit, reinterpret_cast<const uint8_t*>(row.data()));
  }
  void PrintRows(int count) {
    for (int i = 1; i <= count; ++i) PrintText("D" + std::to_string(i));
  }
  // The printer accepts the next `count` bytes (a status and a write each).
  void Accept(int count) {
    for (int i = 0; i < 2 * count; ++i) host.printer_script[0].push_back(0x90);
  }
  void Script(std::initializer_list<uint8_t> statuses) {
    for (uint8_t status : statuses) host.printer_script[0].push_back(status);
  }
  void UseDisk() {
    planx.output.unit_letter = 'D';
    planx.files.printer.name = "DEMO.GPT";
    scenario.WriteFile("DEMO.GPT", "");
    ASSERT_EQ(planx.dos.Create(&planx.files.printer), DosResult::kOk);
  }
  bool ShownWithMessage(const std::string& message) {
    for (const auto& screen : host.screens) {
      std::string row;
      for (int column = 0; column < 20; ++column)
        row.push_back(static_cast<char>(screen[CellNumber(24, column)].ch));
      if (row.compare(0, message.size(), message) == 0) return true;
    }
    return false;
  }

  Scenario scenario;
  FakeHost& host;
  Planx planx;
};

TEST_F(OutputUnitTest, PrinterStatusDecidesTheMessageAndWhatIsSent) {
  const struct {
    const char* name;
    std::vector<uint8_t> statuses;  // what the port answers, in order
    const char* message;            // after "PRINTER ", or "" for success
    bool out_of_paper;
    bool unusable;
  } cases[] = {
      {"not selected", {0x00}, "NOT READY   ", false, true},
      {"not selected, I/O error", {0x08}, "NOT READY   ", false, true},
      {"out of paper", {0x20}, "OUT OF PAPER", true, true},
      {"out of paper, I/O error", {0x28}, "OUT OF PAPER", true, true},
      {"time-out", {0x01}, "POWERED OFF", false, true},
      {"not busy, I/O error", {0x88}, "POWERED OFF", false, true},
      {"selected with I/O error", {0x98}, "POWERED OFF", false, false},
      {"acknowledge", {0xD0}, "POWERED OFF", false, false},
      {"out of paper after printing", {0x90, 0x30}, "POWERED OFF", true, true},
      {"time-out after printing", {0x90, 0x91}, "POWERED OFF", false, true},
      {"busy, then ready", {0x10, 0x10, 0x10, 0x90, 0x90}, "", false, false},
      {"ready", {0x90, 0x90}, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.printed[0].clear();
    host.printer_script[0].assign(c.statuses.begin(), c.statuses.end());
    planx.output.print_aborted = false;
    DirtyMessageRow();
    SendResult result = SendByte(planx.output_unit, 'A');
    EXPECT_TRUE(host.printer_script[0].empty());  // every status was asked for
    bool fails = std::strlen(c.message) != 0;
    EXPECT_EQ(result.failed, fails);
    EXPECT_EQ(planx.output.print_aborted, fails);
    EXPECT_EQ(result.out_of_paper, c.out_of_paper);
    EXPECT_EQ(result.unusable, c.unusable);
    if (!fails) {
      EXPECT_EQ(host.printed[0], "A");
      EXPECT_EQ(MessageRow().substr(0, 59), std::string(59, 'X'));  // the clock from 59 on
      continue;
    }
    EXPECT_EQ(host.printed[0], "");
    std::string shown = std::string("PRINTER ") + c.message;
    EXPECT_EQ(MessageRow().substr(0, shown.size()), shown);
    EXPECT_EQ(MessageRow().substr(20, 14), std::string(14, ' '));
    EXPECT_EQ(AttributeAt(24, 0), planx.status.MessageColour());
    EXPECT_EQ(AttributeAt(24, 8), planx.status.MessageColour());
    EXPECT_EQ(AttributeAt(24, 25), planx.DataBaseColour());
    EXPECT_EQ(MessageRow().substr(34, 25), std::string(25, 'X'));
  }
}

TEST_F(OutputUnitTest, BusyPrinterIsWaitedForWithTheClockRunning) {
  // 20 ms between looks: 151 busy answers take three seconds of the clock.
  for (int i = 0; i < 151; ++i) host.printer_script[0].push_back(0x10);
  Script({0x90, 0x90});
  planx.status.DateTimeColour() = 3;
  SendResult result = SendByte(planx.output_unit, 'A');
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(host.printed[0], "A");
  EXPECT_EQ(host.clock.second, 3);
  EXPECT_EQ(planx.clock.last_second, 3);
  EXPECT_FALSE(host.screens.empty());  // the clock was shown while waiting
}

TEST_F(OutputUnitTest, SendBytesStopsAtTheFailingByte) {
  Accept(2);
  Script({0x00});
  const uint8_t text[] = {'A', 'B', 'C', 'D'};
  SendBytes(planx.output_unit, text, 4);
  EXPECT_EQ(host.printed[0], "AB");
  EXPECT_TRUE(planx.output.print_aborted);
  SendBytes(planx.output_unit, text, 4);  // aborted: nothing more is attempted
  EXPECT_EQ(host.printed[0], "AB");
  SendLineEnd(planx.output_unit);  // the line end is sent all the same
  EXPECT_EQ(host.printed[0], "AB\r\n");
}

TEST_F(OutputUnitTest, OffLinePrinterShowsOneMessageAndSendsNothingMore) {
  StartJob(66, 5);
  // The first byte and both bytes of the line end fail; the printer would
  // take later bytes, but the job is aborted.
  Script({0x00, 0x08, 0x88});
  PrintText("D1");
  EXPECT_TRUE(host.printer_script[0].empty());
  EXPECT_EQ(MessageRow().substr(0, 19), "PRINTER POWERED OFF");
  PrintRows(3);
  EXPECT_EQ(host.printed[0], "");
  EXPECT_EQ(MessageRow().substr(0, 19), "PRINTER POWERED OFF");  // the message stays
}

TEST_F(OutputUnitTest, HalfPrintedLineIsClosedWhenThePrinterTakesTheLineEnd) {
  StartJob(66, 5);
  Accept(3);
  Script({0x00});  // the fourth byte fails; CR and LF are accepted
  PrintText("ABCDEF");
  PrintText("NEXT");
  EXPECT_EQ(host.printed[0], "ABC\r\n");
  EXPECT_EQ(MessageRow().substr(0, 20), "PRINTER NOT READY   ");
}

TEST_F(OutputUnitTest, EveryRowClearsTheMessageArea) {
  StartJob(66, 5);
  DirtyMessageRow();
  PrintText("D1");
  EXPECT_EQ(MessageRow().substr(0, 34), std::string(34, ' '));
  EXPECT_EQ(AttributeAt(24, 0), planx.DataBaseColour());
  EXPECT_EQ(MessageRow().substr(34, 25), std::string(25, 'X'));
}

TEST_F(OutputUnitTest, PagesRepeatTheHeadingRows) {
  const struct {
    const char* name;
    int lines_per_page;
    int heading_rows;
    int rows;
    std::string expected;
  } cases[] = {
      {"continuous paper", 0, 5, 130, Range("D", 1, 130)},
      {"16 lines, 5 heading rows", 16, 5, 25,
       Range("D", 1, 11) + " FF NUL " + Range("H", 0, 4) + " " + Range("D", 12, 17) + " FF NUL " +
           Range("H", 0, 4) + " " + Range("D", 18, 23) + " FF NUL " + Range("H", 0, 4) + " " +
           Range("D", 24, 25)},
      {"heading rows fill the page", 16, 11, 14,
       Range("D", 1, 11) + " FF NUL " + Range("H", 0, 10) + " D12 FF NUL " + Range("H", 0, 10) +
           " D13 FF NUL " + Range("H", 0, 10) + " D14 FF NUL " + Range("H", 0, 10)},
      {"no heading rows still repeat row 0", 16, 0, 22,
       Range("D", 1, 11) + " FF NUL H0 " + Range("D", 12, 21) + " FF NUL H0 D22"},
      {"default page of 66 lines", 66, 5, 62,
       Range("D", 1, 61) + " FF NUL " + Range("H", 0, 4) + " D62"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.printed[0].clear();
    StartJob(c.lines_per_page, c.heading_rows);
    PrintRows(c.rows);
    EXPECT_EQ(Words(host.printed[0]), c.expected);
    EXPECT_FALSE(planx.output.print_aborted);
  }
}

TEST_F(OutputUnitTest, DiskUnitEjectsWithoutWaiting) {
  UseDisk();
  StartJob(16, 5);
  PrintRows(12);
  EXPECT_EQ(Words(scenario.ReadFile("DEMO.GPT")),
            Range("D", 1, 11) + " FF " + Range("H", 0, 4) + " D12");
  EXPECT_EQ(host.printed[0], "");
}

TEST_F(OutputUnitTest, OutOfPaperOnTheFormFeedRingsWaitsAndAbortsTheJob) {
  StartJob(16, 3);
  planx.output.page_line_count = 15;  // this row fills the page
  Accept(82);
  Script({0x20,          // the form feed: out of paper
          0x20,          // the bell byte: still out of paper
          0x20,          // the wait: out of paper ...
          0x01,          // ... then time-out ...
          0x90, 0x90});  // ... then paper is in: 00h is taken
  PrintText("D1");
  EXPECT_TRUE(host.printer_script[0].empty());
  EXPECT_TRUE(ShownWithMessage("PRINTER OUT OF PAPER"));
  EXPECT_TRUE(ShownWithMessage("PRINTER POWERED OFF"));  // the second attempt's reason
  EXPECT_TRUE(planx.output.print_aborted);
  // The heading rows are not printed, only their line ends.
  EXPECT_EQ(host.printed[0], Row80("D1") + "\r\n" + std::string(1, '\0') + "\r\n\r\n\r\n");
  EXPECT_EQ(MessageRow().substr(0, 34), std::string(34, ' '));  // cleared after the wait
  EXPECT_EQ(planx.output.page_line_count, 8);
  PrintText("D2");
  EXPECT_EQ(host.printed[0].size(), 82u + 1 + 6);
}

TEST_F(OutputUnitTest, BellGoesOutWhenThePrinterTakesItAfterTheFailedFormFeed) {
  StartJob(16, 1);
  planx.output.page_line_count = 15;
  Accept(82);
  Script({0x20});  // the form feed fails; the bell and the 00h are taken
  PrintText("D1");
  EXPECT_EQ(host.printed[0], Row80("D1") + "\r\n\a" + std::string(1, '\0') + "\r\n");
}

TEST_F(OutputUnitTest, PrinterWaitEndsOnAFailureThatWaitingCannotCure) {
  StartJob(16, 1);
  planx.output.page_line_count = 15;
  Accept(83);      // the row and the form feed
  Script({0xD0});  // the 00h is refused with acknowledge: no further attempt
  PrintText("D1");
  EXPECT_TRUE(host.printer_script[0].empty());
  EXPECT_TRUE(planx.output.print_aborted);
  EXPECT_EQ(host.printed[0], Row80("D1") + "\r\n\f\r\n");
}

// Whatever was drawn last (here the message row, in 4Fh), the message takes
// the KEYBOARD colour.
TEST_F(OutputUnitTest, PrintFileFullIsInTheKeyboardColour) {
  UseDisk();
  planx.status.KeyboardColour() = 0x0B;
  DirtyMessageRow();
  host.InjectFault("DEMO.GPT", FileOperation::kWrite, HostStatus::kDiskFull);
  const uint8_t bytes[] = {'A'};
  SendBytes(planx.output_unit, bytes, 1);
  EXPECT_EQ(MessageRow().substr(0, 15), "PRINT FILE FULL");
  for (int column : {0, 14}) EXPECT_EQ(AttributeAt(24, column), 0x0B) << column;
}

TEST_F(OutputUnitTest, FullDiskKeepsTheBytesWrittenBefore) {
  UseDisk();
  planx.status.KeyboardColour() = 0x1E;
  const uint8_t first[] = {'A', 'B'};
  SendBytes(planx.output_unit, first, 2);
  host.InjectFault("DEMO.GPT", FileOperation::kWrite, HostStatus::kDiskFull);
  const uint8_t second[] = {'C', 'D'};
  SendBytes(planx.output_unit, second, 2);
  EXPECT_TRUE(planx.output.print_aborted);
  EXPECT_EQ(MessageRow().substr(0, 15), "PRINT FILE FULL");
  EXPECT_EQ(AttributeAt(24, 0), 0x1E);  // the KEYBOARD colour of the F2 that began the print
  EXPECT_EQ(scenario.ReadFile("DEMO.GPT"), "AB");
  // Room again: the next job goes on right after the kept bytes.
  planx.output.print_aborted = false;
  SendBytes(planx.output_unit, second, 2);
  EXPECT_EQ(scenario.ReadFile("DEMO.GPT"), "ABCD");
}

// The bytes of a row go to the print file together; where the disk fills
// inside them the file keeps those that fit, and the next job goes on right
// after them, as byte by byte.
TEST_F(OutputUnitTest, FullDiskInsideARowKeepsTheBytesThatFit) {
  UseDisk();
  const uint8_t row[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  {
    FileSizeLimit room(4);
    SendBytes(planx.output_unit, row, 10);
  }
  EXPECT_TRUE(planx.output.print_aborted);
  EXPECT_EQ(MessageRow().substr(0, 15), "PRINT FILE FULL");
  EXPECT_EQ(scenario.ReadFile("DEMO.GPT"), "0123");
  planx.output.print_aborted = false;
  const uint8_t more[] = {'X', 'Y'};
  SendBytes(planx.output_unit, more, 2);
  EXPECT_EQ(scenario.ReadFile("DEMO.GPT"), "0123XY");
}

// A row goes to the print file with its line end; where the disk fills
// inside them, the file keeps exactly the bytes that fit and the print
// stops there with its message.
TEST_F(OutputUnitTest, FullDiskInsideARowOrItsLineEnd) {
  const std::string rows = Row80("D1") + "\r\n" + Row80("D2") + "\r\n";
  for (const size_t room : {size_t{0}, size_t{40}, size_t{80}, size_t{81}, size_t{82}, size_t{122},
                            size_t{163}, size_t{164}}) {
    SCOPED_TRACE(room);
    planx.output.print_aborted = false;
    ClearMessageArea(planx.output_unit);
    UseDisk();
    {
      FileSizeLimit limit(room);
      PrintText("D1");
      PrintText("D2");
    }
    const bool full = room < rows.size();
    EXPECT_EQ(scenario.ReadFile("DEMO.GPT"), rows.substr(0, room));
    EXPECT_EQ(planx.output.print_aborted, full);
    EXPECT_EQ(MessageRow().substr(0, 15) == "PRINT FILE FULL", full);
    EXPECT_EQ(planx.dos.Close(&planx.files.printer), DosResult::kOk);
  }
}

// A write fault inside a row brings up the critical-error prompt once; the
// retry writes the row on from where it failed.
TEST_F(OutputUnitTest, WriteFaultInARowIsAskedOnceAndRetried) {
  UseDisk();
  host.InjectFault("DEMO.GPT", FileOperation::kWrite, HostStatus::kWriteFault);
  host.Type("R");
  const uint8_t row[] = {'A', 'B', 'C', 'D'};
  SendBytes(planx.output_unit, row, 4);
  EXPECT_FALSE(planx.output.print_aborted);
  EXPECT_EQ(scenario.ReadFile("DEMO.GPT"), "ABCD");
  EXPECT_EQ(host.KeysLeft(), 0u);
}

TEST_F(OutputUnitTest, DiskSendNeverReportsOutOfPaper) {
  UseDisk();
  host.InjectFault("DEMO.GPT", FileOperation::kWrite, HostStatus::kDiskFull);
  SendResult result = SendByte(planx.output_unit, 'A');
  EXPECT_TRUE(result.failed);
  EXPECT_FALSE(result.out_of_paper);
  EXPECT_FALSE(result.unusable);
}

TEST_F(OutputUnitTest, JobEndClosesTheSpoolerJobOfThePort) {
  planx.output.unit_number = 2;
  EXPECT_FALSE(EndPrintJob(planx.output_unit)) << "the job ended well";
  EXPECT_EQ(host.printer_jobs_ended[2], 1);
  EXPECT_EQ(host.printer_jobs_ended[0], 0);
  UseDisk();
  EXPECT_FALSE(EndPrintJob(planx.output_unit)) << "a disk unit has no job to end";
  EXPECT_EQ(host.printer_jobs_ended[2], 1);
}

}  // namespace
}  // namespace planx
