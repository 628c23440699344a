// F2 and F3 through the whole program: where nothing can be printed, F2 only
// beeps, also when it ends a fixup.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "host/keys.h"
#include "scenario.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

class PrintCommandScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { s.WriteFile("DEMO.PRT", kReport); }
  Scenario s;
};

TEST_F(PrintCommandScenarioTest, F2AtTheSignOnPromptOnlyBeeps) {
  s.host().Type(Ext(key::kF2) + "x");
  s.Run("DEMO");
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.host().printed[0], "");
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");  // the next key went on to the help frame
}

TEST_F(PrintCommandScenarioTest, F2EndingAFixupOfTheHelpFrameBeepsAndKeepsTheChanges) {
  s.host().Type("x" + Ext(key::kF3) + "ABC" + Ext(key::kF2) + "Z");
  s.Run("DEMO");
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.host().printed[0], "");
  EXPECT_EQ(s.ReadFile("DEMO.GPT"), "");
  EXPECT_EQ(s.Text(0, 0, 7), "ABC L P");  // "Z" went to the help frame's hidden field
}

// F2 in the summary chart ends its print job by waiting, with the clock
// running, for the job's program; one that failed shows its message in the
// message area, also over the message of a failure before it.
// The answers of a job's program that runs for `turns` questions, then ends
// with `exit_status` or `signal`.
std::deque<PrintJobEnd> JobEnds(int turns, int exit_status, int signal = 0) {
  std::deque<PrintJobEnd> ends(static_cast<size_t>(turns), PrintJobEnd{true, 0, 0});
  ends.push_back(PrintJobEnd{false, exit_status, signal});
  return ends;
}

TEST_F(PrintCommandScenarioTest, PrintJobThatFailsShowsItsMessage) {
  const struct {
    const char* what;
    std::deque<uint8_t> statuses;
    std::deque<PrintJobEnd> job_ends;
    const char* message;
    int clock_second;  // of the host's clock at the end
  } cases[] = {
      {"the job ends well", {}, JobEnds(0, 0), "", 0},
      {"the program ends well after a while", {}, JobEnds(50, 0), "", 1},
      {"exit status 3 after a while", {}, JobEnds(50, 3), "PRINTER JOB FAILED (EXIT 3)", 1},
      {"exit status 255", {}, JobEnds(0, 255), "PRINTER JOB FAILED (EXIT 255)", 0},
      {"killed by a signal", {}, JobEnds(0, 0, 9), "PRINTER JOB FAILED (SIGNAL 9)", 0},
      {"after the printer failed",
       {0x90, 0x90, 0x01},
       JobEnds(0, 1),
       "PRINTER JOB FAILED (EXIT 1)",
       0},
      {"the printer failed, the program ended well",
       {0x01},
       JobEnds(0, 0),
       "PRINTER POWERED OFF",
       0},
      {"the last bytes were not written",
       {},
       {PrintJobEnd{false, 0, 0, 0x01}},
       "PRINTER POWERED OFF",
       0},
      {"the last bytes were not written, the program failed",
       {},
       {PrintJobEnd{false, 2, 0, 0x01}},
       "PRINTER JOB FAILED (EXIT 2)",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    FakeHost& host = fresh.host();
    host.printer_script[0] = c.statuses;
    host.printer_job_script[0] = c.job_ends;
    host.Type("x" + Ext(key::kF4) + Ext(key::kF2));
    fresh.Run("DEMO");
    const std::string message = c.message;
    EXPECT_EQ(fresh.Text(24, 0, 34), message + std::string(34 - message.size(), ' '));
    if (!message.empty()) {
      EXPECT_EQ(host.Attribute(24, 0), 15);  // the message colour
    }
    EXPECT_EQ(fresh.program().output.print_aborted, !message.empty());
    EXPECT_EQ(host.printer_jobs_ended[0], 1);
    EXPECT_TRUE(host.printer_job_script[0].empty());
    EXPECT_EQ(host.clock.second, c.clock_second) << "the clock runs while the job ends";
    EXPECT_EQ(fresh.Text(1, 0, 13), "PROJECT    : ");  // the chart waits for keys again
  }
}

TEST_F(PrintCommandScenarioTest, FixupMovesFromRowToRow) {
  // Enter goes to the start of the next row; Up back to the same column above.
  s.host().Type("x" + Ext(key::kF3) + "\r" + "12" + Ext(key::kUp) + "9" + Ext(key::kF3));
  s.Run("DEMO");
  EXPECT_EQ(s.Text(1, 0, 2), "12");
  EXPECT_EQ(s.Text(0, 2, 1), "9");
}

}  // namespace
}  // namespace planx
