// The real binary in a real terminal: tmux at 80x25, real key sequences in,
// the captured pane out. These cover what only a terminal shows: key
// decoding, glyphs, colours, resizing, and the terminal given back on exit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "scenario.h"
#include "tmux_driver.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is needed: make deps";
    s.WriteFile("DEMO.PRT", kReport);
  }
  void Start(Tmux& tmux) {
    tmux.Keys("'" PLANX_BINARY " DEMO; echo EXIT=$?' Enter");
    ASSERT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Screen();
  }
  Scenario s;
};

TEST_F(TmuxTest, KeysFramesAndACleanExit) {
  Tmux tmux(s.directory());
  Start(tmux);
  EXPECT_TRUE(tmux.WaitFor("\xE2\x96\x88")) << "full block glyphs of the picture";
  tmux.Keys("Up");  // an arrow at the prompt is no key to end it
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("H E L P")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos);  // box corners
  tmux.Keys("F1");
  EXPECT_TRUE(tmux.WaitFor("This is HELP HELP")) << tmux.Screen();
  tmux.Keys("F1");
  EXPECT_TRUE(tmux.WaitFor("H E L P"));
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
  std::string after = tmux.Screen();
  EXPECT_EQ(after.find("H E L P"), std::string::npos) << "the alternate screen was left";
  tmux.Keys("'stty -a | grep -o -- \"-icanon\\|icanon\" | head -1' Enter");
  EXPECT_TRUE(tmux.WaitFor("\nicanon")) << "line editing is back: " << tmux.Screen();
}

TEST_F(TmuxTest, AsciiLocaleShowsTheNearestAsciiForms) {
  Tmux tmux(s.directory());
  tmux.Keys("'env LC_ALL=C LANG=C " PLANX_BINARY " DEMO; echo EXIT=$?' Enter");
  ASSERT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Screen();
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("H E L P"));
  EXPECT_NE(tmux.Screen().find("+---+"), std::string::npos) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("|F1 |=HELP"), std::string::npos) << tmux.Screen();
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
}

TEST_F(TmuxTest, AltDigitStandsForTheFunctionKey) {
  Tmux tmux(s.directory());
  Start(tmux);
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("H E L P"));
  tmux.Keys("M-1");
  EXPECT_TRUE(tmux.WaitFor("This is HELP HELP")) << tmux.Screen();
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
}

TEST_F(TmuxTest, ClockRunsInItsColour) {
  Tmux tmux(s.directory());
  Start(tmux);
  // DATE/TIME colour 3 is cyan: SGR 36 before the clock at column 59.
  EXPECT_TRUE(tmux.WaitFor("36m", true)) << tmux.Screen(true);
  std::string first = tmux.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_NE(tmux.Screen(), first) << "the clock ticks";
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
}

TEST_F(TmuxTest, NoColourLeavesTheTerminalMonochrome) {
  const struct {
    const char* environment;
    bool colour;
  } kCases[] = {{"-u NO_COLOR", true}, {"NO_COLOR=", true}, {"NO_COLOR=1", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.environment);
    Tmux tmux(s.directory());
    tmux.Keys(std::string("'env ") + c.environment + " " PLANX_BINARY " DEMO; echo EXIT=$?' Enter");
    ASSERT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("/")) << "the clock is drawn";
    // The clock in its cyan (SGR 36), or grey in monochrome.
    const std::string screen = tmux.Screen(true);
    EXPECT_EQ(screen.find("36m") != std::string::npos, c.colour) << screen;
    tmux.Keys("Escape");
    EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
  }
}

TEST_F(TmuxTest, SmallWindowShowsANoticeAndIgnoresKeysUntilItGrows) {
  Tmux tmux(s.directory());
  Start(tmux);
  tmux.Run("resize-window -t t -x 60 -y 20");
  EXPECT_TRUE(tmux.WaitFor("80 x 25")) << tmux.Screen();
  tmux.Run("resize-window -t t -x 80 -y 24");
  ASSERT_TRUE(tmux.WaitFor("(now 80 x 24): keys are ignored; Esc quits")) << tmux.Screen();
  // No frame the user cannot see.
  tmux.Keys("x F4");
  Tmux::Sleep(300);
  tmux.Run("resize-window -t t -x 80 -y 25");
  EXPECT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("EXIT="), std::string::npos) << tmux.Screen();
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
}

TEST_F(TmuxTest, EscOrCtrlCEndTheProgramInASmallWindow) {
  for (const char* key : {"Escape", "C-c"}) {
    SCOPED_TRACE(key);
    Tmux tmux(s.directory());
    Start(tmux);
    tmux.Keys("x F4");
    ASSERT_TRUE(tmux.WaitFor("SCALE:")) << tmux.Screen();
    tmux.Run("resize-window -t t -x 60 -y 20");
    ASSERT_TRUE(tmux.WaitFor("Esc quits")) << tmux.Screen();
    tmux.Keys(key);
    // The exit path closes the files: the printer file is made there.
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("Esc quits"), std::string::npos) << "the terminal is given back";
    EXPECT_TRUE(s.Exists("DEMO.GPT"));
  }
}

TEST_F(TmuxTest, OutputIntoAFileIsRefusedWithoutBatch) {
  Tmux tmux(s.directory());
  tmux.Keys("'" PLANX_BINARY " DEMO > screen.txt; echo EXIT=$?' Enter");
  ASSERT_TRUE(tmux.WaitFor("EXIT=1")) << tmux.Screen();
  EXPECT_NE(
      tmux.Screen().find("planx: standard output is not a terminal (--batch writes the screen "
                         "to it)\nEXIT=1"),
      std::string::npos)
      << tmux.Screen();
  EXPECT_EQ(s.ReadFile("screen.txt"), "");
}

TEST_F(TmuxTest, TerminationSignalsTakeTheExitPathAndRestoreTheTerminal) {
  const struct {
    const char* signal;
    const char* exit;
  } cases[] = {{"TERM", "EXIT=143"}, {"HUP", "EXIT=129"}};
  for (const auto& c : cases) {
    Tmux tmux(s.directory());
    Start(tmux);
    ASSERT_EQ(tmux.Signal(c.signal), 0) << c.signal;
    EXPECT_TRUE(tmux.WaitFor(c.exit)) << c.signal << tmux.Screen();
    const std::string after = tmux.Screen();
    EXPECT_EQ(after.find("Press any key"), std::string::npos) << c.signal;
    // Standard error tells the signal, and no start-up failure.
    EXPECT_NE(after.find(std::string("planx: ended by SIG") + c.signal), std::string::npos)
        << after;
    EXPECT_EQ(after.find("main storage"), std::string::npos) << after;
    EXPECT_EQ(after.find("not found"), std::string::npos) << after;
    EXPECT_TRUE(s.Exists("DEMO.GPT"));
  }
}

TEST_F(TmuxTest, MissingPrintFileIsNamedAsItWasLookedFor) {
  s.MakeDirectory("plans");
  const struct {
    const char* arguments;
    const char* file;
  } cases[] = {
      {"--drive B=. B:NEWJOB.TXT", "B:NEWJOB.PRT"},
      {"--drive B=. B:", "B:PROJECT.PRT"},
      {"LONGNAME123", "LONGNAME.PRT"},
      {"plans/house", "plans/HOUSE.PRT"},
  };
  Tmux tmux(s.directory());
  for (const auto& c : cases) {
    tmux.Keys("clear Enter");
    tmux.Keys(std::string("'") + PLANX_BINARY + " " + c.arguments + "; echo EXIT=$?' Enter");
    ASSERT_TRUE(tmux.WaitFor("EXIT=6")) << c.arguments << tmux.Screen();
    EXPECT_NE(tmux.Screen().find(std::string("planx: the project print file was not found: ") +
                                 c.file + "\n"),
              std::string::npos)
        << c.arguments << tmux.Screen();
  }
}

// A 4 GB print file (sparse: its blanks take no disk) keeps the summary
// chart scanning for seconds. The screen shows STANDBY and the running clock
// meanwhile, and a signal ends the program within a second.
TEST_F(TmuxTest, ALongScanShowsStandbyAndEndsSoonAfterASignal) {
  std::filesystem::resize_file(s.directory() + "/DEMO.PRT", 4ull << 30);
  Tmux tmux(s.directory());
  Start(tmux);
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("H E L P"));
  tmux.Keys("F4");
  ASSERT_TRUE(tmux.WaitFor("STANDBY")) << tmux.Screen();
  const std::string clock = tmux.Row(24);
  Tmux::Sleep(1500);
  ASSERT_NE(tmux.Screen().find("STANDBY"), std::string::npos) << "still scanning";
  EXPECT_NE(tmux.Row(24), clock) << "the clock runs during the scan";

  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(tmux.Signal("TERM"), 0);
  ASSERT_TRUE(tmux.WaitFor("EXIT=143", false, 3000)) << tmux.Screen();
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(1));
  EXPECT_EQ(tmux.Screen().find("STANDBY"), std::string::npos) << "the alternate screen was left";
  tmux.Keys("'stty -a | grep -o -- \"-icanon\\|icanon\" | head -1' Enter");
  EXPECT_TRUE(tmux.WaitFor("\nicanon")) << "line editing is back: " << tmux.Screen();
}

// The left button pressed and let go at screen `row`, `column` (from 0), and
// one turn of the wheel, as SGR mouse reports.
std::string Click(int row, int column) {
  const std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}
const char kWheelDown[] = "\x1b[<65;40;12M";
const char kWheelUp[] = "\x1b[<64;40;12M";

// Thirty pages, JOB 01 to JOB 30: more summary rows than the screen holds.
std::string ThirtyJobs() {
  std::string report;
  for (int i = 1; i <= 30; ++i) {
    char page[128];
    std::snprintf(page, sizeof page, "JOB %02d\r\n01/%02d/87 08:00 01/%02d/87 17:00  Work\r\n\f", i,
                  i, i);
    report += page;
  }
  return report;
}

// The first data row of the summary chart, below the TOP LINE (row 7 at the
// automatic scale of these jobs).
std::string FirstSummaryRow(Tmux& tmux) { return tmux.Row(7).substr(0, 6); }

bool WaitForFirstSummaryRow(Tmux& tmux, const std::string& name) {
  for (int waited = 0; waited < 5000; waited += 50) {
    if (FirstSummaryRow(tmux) == name) return true;
    Tmux::Sleep(50);
  }
  return false;
}

TEST_F(TmuxTest, WheelScrollsAndAClickOnABoxEntersItsFrame) {
  s.WriteFile("DEMO.PRT", ThirtyJobs());
  Tmux tmux(s.directory());
  Start(tmux);
  EXPECT_EQ(tmux.Format("#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_button_flag}"
                        "#{mouse_all_flag}"),
            "1100")
      << "buttons and wheel in the SGR form, no motion";
  tmux.Bytes(Click(10, 3));  // a click at the sign-on is no key
  Tmux::Sleep(200);
  EXPECT_TRUE(tmux.WaitFor("Press any key to continue"));
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("H E L P"));
  tmux.Bytes(Click(4, 30));  // between the boxes
  tmux.Bytes(Click(6, 50));  // on F4's label
  ASSERT_TRUE(tmux.WaitFor("PROJECT    : DEMO")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor("SCALE:"));
  ASSERT_EQ(FirstSummaryRow(tmux), "JOB 01") << tmux.Screen();
  for (int i = 0; i < 3; ++i) tmux.Bytes(kWheelDown);
  EXPECT_TRUE(tmux.WaitFor("\nJOB 19")) << tmux.Screen();
  EXPECT_EQ(FirstSummaryRow(tmux), "JOB 04") << tmux.Screen();
  tmux.Bytes(kWheelUp);
  Tmux::Sleep(300);
  EXPECT_EQ(FirstSummaryRow(tmux), "JOB 03") << tmux.Screen();
  // Clicks mean nothing in the chart: the boxes are not on the screen.
  tmux.Bytes(Click(18, 42));
  Tmux::Sleep(300);
  EXPECT_NE(tmux.Screen().find("PROJECT    : DEMO"), std::string::npos) << tmux.Screen();
  tmux.Keys("F1 F1");
  ASSERT_TRUE(tmux.WaitFor("H E L P"));
  tmux.Bytes(Click(18, 41));  // F10's box
  EXPECT_TRUE(tmux.WaitFor("C=COLOR CONTROL")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
  EXPECT_EQ(tmux.Format("#{mouse_standard_flag}#{mouse_sgr_flag}"), "00") << "reports off";
}

TEST_F(TmuxTest, NoMouseLeavesTheMouseToTheTerminal) {
  Tmux tmux(s.directory());
  tmux.Keys("'" PLANX_BINARY " --no-mouse DEMO; echo EXIT=$?' Enter");
  ASSERT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Screen();
  EXPECT_EQ(tmux.Format("#{mouse_standard_flag}#{mouse_sgr_flag}"), "00");
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
}

TEST_F(TmuxTest, MouseReportsGoOffWhenASignalEndsTheProgram) {
  Tmux tmux(s.directory());
  Start(tmux);
  ASSERT_EQ(tmux.Format("#{mouse_standard_flag}#{mouse_sgr_flag}"), "11");
  ASSERT_EQ(tmux.Signal("INT"), 0);
  ASSERT_TRUE(tmux.WaitFor("EXIT=")) << tmux.Screen();
  EXPECT_EQ(tmux.Format("#{mouse_standard_flag}#{mouse_sgr_flag}"), "00");
}

// The context switches of every thread of `pid` so far, voluntary (a wait
// that blocked) and not (taken off the processor): its wake-ups.
long WakeUps(pid_t pid) {
  const std::string status = Capture("cat /proc/" + std::to_string(pid) + "/task/*/status");
  long count = 0;
  for (const char* field : {"\nvoluntary_ctxt_switches:", "\nnonvoluntary_ctxt_switches:"}) {
    for (size_t at = 0; (at = status.find(field, at)) != std::string::npos; ++at) {
      count += std::atol(status.c_str() + at + std::strlen(field));
    }
  }
  return count;
}

// "OLD" pages replaced by "NEW" ones, once written in place and once by a
// rename over the file, as schedulers write their reports.
TEST_F(TmuxTest, WatchShowsTheNewReportWhereverTheChartWas) {
  std::string old_report = ThirtyJobs(), new_report = ThirtyJobs();
  for (size_t at = 0; (at = new_report.find("JOB ", at)) != std::string::npos; at += 4)
    new_report.replace(at, 4, "NEW ");
  s.WriteFile("DEMO.PRT", old_report);
  Tmux tmux(s.directory());
  tmux.Keys("'" PLANX_BINARY " --watch DEMO; echo EXIT=$?' Enter");
  ASSERT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Screen();
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitFor("H E L P"));
  tmux.Keys("F4");
  ASSERT_TRUE(tmux.WaitFor("SCALE: 3 Days")) << tmux.Screen();
  tmux.Keys("-l -");  // each key once the one before has been drawn
  ASSERT_TRUE(tmux.WaitFor("SCALE: 4 Days")) << tmux.Screen();
  tmux.Keys("Down");
  ASSERT_TRUE(WaitForFirstSummaryRow(tmux, "JOB 02")) << tmux.Screen();
  tmux.Keys("Down");
  ASSERT_TRUE(WaitForFirstSummaryRow(tmux, "JOB 03")) << tmux.Screen();
  ASSERT_EQ(FirstSummaryRow(tmux), "JOB 03") << tmux.Screen();

  s.WriteFile("DEMO.PRT", new_report);  // in place
  EXPECT_TRUE(WaitForFirstSummaryRow(tmux, "NEW 03")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("SCALE: 4 Days"), std::string::npos) << "the scale is kept";

  s.WriteFile("NEXT.PRT", old_report);
  ASSERT_EQ(
      std::system(("mv " + s.directory() + "/NEXT.PRT " + s.directory() + "/DEMO.PRT").c_str()), 0);
  EXPECT_TRUE(WaitForFirstSummaryRow(tmux, "JOB 03")) << tmux.Screen();
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
}

TEST_F(TmuxTest, WatchingAnIdleChartWakesNoMoreThanTheClock) {
  long counts[2];
  for (int watch = 0; watch < 2; ++watch) {
    Tmux tmux(s.directory());
    tmux.Keys(std::string("'") + PLANX_BINARY + (watch ? " --watch" : "") +
              " DEMO; echo EXIT=$?' Enter");
    ASSERT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Screen();
    tmux.Keys("x F4");
    ASSERT_TRUE(tmux.WaitFor("SCALE:")) << tmux.Screen();
    const pid_t pid = tmux.ProgramPid();
    ASSERT_NE(pid, 0);
    Tmux::Sleep(300);
    const long before = WakeUps(pid);
    Tmux::Sleep(2000);
    counts[watch] = WakeUps(pid) - before;
    tmux.Keys("Escape");
    EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
  }
  EXPECT_GT(counts[0], 0) << "the clock wakes the program";
  EXPECT_LE(counts[1], counts[0] + counts[0] / 5 + 2)
      << "watched " << counts[1] << ", unwatched " << counts[0];
}

// Idle at a chart the program wakes when the clock's second changes, and
// not between: at most 1.5 wake-ups a second over all its threads.
TEST_F(TmuxTest, AnIdleChartWakesOnlyForTheClock) {
  for (const char* option : {"", " --watch"}) {
    SCOPED_TRACE(option);
    Tmux tmux(s.directory());
    tmux.Keys(std::string("'") + PLANX_BINARY + option + " DEMO; echo EXIT=$?' Enter");
    ASSERT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Screen();
    tmux.Keys("x F4");
    ASSERT_TRUE(tmux.WaitFor("SCALE:")) << tmux.Screen();
    const pid_t pid = tmux.ProgramPid();
    ASSERT_NE(pid, 0);
    Tmux::Sleep(300);
    constexpr int kSeconds = 6;
    const long before = WakeUps(pid);
    const std::string clock = tmux.Row(24);
    Tmux::Sleep(kSeconds * 1000);
    const long wake_ups = WakeUps(pid) - before;
    EXPECT_NE(tmux.Row(24), clock) << "the clock still ticks";
    EXPECT_LE(wake_ups, kSeconds * 3 / 2) << wake_ups << " wake-ups in " << kSeconds << " s";
    tmux.Keys("Escape");
    EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
  }
}

}  // namespace
}  // namespace planx
