#include "host/terminal_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace planx {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Runs a TerminalHost on the far side of a pseudo-terminal: the test types
// into the master and reads what the host wrote from it.
class TerminalHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process, so closing it sends the process no real SIGHUP.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // The size has to be set before Start, which measures the window.
    SetWindowSize(80, 25);
    TerminalOptions options;
    options.input_fd = slave_;
    options.output_fd = slave_;
    host_ = std::make_unique<TerminalHost>(SystemHostOptions(), options);
    ASSERT_EQ(host_->Start(), TerminalStart::kStarted);
    ReadUntil(kMouseOn);
  }

  static constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";

  void TearDown() override {
    // The host goes first: its destructor gives the terminal back through slave_, which must still
    // be open then.
    host_.reset();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  void SetWindowSize(int columns, int rows) {
    struct winsize size = {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The kernel signals a size change to the terminal's foreground process group, to which this
    // process does not belong, so the tests raise SIGWINCH themselves.
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the host wrote, up to and including `text`, or all that came within
  // `wait_ms` when it never came.
  std::string ReadUntil(const std::string& text, int wait_ms = 2000) {
    std::string got;
    // One deadline covers all the reads together, so a steady trickle of output cannot stretch the
    // wait. Tests pass "never", which the host does not write, to collect whatever comes within
    // the time or to show that nothing does.
    const auto deadline = steady_clock::now() + milliseconds(wait_ms);
    while (got.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
      if (left.count() <= 0) break;
      struct pollfd input = {master_, POLLIN, 0};
      if (poll(&input, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      const ssize_t count = read(master_, buffer, sizeof(buffer));
      if (count <= 0) break;
      got.append(buffer, static_cast<size_t>(count));
    }
    return got;
  }

  // The next `count` key bytes, waiting up to two seconds for them.
  std::vector<int> Keys(size_t count) {
    // Stops as soon as count bytes are there and leaves the rest queued, which is why many tests
    // then expect -1 from ReadKeyByte. When the time runs out the short list makes the comparison
    // fail instead of hanging the test.
    std::vector<int> keys;
    const auto deadline = steady_clock::now() + milliseconds(2000);
    while (keys.size() < count && steady_clock::now() < deadline) {
      const int key = host_->ReadKeyByte();
      if (key >= 0) {
        keys.push_back(key);
      } else {
        host_->WaitForInput(100);
      }
    }
    return keys;
  }

  // Returns just after the clock's second has changed: a wait that starts
  // now meets the next change only a second later.
  void AfterATick() { host_->WaitForInput(1100); }

  // Gives the terminal back and takes it over again with `options`.
  void Restart(TerminalOptions options, SystemHostOptions system = SystemHostOptions()) {
    host_.reset();
    ReadUntil("\x1b[?1049l");
    options.input_fd = slave_;
    options.output_fd = slave_;
    host_ = std::make_unique<TerminalHost>(system, options);
    ASSERT_EQ(host_->Start(), TerminalStart::kStarted);
    ReadUntil(kMouseOn);
  }

  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<TerminalHost> host_;
};

// ESC O P is F1 (0, 0x3B), the two UTF-8 bytes of e acute become the one code page 437 byte 0x82,
// ESC [1;5D is Ctrl-Left (0, 0x73), and DEL arrives as backspace, 0x08.
TEST_F(TerminalHostTest, TypedBytesBecomePcKeys) {
  Type("\x1bOPa\xC3\xA9\x1b[1;5D\r\x7f");
  EXPECT_EQ(Keys(8), (std::vector<int>{0, 0x3B, 'a', 0x82, 0, 0x73, 0x0D, 0x08}));
  EXPECT_EQ(host_->ReadKeyByte(), -1);
}

TEST_F(TerminalHostTest, LoneEscapeArrivesAfterThePause) {
  AfterATick();
  Type("\x1b");
  const auto start = steady_clock::now();
  host_->WaitForInput(2000);
  EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
  EXPECT_EQ(host_->ReadKeyByte(), 0x1B);
  EXPECT_EQ(host_->ReadKeyByte(), -1);
}

// Over a slow link the ESC of a function key can arrive well before the rest
// of its sequence: within the escape delay it still makes the key, and only
// a longer pause makes it the Esc key.
TEST_F(TerminalHostTest, TheEscapeDelayTellsASplitKeyFromEsc) {
  const struct {
    const char* what;
    int delay_ms;  // 0: the default
    int gap_ms;    // between ESC and the rest of F1's sequence
    std::vector<int> keys;
  } kCases[] = {
      {"default, a gap of a slow link", 0, 150, {0, 0x3B}},
      {"default, a pause of the user", 0, 400, {0x1B, 'O', 'P'}},
      {"ESCDELAY 600, a long gap", 600, 450, {0, 0x3B}},
      {"ESCDELAY 20, a short gap", 20, 120, {0x1B, 'O', 'P'}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TerminalOptions options;
    if (c.delay_ms != 0) options.escape_delay_ms = c.delay_ms;
    Restart(options);
    Type("\x1b");
    const auto gap_end = steady_clock::now() + milliseconds(c.gap_ms);
    while (steady_clock::now() < gap_end) {
      const auto left = std::chrono::ceil<milliseconds>(gap_end - steady_clock::now());
      host_->WaitForInput(static_cast<int>(left.count()));
    }
    Type("OP");
    EXPECT_EQ(Keys(c.keys.size()), c.keys);
    host_->WaitForInput(50);
    EXPECT_EQ(host_->ReadKeyByte(), -1);
  }
}

TEST(EscapeDelayTest, TheTextOfEscDelayIsMillisecondsOrTheDefault) {
  const struct {
    const char* text;
    int ms;
  } kCases[] = {
      {nullptr, kDefaultEscapeDelayMs},
      {"", kDefaultEscapeDelayMs},
      {"25", 25},
      {"0", 0},
      {"1000", 1000},
      {"10000", kMaxEscapeDelayMs},
      {"10001", kDefaultEscapeDelayMs},
      {"99999999999", kDefaultEscapeDelayMs},
      {"-5", kDefaultEscapeDelayMs},
      {"100ms", kDefaultEscapeDelayMs},
      {" 100", kDefaultEscapeDelayMs},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EscapeDelayMs(c.text), c.ms) << (c.text ? c.text : "(unset)");
  }
}

TEST(CanPlaceCursorTest, TerminalsWithoutCursorAddressingAreKnownByTerm) {
  const struct {
    const char* term;
    bool can;
  } kCases[] = {
      {nullptr, false}, {"", false},
      {"dumb", false},  {"unknown", false},
      {"xterm", true},  {"xterm-256color", true},
      {"screen", true}, {"tmux-256color", true},
      {"linux", true},  {"vt100", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CanPlaceCursor(c.term), c.can) << (c.term ? c.term : "(unset)");
  }
}

// A wait with nothing to read ends when the second of the clock changes
// (for the clock of the screen), and not before.
TEST_F(TerminalHostTest, AnIdleWaitEndsWhenTheClockSecondChanges) {
  SystemHostOptions started;
  started.clock_start = HostTime{1987, 3, 15, 9, 30, 0};
  const struct {
    const char* what;
    SystemHostOptions system;
  } kCases[] = {{"the system clock", SystemHostOptions()}, {"a clock started by --clock", started}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Restart(TerminalOptions(), c.system);
    for (int wait = 0; wait < 3; ++wait) {
      const int second = host_->Now().second;
      const auto start = steady_clock::now();
      host_->WaitForInput(5000);
      const auto waited = steady_clock::now() - start;
      EXPECT_NE(host_->Now().second, second) << "wait " << wait;
      EXPECT_LT(waited, milliseconds(1100)) << "wait " << wait;
    }
  }
}

TEST_F(TerminalHostTest, WaitingUsesNoProcessorTime) {
  AfterATick();
  const auto start = steady_clock::now();
  const std::clock_t processor_start = std::clock();
  host_->WaitForInput(300);
  const double processor_seconds =
      static_cast<double>(std::clock() - processor_start) / CLOCKS_PER_SEC;
  EXPECT_GE(steady_clock::now() - start, milliseconds(290));
  EXPECT_LT(processor_seconds, 0.05);
  EXPECT_EQ(host_->ReadKeyByte(), -1);
}

TEST_F(TerminalHostTest, DiscardTypeAheadDropsWhatWasTyped) {
  // The flush drops abc but leaves ESC [1 half read in the decoder. The 5~ typed next completes it
  // to ESC [15~, which is F5 (0, 0x3F), and d follows as an ordinary key.
  Type("abc\x1b[1");
  usleep(20000);  // let the bytes reach the host's side
  host_->DiscardTypeAhead();
  EXPECT_EQ(host_->ReadKeyByte(), -1);
  // The rest of the cut sequence is not taken for keys.
  Type("5~d");
  EXPECT_EQ(Keys(3), (std::vector<int>{0, 0x3F, 'd'}));
}

// A flush says whether an Esc went with the keys, so that a replay loop can
// still be ended by it.
TEST_F(TerminalHostTest, DiscardTypeAheadTellsWhetherAnEscWasAmongTheKeys) {
  const struct {
    const char* name;
    std::string typed;
    bool esc;
    // clang-format off
  } cases[] = {
      {"plain keys", "abc", false},
      {"an Esc between keys", "a\x1b\x1b" "b", true},
      {"a lone Esc, once its pause has passed", "a\x1b", true},
      {"an extended key", "\x1b[A\x1bOP", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    Type(c.typed);
    usleep(20000);  // let the bytes reach the host's side
    // A lone Esc is still pending at the first flush; it is not lost but
    // reported by the first flush after its pause.
    bool esc = host_->DiscardTypeAhead();
    usleep((kDefaultEscapeDelayMs + 50) * 1000);
    esc = host_->DiscardTypeAhead() || esc;
    EXPECT_EQ(esc, c.esc) << c.name;
    EXPECT_EQ(host_->ReadKeyByte(), -1) << c.name;
  }
}

// A 0 announces a scan code, so the byte after it is skipped: {0, 0x1B} holds no Esc, while in {0,
// 0x48, 0x1B} the pair is passed over and the 0x1B counts. A 0 at the very end has no partner, and
// the search must stop there.
TEST(HoldsEscTest, AnEscScanCodeIsNoEsc) {
  const struct {
    std::vector<uint8_t> keys;
    bool esc;
  } cases[] = {
      {{}, false}, {{'a', 0x1B}, true}, {{0, 0x1B}, false}, {{0, 0x48, 0x1B}, true}, {{0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(HoldsEsc(c.keys.begin(), c.keys.end()), c.esc);
}

TEST_F(TerminalHostTest, ShowWritesTheScreenAndThenOnlyChanges) {
  std::vector<Cell> cells(kVisibleCells);
  const std::string hello = "HELLO WORLD";
  for (size_t i = 0; i < hello.size(); ++i)
    cells[2 * 80 + 5 + i].ch = static_cast<uint8_t>(hello[i]);
  host_->Show(cells.data(), CursorState{2, 5, false});
  std::string out = ReadUntil("\x1b[?25h");
  EXPECT_NE(out.find(hello), std::string::npos);
  EXPECT_NE(out.find("\x1b[3;6H"), std::string::npos) << "cursor placed at row 2, column 5";

  host_->Show(cells.data(), CursorState{2, 5, false});
  EXPECT_EQ(ReadUntil("never", 100), "");

  cells[0].ch = 'Z';
  host_->Show(cells.data(), CursorState{2, 5, false});
  out = ReadUntil("\x1b[3;6H");
  EXPECT_NE(out.find('Z'), std::string::npos);
  EXPECT_EQ(out.find(hello), std::string::npos);
}

TEST_F(TerminalHostTest, SmallWindowAsksForALargerOne) {
  const struct {
    int columns, rows;
    std::vector<std::string> lines;  // of the notice, each placed on its own
  } kCases[] = {
      {79, 25, {"PLANX needs at least 80 x 25 (now 79 x 25): keys are ignored; Esc quits"}},
      {60, 20, {"PLANX needs at least 80 x 25 (now 60 x 20):", "keys are ignored; Esc quits"}},
  };
  std::vector<Cell> cells(kVisibleCells);
  cells[0].ch = 'Q';
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.columns);
    SetWindowSize(c.columns, c.rows);
    raise(SIGWINCH);
    host_->Show(cells.data(), CursorState{0, 0, false});
    std::string out = ReadUntil("Esc quits");
    for (const std::string& line : c.lines) {
      EXPECT_NE(out.find("H" + line), std::string::npos) << out;
    }
    EXPECT_EQ(out.find('Q'), std::string::npos);
  }

  SetWindowSize(100, 30);
  raise(SIGWINCH);
  host_->WaitForInput(10);
  std::string out = ReadUntil("\x1b[?25h");
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "redrawn whole";
  EXPECT_NE(out.find('Q'), std::string::npos);
  EXPECT_FALSE(host_->EndAsked());
}

// In a window too small for the screen the keys are dropped unread, but Esc
// and Ctrl-C ask for the end: the only way out that needs no other shell.
TEST_F(TerminalHostTest, KeysTypedInASmallWindowAreDroppedButEscAndCtrlCAskTheEnd) {
  const struct {
    const char* what;
    std::string typed;
    bool end;
  } kCases[] = {
      {"an F-key and a letter", "\x1b[15~q", false},
      {"F1, whose sequence starts with ESC", "\x1bOP", false},
      {"Ctrl-Left, whose sequence holds no ESC key", "\x1b[1;5D", false},
      {"Esc alone, resolved by the pause", "\x1b", true},
      {"Ctrl-C", "\x03", true},
      {"Esc after a letter", "a\x1b", true},
  };
  std::vector<Cell> cells(kVisibleCells);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Restart(TerminalOptions());
    SetWindowSize(80, 24);
    raise(SIGWINCH);
    host_->Show(cells.data(), CursorState{0, 0, false});
    ReadUntil("Esc quits");
    AfterATick();
    Type(c.typed);
    const auto start = steady_clock::now();
    host_->WaitForInput(kDefaultEscapeDelayMs + 300);
    EXPECT_EQ(host_->ReadKeyByte(), -1);
    EXPECT_EQ(host_->EndAsked(), c.end);
    // Asked, the wait ends as soon as the key is read.
    if (c.end) {
      EXPECT_LT(steady_clock::now() - start, milliseconds(kDefaultEscapeDelayMs + 250));
    }
    SetWindowSize(80, 25);
    raise(SIGWINCH);
    host_->WaitForInput(10);
    EXPECT_EQ(host_->ReadKeyByte(), -1) << "nothing typed while small comes later";
    Type("\x1bOPb");
    EXPECT_EQ(Keys(3), (std::vector<int>{0, 0x3B, 'b'}));
    EXPECT_EQ(host_->ReadKeyByte(), -1);
  }
}

TEST_F(TerminalHostTest, BellRings) {
  host_->Bell();
  EXPECT_EQ(ReadUntil("\a"), "\a");
}

TEST_F(TerminalHostTest, ClosedTerminalCountsAsHangup) {
  EXPECT_EQ(host_->TerminationSignal(), 0);
  close(master_);
  // Keeps TearDown from closing the descriptor a second time.
  master_ = -1;
  const auto start = steady_clock::now();
  host_->WaitForInput(2000);
  EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
  // The process gets no signal here; the host reports the hangup it met when reading the slave,
  // and that also ends the wait early.
  EXPECT_EQ(host_->TerminationSignal(), SIGHUP);
  EXPECT_EQ(host_->ReadKeyByte(), -1);
}

TEST_F(TerminalHostTest, TerminationSignalIsReported) {
  // By default SIGTERM would end the test process, so reaching the next line already shows that
  // the host catches it.
  raise(SIGTERM);
  host_->WaitForInput(2000);
  EXPECT_EQ(host_->TerminationSignal(), SIGTERM);
}

TEST_F(TerminalHostTest, ShutdownGivesTheTerminalBack) {
  struct termios modes;
  ASSERT_EQ(tcgetattr(slave_, &modes), 0);
  // Start has turned off echo, line editing and signal keys. Terminal modes belong to the device,
  // so they can be read through the test's own descriptor.
  EXPECT_EQ(modes.c_lflag & (ECHO | ICANON | ISIG), 0u);
  host_->Shutdown();
  const std::string out = ReadUntil("\x1b[?1049l");
  // Before leaving the alternate screen the host resets the attributes, shows the cursor and sets
  // its shape back to the default.
  EXPECT_NE(out.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(out.find("\x1b[0 q"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?1006l\x1b[?1000l"), std::string::npos) << "mouse reports off";
  ASSERT_EQ(tcgetattr(slave_, &modes), 0);
  EXPECT_EQ(modes.c_lflag & (ECHO | ICANON | ISIG), tcflag_t{ECHO | ICANON | ISIG});
  host_->Shutdown();
  EXPECT_EQ(ReadUntil("never", 100), "") << "a second Shutdown writes nothing";
}

// The click map of the test: F4 for the cell at row 4, column 9.
int F4AtRow4Column9(int row, int column) { return row == 4 && column == 9 ? 0x3E : 0; }

TEST_F(TerminalHostTest, WheelIsUpAndDownAndClicksAreWhatTheMapSays) {
  // Mouse reports give button, column and row, counted from 1: 64 is the wheel up, 65 the wheel
  // down, 0 the left button and 2 the right. M marks a press and m a release. The letter closing
  // each batch is a marker: a key wrongly made from a report would come before it.
  Type("\x1b[<64;10;5M\x1b[<65;1;1Ma");
  EXPECT_EQ(Keys(5), (std::vector<int>{0, 0x48, 0, 0x50, 'a'}));
  // Without a click map a click is nothing, and never a key or Esc.
  Type("\x1b[<0;10;5M\x1b[<0;10;5mb");
  EXPECT_EQ(Keys(1), (std::vector<int>{'b'}));
  host_->SetClickMap(F4AtRow4Column9);
  // The click in column 11 misses the mapped cell, the one at 10;5 is row 4, column 9 and gives
  // F4, and the release and the right button give nothing.
  Type("\x1b[<0;11;5M\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;10;5Mc");
  EXPECT_EQ(Keys(3), (std::vector<int>{0, 0x3E, 'c'}));
  host_->SetClickMap(nullptr);
  Type("\x1b[<0;10;5Md");
  EXPECT_EQ(Keys(1), (std::vector<int>{'d'}));
  EXPECT_EQ(host_->ReadKeyByte(), -1);
}

TEST_F(TerminalHostTest, NoMouseLeavesTheMouseToTheTerminal) {
  host_.reset();
  ReadUntil("\x1b[?1049l");
  TerminalOptions options;
  options.input_fd = slave_;
  options.output_fd = slave_;
  options.mouse = false;
  host_ = std::make_unique<TerminalHost>(SystemHostOptions(), options);
  ASSERT_EQ(host_->Start(), TerminalStart::kStarted);
  // The second read gathers what follows the switch to the alternate screen, so a mouse sequence
  // sent after it would be caught too.
  const std::string out = ReadUntil("\x1b[?1049h", 300) + ReadUntil("never", 100);
  EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?1000h"), std::string::npos) << out;
}

// A host with --watch (or without) over a folder of its own, with the file
// WATCHED.PRT open in it.
class WatchingHostTest : public TerminalHostTest {
 protected:
  void StartWatching(bool watch) {
    char pattern[] = "/tmp/planx-watch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    Write("WATCHED.PRT", "first");
    host_.reset();
    ReadUntil("\x1b[?1049l");
    SystemHostOptions system;
    system.default_directory = directory_;
    TerminalOptions options;
    options.input_fd = slave_;
    options.output_fd = slave_;
    options.watch = watch;
    host_ = std::make_unique<TerminalHost>(system, options);
    ASSERT_EQ(host_->Start(), TerminalStart::kStarted);
    ASSERT_EQ(host_->OpenFile(0, "WATCHED.PRT", OpenMode::kReadRegular, &file_), HostStatus::kOk);
    host_->WatchFile(file_);
  }
  void TearDown() override {
    TerminalHostTest::TearDown();
    if (!directory_.empty()) std::system(("rm -rf " + directory_).c_str());
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(directory_ + "/" + name, std::ios::binary | std::ios::trunc) << text;
  }
  std::string ReadBack() {
    char buffer[64];
    size_t got = 0;
    EXPECT_EQ(host_->ReadFile(file_, 0, buffer, sizeof buffer, &got), HostStatus::kOk);
    return std::string(buffer, got);
  }
  // How long WaitForInput(300) waited.
  milliseconds TimedWait() {
    const auto start = steady_clock::now();
    host_->WaitForInput(300);
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
  }
  // The same just after the clock's second changed, so that the next change
  // cannot end it: only the watch can.
  milliseconds TimedWaitAfterATick() {
    host_->WaitForInput(1100);
    return TimedWait();
  }
  std::string directory_;
  FileHandle file_ = 0;
};

TEST_F(WatchingHostTest, ChangesInPlaceAndByRenameEndTheWaitAndAreTakenOnce) {
  StartWatching(true);
  EXPECT_GE(TimedWaitAfterATick(), milliseconds(290)) << "nothing changed";
  EXPECT_FALSE(host_->TakeFileChange());
  Write("OTHER.TXT", "not the file");
  EXPECT_GE(TimedWaitAfterATick(), milliseconds(290)) << "another file changed";
  EXPECT_FALSE(host_->TakeFileChange());

  Write("WATCHED.PRT", "second");
  EXPECT_LT(TimedWait(), milliseconds(200)) << "written in place";
  EXPECT_TRUE(host_->TakeFileChange());
  EXPECT_FALSE(host_->TakeFileChange()) << "once";
  EXPECT_EQ(ReadBack(), "second");

  Write("NEW.TMP", "third");
  ASSERT_EQ(std::rename((directory_ + "/NEW.TMP").c_str(), (directory_ + "/WATCHED.PRT").c_str()),
            0);
  TimedWait();
  EXPECT_TRUE(host_->TakeFileChange());
  EXPECT_EQ(ReadBack(), "third") << "the handle reads the file that took the name";
  // A change noticed and not taken ends no further wait.
  Write("WATCHED.PRT", "fourth");
  TimedWait();
  EXPECT_GE(TimedWaitAfterATick(), milliseconds(290));
  EXPECT_TRUE(host_->TakeFileChange());
}

TEST_F(WatchingHostTest, WithoutTheOptionNothingIsWatched) {
  StartWatching(false);
  Write("WATCHED.PRT", "second");
  EXPECT_GE(TimedWaitAfterATick(), milliseconds(290));
  EXPECT_FALSE(host_->TakeFileChange());
}

TEST_F(TerminalHostTest, RefusesToStartWithoutATerminalOnBothSides) {
  host_.reset();  // gives the terminal back
  ReadUntil("\x1b[?1049l");
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const struct {
    const char* what;
    int input_fd, output_fd;
    TerminalStart result;
  } cases[] = {
      {"output into a pipe", slave_, pipe_fds[1], TerminalStart::kOutputNotTerminal},
      {"input from a pipe", pipe_fds[0], slave_, TerminalStart::kInputNotTerminal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalOptions options;
    options.input_fd = c.input_fd;
    options.output_fd = c.output_fd;
    TerminalHost host(SystemHostOptions(), options);
    EXPECT_EQ(host.Start(), c.result);
    // Line mode still being on shows that neither the refused Start nor the destructor of the
    // previous case's host changed the terminal.
    struct termios modes;
    ASSERT_EQ(tcgetattr(slave_, &modes), 0);
    EXPECT_EQ(modes.c_lflag & ICANON, tcflag_t{ICANON}) << "the terminal stays as it was";
  }
  EXPECT_EQ(ReadUntil("never", 100), "") << "nothing written to the terminal";
  // Checked after both hosts are gone, so output from their destructors would show up as well.
  struct pollfd written = {pipe_fds[0], POLLIN, 0};
  EXPECT_EQ(poll(&written, 1, 0), 0) << "nothing written into the pipe";
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace planx
