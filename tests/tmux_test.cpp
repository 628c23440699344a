// The real binary in a real terminal: tmux at 80x25, real key sequences in,
// the captured pane out. These cover what only a terminal shows: key
// decoding, glyphs, colours, resizing, and the terminal given back on exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "scenario.h"

namespace planx {
namespace {

std::string Capture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  return output;
}

class Tmux {
 public:
  explicit Tmux(const std::string& directory)
      : socket_("planx-test-" + std::to_string(getpid()) + "-" + std::to_string(counter_++)) {
    Run("new-session -d -x 80 -y 25 -s t -c '" + directory +
        "' 'env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen-256color bash --norc --noprofile'");
    Run("set-option -t t status off");
  }
  ~Tmux() { Run("kill-server"); }

  void Run(const std::string& arguments) {
    std::string command = "tmux -L " + socket_ + " " + arguments + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
  }
  void Keys(const std::string& keys) { Run("send-keys -t t " + keys); }
  // Sends `signal` to the program running in the pane's shell.
  int Signal(const std::string& signal) {
    std::string shell = Capture("tmux -L " + socket_ + " list-panes -t t -F '#{pane_pid}'");
    while (!shell.empty() && shell.back() == '\n') shell.pop_back();
    return std::system(("pkill -" + signal + " -P " + shell).c_str());
  }
  std::string Screen(bool escapes = false) {
    return Capture("tmux -L " + socket_ + " capture-pane -p " + (escapes ? "-e " : "") + "-t t");
  }
  // Waits up to five seconds for `text` to appear on the screen.
  bool WaitFor(const std::string& text, bool escapes = false) {
    for (int i = 0; i < 100; ++i) {
      if (Screen(escapes).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  static inline int counter_ = 0;
  std::string socket_;
};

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

TEST_F(TmuxTest, SmallWindowShowsANoticeUntilItGrows) {
  Tmux tmux(s.directory());
  Start(tmux);
  tmux.Run("resize-window -t t -x 60 -y 20");
  EXPECT_TRUE(tmux.WaitFor("80 x 25")) << tmux.Screen();
  tmux.Run("resize-window -t t -x 80 -y 25");
  EXPECT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Screen();
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0"));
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
    EXPECT_EQ(tmux.Screen().find("Press any key"), std::string::npos) << c.signal;
    EXPECT_TRUE(s.Exists("DEMO.GPT"));
  }
}

}  // namespace
}  // namespace planx
