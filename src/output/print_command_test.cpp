// The print command (F2), the print continuation of the charts, and F2
// pressed during a fixup (F3).
#include "output/print_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dos/dos.h"
#include "host/keys.h"
#include "output/output_unit.h"
#include "scenario.h"
#include "screen/screen_writer.h"
#include "shell/dispatcher.h"
#include "shell/planx.h"
#include "test_helpers.h"

namespace planx {
namespace {

// Every test gets its own scenario, fake host and Planx, with all 25 screen rows reading "ROW n".
// Screen and printed text share that pattern, so Rows() can state the expected output of any row a
// test has not redrawn.
class PrintCommandTest : public ::testing::Test {
 protected:
  PrintCommandTest() : host(scenario.host()), planx(host) {
    // F4 is one of the frame keys under which PrintScreen prints instead of beeping. Rows 23 and
    // 24 are filled too, so a print that ran past row 22 would show up in the output.
    planx.shell.current_frame_key = key::kF4;
    for (int row = 0; row < 25; ++row) ShowRow(row, "ROW " + std::to_string(row));
  }

  void ShowRow(int row, const std::string& text) {
    WriteText(planx.screen, 0x07, Row80(text).c_str(), row, 0);
  }
  std::string MessageText(int length) {
    std::string text;
    for (int column = 0; column < length; ++column)
      text.push_back(static_cast<char>(ReadCell(planx.screen, CellNumber(24, column)).ch));
    return text;
  }
  // Screen rows `first` to `last` as printed lines.
  std::string Rows(int first, int last) {
    std::string lines;
    for (int row = first; row <= last; ++row) lines += Row80("ROW " + std::to_string(row)) + "\r\n";
    return lines;
  }
  // Opens the file for reading and writing rather than creating it, so the tests write DEMO.GPT
  // first.
  bool UseDisk() {
    planx.output.unit_letter = 'D';
    planx.files.printer.name = "DEMO.GPT";
    return planx.dos.Open(&planx.files.printer, OpenMode::kReadWrite) == DosResult::kOk;
  }

  // The order matters: members are built as declared, host refers into scenario, and planx is
  // built on host.
  Scenario scenario;
  FakeHost& host;
  Planx planx;
};

TEST_F(PrintCommandTest, PrintsOnlyWhereAChartOrTheNotesWait) {
  const struct {
    int frame_key;
    bool prints;
  } cases[] = {
      {0, false},       {key::kF1, false}, {key::kF2, false}, {key::kF3, true},
      {key::kF4, true}, {key::kF7, true},  {key::kF9, true},  {key::kF10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame_key);
    host.printed[0].clear();
    host.bells = 0;
    // A refused print returns without touching print_done, so a value left by the case before
    // would spoil the check.
    planx.print.print_done = false;
    planx.shell.current_frame_key = c.frame_key;
    PrintScreen(planx);
    EXPECT_EQ(host.printed[0].empty(), !c.prints);
    EXPECT_EQ(host.bells, c.prints ? 0 : 1);
    EXPECT_EQ(planx.print.print_done, c.prints);
  }
}

TEST_F(PrintCommandTest, PrintsRowsZeroToTwentyTwoAndSetsPrintDone) {
  // Left over from an earlier job: a new job starts clear, on a fresh page
  // count (40 + 23 rows would have ejected a page of 66 lines).
  planx.output.print_aborted = true;
  planx.output.page_line_count = 40;
  PrintScreen(planx);
  EXPECT_EQ(host.printed[0], Rows(0, 22));
  EXPECT_TRUE(planx.print.print_done);
  EXPECT_FALSE(planx.output.print_aborted);
  // The count starts at 5 and each printed row adds one: 5 + 23 = 28.
  EXPECT_EQ(planx.output.page_line_count, 28);
  EXPECT_EQ(host.printer_jobs_ended[0], 0);  // the continuation follows
}

TEST_F(PrintCommandTest, ContinuationPrintsTheBottomRowAsItStandsAndEndsTheJob) {
  PrintScreen(planx);
  // PrintBottomRow copies row 22 from the screen afresh, so text drawn after PrintScreen is what
  // gets printed.
  ShowRow(22, "NEXT ONE");
  PrintBottomRow(planx);
  ShowRow(22, "AND THE LAST");
  PrintBottomRow(planx);
  PrintJobFinished(planx);
  EXPECT_EQ(host.printed[0],
            Rows(0, 22) + Row80("NEXT ONE") + "\r\n" + Row80("AND THE LAST") + "\r\n");
  EXPECT_FALSE(planx.print.print_done);
  EXPECT_EQ(host.printer_jobs_ended[0], 1);
}

// The count starts at 5, so rows 0 to 10 bring it to 16 and eject the page. Two heading rows then
// leave it at 7, and rows 11 to 19 fill the second page. Rows 20 to 22 and six bottom rows fill
// the third. Only the eject after that sixth row comes after the title change, because
// PrintBottomRow copies the heading rows again when its row ends a page.
TEST_F(PrintCommandTest, NewPagesTakeTheHeadingRowsFromTheScreenOfTheMoment) {
  // 16 lines a page: 11 printed lines, on later pages 2 heading rows and 9 rows.
  planx.output.LinesPerPage() = 16;
  planx.output.heading_row_count = 2;
  PrintScreen(planx);
  ShowRow(0, "CHANGED TITLE");  // as a fixup or a redraw of the title would
  for (int i = 0; i < 9; ++i) PrintBottomRow(planx);
  // The 00h is appended as a character, since a literal holding it would be cut off there.
  const std::string page = std::string("\f") + '\0';
  std::string bottom_rows;
  for (int i = 0; i < 6; ++i) bottom_rows += Rows(22, 22);
  EXPECT_EQ(host.printed[0], Rows(0, 10) + page + Rows(0, 1) + Rows(11, 19) + page + Rows(0, 1) +
                                 Rows(20, 22) + bottom_rows + page + Row80("CHANGED TITLE") +
                                 "\r\n" + Rows(1, 1) + Rows(22, 22) + Rows(22, 22) + Rows(22, 22));
}

TEST_F(PrintCommandTest, FailureOnTheFirstRowLeavesNoContinuation) {
  host.printer_default_status[0] = 0x00;  // off line
  PrintScreen(planx);
  EXPECT_EQ(host.printed[0], "");
  EXPECT_EQ(MessageText(20), "PRINTER NOT READY   ");
  EXPECT_FALSE(planx.print.print_done);
  EXPECT_TRUE(planx.output.print_aborted);
  // PrintScreen ends an aborted job itself: with print_done left false, no continuation follows to
  // do it.
  EXPECT_EQ(host.printer_jobs_ended[0], 1);
}

TEST_F(PrintCommandTest, AbortDuringTheContinuationSendsNothingMore) {
  PrintScreen(planx);
  host.printer_default_status[0] = 0x20;
  PrintBottomRow(planx);
  // The printer is ready again, but print_aborted stays set until the next PrintScreen, so the
  // second row is not sent either.
  host.printer_default_status[0] = 0x90;
  PrintBottomRow(planx);
  PrintJobFinished(planx);
  EXPECT_EQ(host.printed[0], Rows(0, 22));
  EXPECT_EQ(MessageText(20), "PRINTER OUT OF PAPER");
  EXPECT_EQ(host.printer_jobs_ended[0], 1);
}

TEST_F(PrintCommandTest, DiskUnitWritesTheScreenIntoThePrinterFile) {
  scenario.WriteFile("DEMO.GPT", "OLD CONTENTS");
  ASSERT_TRUE(UseDisk());
  PrintScreen(planx);
  PrintJobFinished(planx);
  // The 23 rows of 82 bytes, 1886 in all, start at the front of the file and cover the 12 old
  // bytes.
  EXPECT_EQ(scenario.ReadFile("DEMO.GPT"), Rows(0, 22));
  EXPECT_EQ(host.printed[0], "");
  EXPECT_EQ(host.printer_jobs_ended[0], 0);
}

TEST_F(PrintCommandTest, FullDiskShowsTheMessageAndKeepsWhatWasWritten) {
  scenario.WriteFile("DEMO.GPT", "");
  ASSERT_TRUE(UseDisk());
  PrintScreen(planx);
  PrintJobFinished(planx);
  host.InjectFault("DEMO.GPT", FileOperation::kWrite, HostStatus::kDiskFull, 1000);
  planx.print.print_done = false;
  PrintScreen(planx);
  EXPECT_EQ(MessageText(15), "PRINT FILE FULL");
  EXPECT_FALSE(planx.print.print_done);
  // The second job adds nothing, and the rows of the first stay whole.
  EXPECT_EQ(scenario.ReadFile("DEMO.GPT"), Rows(0, 22));
}

TEST_F(PrintCommandTest, PrinterFileWithNoRoomLeft) {
  scenario.WriteFile("DEMO.GPT", "");
  ASSERT_TRUE(UseDisk());
  {
    // Row 0 takes 82 bytes, which leaves 18 for row 1, so the job aborts inside its second row.
    FileSizeLimit no_room(100);  // less than the first rows
    PrintScreen(planx);
  }
  EXPECT_EQ(MessageText(15), "PRINT FILE FULL");
  EXPECT_TRUE(planx.output.print_aborted);
  EXPECT_FALSE(planx.print.print_done);
}

TEST_F(PrintCommandTest, F2DuringAFixupPrintsTheAlteredScreen) {
  const struct {
    const char* name;
    std::string keys;  // typed after F3
    bool prints;
  } cases[] = {
      {"F2 ends the fixup and prints", "AB" + Ext(key::kF2), true},
      {"F3 ends the fixup only", "AB" + Ext(key::kF3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.printed[0].clear();
    planx.print.print_done = false;
    ShowRow(0, "ROW 0");
    // The keys are queued beforehand because HandleKey runs the whole fixup before it returns.
    // Enter leaves row 0 unchanged, and the letters then overwrite the start of row 1.
    host.Type("\r" + c.keys);  // Enter: on to row 1
    HandleKey(planx, key::kF3);
    EXPECT_FALSE(planx.shell.fixup_active);
    EXPECT_EQ(ReadCell(planx.screen, CellNumber(1, 0)).ch, 'A');
    EXPECT_EQ(ReadCell(planx.screen, CellNumber(1, 1)).ch, 'B');
    if (c.prints) {
      // "AB" replaces the first two characters of "ROW 1", giving "ABW 1"; the print copies the
      // screen after the fixup has altered it.
      EXPECT_EQ(host.printed[0], Rows(0, 0) + Row80("ABW 1") + "\r\n" + Rows(2, 22));
    } else {
      EXPECT_EQ(host.printed[0], "");
    }
    EXPECT_EQ(planx.print.print_done, c.prints);
  }
}

}  // namespace
}  // namespace planx
