// The command file run with the whole program: a replay at start drives the
// frames, and a recording made with F10 K gives the same screens when it is
// replayed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/keys.h"
#include "scenario.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(PLANX_SOURCE_DIR) + "/tests/fixtures/command/" + name,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class CommandFileScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { s.WriteFile("DEMO.PRT", kReport); }
  int Replay(const std::string& file, const std::string& keys = "") {
    s.WriteFile("DEMO.GKB", file);
    s.host().Type(keys);
    return s.Run("DEMO");
  }
  Scenario s;
};

TEST_F(CommandFileScenarioTest, ReplayAnswersTheSignOnAndDrivesTheFrames) {
  EXPECT_EQ(Replay("x"), 0);
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");

  // The replay is over: the configuration frame offers the command file
  // again, and K records on at the end of the file replayed.
  Scenario after;
  after.WriteFile("DEMO.PRT", kReport);
  after.WriteFile("DEMO.GKB", "x");
  after.host().Type(Ext(key::kF10) + "K" + "z");
  after.Run("DEMO");
  EXPECT_EQ(after.ReadFile("DEMO.GKB"), "x\\;\r\nz");
}

// When the replay ends, keys that are waiting are read at once: the
// program does not wait for input before it looks at them.
TEST_F(CommandFileScenarioTest, KeysWaitingAfterTheReplayAreTakenWithoutAWait) {
  EXPECT_EQ(Replay("x", Ext(key::kF4) + Ext(key::kF5)), 0);
  EXPECT_EQ(s.Text(1, 0, 19), "RESOURCE ALLOCATION");
  EXPECT_EQ(s.host().Milliseconds(), 0u) << "the program waited for input";
}

TEST_F(CommandFileScenarioTest, DisplayedTextInTheCommandsColour) {
  Replay("x\\l0000\\dHELLO\\l1960\\dAT ROW 24");
  EXPECT_EQ(s.Text(0, 0, 5), "HELLO");
  EXPECT_EQ(s.host().Attribute(0, 0), 15);
  EXPECT_EQ(s.Text(24, 40, 9), "AT ROW 24");
}

TEST_F(CommandFileScenarioTest, SettingsReplayedFromAFixture) {
  Replay(Fixture("settings.gkb"));
  EXPECT_EQ(s.Text(3, 68, 7), "0012:30");
  EXPECT_EQ(s.host().Attribute(3, 68), 1);
  EXPECT_EQ(s.Text(10, 4, 34), "Uses the special display character");
  EXPECT_EQ(s.Text(9, 2, 11), "Selection F");
  EXPECT_EQ(s.Text(4, 62, 2), "=>");

  // The summary's time labels (48 minutes a column) start 12:30 after its
  // graph start, 01/05/87 08:00; its date and time are in DATE/TIME colour 1.
  Scenario chart;
  chart.WriteFile("DEMO.PRT", kReport);
  chart.WriteFile("DEMO.GKB", Fixture("settings.gkb"));
  chart.host().Type(Ext(key::kF4) + std::string(8, '+'));
  chart.Run("DEMO");
  EXPECT_EQ(chart.Text(2, 68, 7), "48 Mins");
  EXPECT_EQ(chart.Text(4, 30, 2) + ":" + chart.Text(5, 30, 2), "20:30");
  EXPECT_EQ(chart.host().Attribute(1, 61), 1);
}

TEST_F(CommandFileScenarioTest, ExitPartRunsWhenEscIsPressed) {
  const struct {
    const char* name;
    std::string keys;
    int row, column;
    const char* text;  // what the screen shows at the end
    bool exit_armed;
  } cases[] = {
      {"the start part only", "", 2, 2, "P=PLOT", false},
      {"Esc runs the exit part", "\x1b", 0, 0, "H E L P", true},
      {"a second Esc ends the program", "\x1b\x1b", 0, 0, "       ", true},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.WriteFile("DEMO.GKB", "\\0D\\x\\0;");
    fresh.host().Type(c.keys);
    EXPECT_EQ(fresh.Run("DEMO"), 0) << c.name;
    EXPECT_EQ(fresh.Text(c.row, c.column, std::string(c.text).size()), c.text) << c.name;
    // The start part only: the exit part is not armed, and the frame does
    // not offer the command file. (An armed exit part shows as the second
    // Esc that ends the program.)
    if (!c.exit_armed) {
      EXPECT_EQ(fresh.Text(16, 42, 23), std::string(23, ' ')) << c.name;
    }
    EXPECT_EQ(fresh.host().KeysLeft(), 0u) << c.name;
  }
}

TEST_F(CommandFileScenarioTest, SuppressedOutputLeavesTheScreenAsItWas) {
  Replay("\\{x\\0D");
  EXPECT_EQ(s.Text(19, 5, 8), "Project ");  // still the sign-on screen

  Scenario shown;
  shown.WriteFile("DEMO.PRT", kReport);
  shown.WriteFile("DEMO.GKB", "\\{x\\0D");
  shown.host().Type("F");  // the item redraws the frame with output on
  shown.Run("DEMO");
  EXPECT_EQ(shown.Text(2, 2, 6), "P=PLOT");
  EXPECT_EQ(shown.Text(4, 62, 2), "=>");  // F was an item of the configuration frame
}

TEST_F(CommandFileScenarioTest, PausesKeepTheClockRunning) {
  Replay("x\\.\\.\\0D");
  EXPECT_EQ(s.Text(2, 2, 6), "P=PLOT");
  EXPECT_EQ(s.Text(24, 59, 21), " 03/15/1987 09:30:02 ");
}

TEST_F(CommandFileScenarioTest, WaitForAKeystroke) {
  Replay("x\\w\\0D", "q");
  EXPECT_EQ(s.Text(2, 2, 6), "P=PLOT");  // q ended the wait and was dropped
  EXPECT_EQ(s.Text(22, 16, 3), "[ ]");

  Scenario waiting;
  waiting.WriteFile("DEMO.PRT", kReport);
  waiting.WriteFile("DEMO.GKB", "x\\w\\0D");
  waiting.Run("DEMO");
  EXPECT_EQ(waiting.Text(0, 0, 7), "H E L P");  // no key came
}

TEST_F(CommandFileScenarioTest, EndlessLoopsCanBeEnded) {
  const struct {
    const char* name;
    const char* file;
    std::string keys;
    int code;
  } cases[] = {
      {"no key can come: the run stops", "\\nA\\bA", "", ReturnCodeOf(ExitFlag::kEndlessReplay)},
      {"Esc ends the replay", "x\\nA\\bA", "\x1b", 0},
      {"a loop that produces keys", "x\\nAz\\bA", "\x1b", 0},
      {"a loop that pauses", "x\\nA\\.\\bA", "\x1b", 0},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.WriteFile("DEMO.GKB", c.file);
    fresh.host().Type(c.keys);
    EXPECT_EQ(fresh.Run("DEMO"), c.code) << c.name;
    EXPECT_EQ(fresh.host().KeysLeft(), 0u) << c.name;
    if (c.code != 0) {
      // A stopped run leaves the replay where it stood; the program has
      // ended, so this shows nowhere but in its state.
      EXPECT_TRUE(fresh.program().command.replay_active) << c.name;
      continue;
    }
    // Esc ended the replay: the configuration frame offers the command file.
    Scenario after;
    after.WriteFile("DEMO.PRT", kReport);
    after.WriteFile("DEMO.GKB", c.file);
    after.host().Type(c.keys + Ext(key::kF10));
    after.Run("DEMO");
    EXPECT_EQ(after.Text(16, 42, 23), "COMMAND FILE GENERATION") << c.name;
  }
}

// At a terminal an Esc typed while a replay loops goes with the keys that a
// flush discards: the chart's before each command key, a beep's, "\," and
// the wait of "\w". It must end the loop all the same, at its next lap.
TEST_F(CommandFileScenarioTest, EscTypedDuringAReplayEndsItsLoop) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"a loop of chart keys", "x\\0>\\nA\t\t\\bA"},
      {"a loop of refused keys", "x\\0D\\nA\\0<\\bA"},  // F2 beeps in the configuration
      {"a loop that flushes the keyboard", "x\\nA\\,\\bA"},
      {"a loop that waits for keystrokes", "x\\nA\\w\\bA"},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.WriteFile("DEMO.GKB", c.file);
    FakeHost& host = fresh.host();
    host.flush_discards_script = true;
    host.input_endless = true;  // a terminal: keys may always come
    // At the tenth use of the keyboard the user presses Esc once; once the
    // replay is over, Esc ends the program. A run that does not notice the
    // first Esc is stopped by a signal.
    int uses = 0;
    host.before_keyboard_use = [&](int use) {
      uses = use;
      if (use == 10 || (use > 10 && !fresh.program().command.replay_active)) host.Type("\x1b");
      if (use == 20000) host.termination_signal = 15;
    };
    // A loop that went on would end with the signal, much later.
    EXPECT_EQ(fresh.Run("DEMO"), 0) << c.name;
    EXPECT_LT(uses, 20) << c.name;
  }
}

TEST_F(CommandFileScenarioTest, FullDiskWhileRecording) {
  s.host().InjectFault("DEMO.GKB", FileOperation::kWrite, HostStatus::kDiskFull, 100);
  s.host().Type("x" + Ext(key::kF10) + "K" + "AB");
  s.Run("DEMO");
  EXPECT_EQ(s.Text(24, 0, 17), "COMMAND FILE FULL");
  EXPECT_EQ(s.host().Attribute(24, 0), 15);
  EXPECT_EQ(s.Text(24, 34, 13), std::string(13, ' '));
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");

  // The recording has stopped: the frame shows no marker at K.
  Scenario after;
  after.WriteFile("DEMO.PRT", kReport);
  after.host().InjectFault("DEMO.GKB", FileOperation::kWrite, HostStatus::kDiskFull, 100);
  after.host().Type("x" + Ext(key::kF10) + "K" + "AB" + Ext(key::kF10));
  after.Run("DEMO");
  EXPECT_EQ(after.Text(18, 40, 33), "  K=KEYBOARD COPY TO COMMAND FILE");
}

// The screen and printer output of a session recorded with F10 K ... F10 K,
// and of a run that replays the recording and then opens the configuration
// frame, as the recording session showed it after its last K.
TEST_F(CommandFileScenarioTest, ARecordingReplaysToTheSameScreens) {
  const std::string f1 = Ext(key::kF1), f10 = Ext(key::kF10), down = Ext(key::kDown);
  const struct {
    const char* name;
    std::string keys;
  } cases[] = {
      {"settings", f10 + "C01\r" + "F" + "S001230" + "H" + "Hi\r\x1b" + down + "P10012\r" + "L20" +
                       "OP2" + "E"},
      {"help texts and long typing",
       f1 + f1 + f1 + std::string(150, 'w') + f10 + "L" + f1 + "00" + f1},
      {"output to a disk file", f10 + "ODC" + "E" + "N" + "H" + std::string(78, '#')},
      {"typing ahead of the frames", "abc" + f10 + "Z" + "\t" + "R" + "\r"},
  };
  for (const auto& c : cases) {
    Scenario recorded;
    recorded.WriteFile("DEMO.PRT", kReport);
    recorded.host().Type("x" + f10 + "K" + c.keys + f10 + "K");
    recorded.Run("DEMO");
    ASSERT_EQ(recorded.Text(18, 40, 2), "  ") << c.name;  // the recording has stopped
    const std::string script = recorded.ReadFile("DEMO.GKB");

    Scenario replayed;
    replayed.WriteFile("DEMO.PRT", kReport);
    replayed.WriteFile("DEMO.GKB", script);
    replayed.host().Type(f10);
    replayed.Run("DEMO");

    for (int row = 0; row < 25; ++row)
      EXPECT_EQ(replayed.Row(row), recorded.Row(row)) << c.name << " row " << row;
    EXPECT_TRUE(replayed.host().screens.back() == recorded.host().screens.back()) << c.name;
    for (int port = 0; port < 3; ++port)
      EXPECT_EQ(replayed.host().printed[port], recorded.host().printed[port]) << c.name;
    EXPECT_EQ(replayed.ReadFile("DEMO.GPT"), recorded.ReadFile("DEMO.GPT")) << c.name;
    EXPECT_EQ(replayed.ReadFile("DEMO.GKB"), script) << c.name;  // replay leaves it alone
  }
}

// The Esc that ends the program is not recorded: a recording left on at the
// end replays at the next start and leaves the program running. An Esc
// that the program goes on after (one typed into the header line) stays in
// the recording, also as the last key of a run.
TEST_F(CommandFileScenarioTest, TheEscThatEndsTheProgramIsNotRecorded) {
  const std::string f4 = Ext(key::kF4), f10 = Ext(key::kF10);
  const struct {
    const char* name;
    std::string keys;
    std::string recorded;  // the file after the run
  } cases[] = {
      {"Esc ends the program", "x" + f10 + "K" + f4 + "\x1b", "\\;\r\n\\0>"},
      {"Esc ends the program after an Enter", "x" + f10 + "K" + "Hi\r\x1b", "\\;\r\nHi\\;\r\n\r\n"},
      {"Esc typed into the header line", "x" + f10 + "K" + f10 + "H\x1b\r" + f4,
       "\\;\r\n\\0DH\x1b\\;\r\n\r\n\\0>"},
      {"the keys run out after it", "x" + f10 + "K" + f10 + "H\x1b", "\\;\r\n\\0DH\x1b"},
  };
  for (const auto& c : cases) {
    Scenario recorded;
    recorded.WriteFile("DEMO.PRT", kReport);
    recorded.host().Type(c.keys);
    recorded.Run("DEMO");
    const std::string script = recorded.ReadFile("DEMO.GKB");
    EXPECT_EQ(script, c.recorded) << c.name;
  }
}

// A recording that the Esc ended replays at the next start, and the
// program goes on with the keyboard.
TEST_F(CommandFileScenarioTest, ARecordingEndedByEscLeavesTheNextStartRunning) {
  const std::string f10 = Ext(key::kF10);
  Scenario recorded;
  recorded.WriteFile("DEMO.PRT", kReport);
  recorded.host().Type("x" + f10 + "K" + Ext(key::kF4) + "\x1b");
  recorded.Run("DEMO");

  Scenario replayed;
  replayed.WriteFile("DEMO.PRT", kReport);
  replayed.WriteFile("DEMO.GKB", recorded.ReadFile("DEMO.GKB"));
  replayed.host().Type(f10);
  replayed.Run("DEMO");
  EXPECT_EQ(replayed.Text(2, 2, 6), "P=PLOT");
}

}  // namespace
}  // namespace planx
