#include "console/command_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/keys.h"
#include "scenario.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"
#include "shell/startup.h"
#include "shell/transfers.h"

namespace planx {
namespace {

// Starts the replay of `bytes` as the command file T.GKB of `program`.
void StartReplay(Scenario& scenario, Planx& program, const std::string& bytes) {
  program.files.command.name = "T.GKB";
  scenario.WriteFile("T.GKB", bytes);
  ASSERT_EQ(program.dos.Open(&program.files.command, OpenMode::kReadWrite), DosResult::kOk);
  program.command.replay_active = true;
}

// A program on a fake host whose command file T.GKB is open at its first
// byte, as start-up leaves it.
class CommandFileTest : public ::testing::Test {
 protected:
  CommandFileTest() : planx(s.host()) {
    planx.files.command.name = "T.GKB";
    planx.files.command.record_size = 1;
  }

  void Replay(const std::string& bytes) { StartReplay(s, planx, bytes); }

  // The keys the replay delivers until it ends, stops for a key, or pauses.
  std::vector<int> Keys(int max_polls = 100000) {
    std::vector<int> keys;
    for (int i = 0; i < max_polls && planx.command.replay_active; ++i) {
      if (planx.command.wait_for_key || planx.command.timed_pause) break;
      int key = NextReplayKey(planx.command_file);
      if (key >= 0) keys.push_back(key);
    }
    return keys;
  }

  // Starts recording on an emptied T.GKB as the K item does; the start
  // tells the item to enter the help frame.
  void Record() {
    EXPECT_TRUE(StartRecording(planx.command_file, false, planx.HelpColour()));
    ASSERT_TRUE(planx.command.recording);
  }

  void RecordKeys(const std::string& keys) {
    for (char c : keys) RecordKey(planx.command_file, static_cast<uint8_t>(c));
  }

  std::string File() { return s.ReadFile("T.GKB"); }
  char At(int row, int column) {
    return static_cast<char>(ReadCell(planx.screen, CellNumber(row, column)).ch);
  }
  std::string Text(int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(At(row, column + i));
    return text;
  }

  Scenario s;
  Planx planx;
};

std::vector<int> K(const std::string& keys) {
  std::vector<int> out;
  for (char c : keys) out.push_back(static_cast<uint8_t>(c));
  return out;
}

struct ReplayCase {
  const char* name;
  std::string file;
  std::vector<int> keys;
};

// clang-format off
const ReplayCase kReplayCases[] = {
    {"keys and a line end", "AB\r\nC", K("AB\rC")},
    {"an empty file", "", {}},
    {"an extended key", "\\0;", {0, 0x3B}},
    {"Ctrl-Z wherever it stands", "\x1a" "A\x1a\x1a" "B\x1a", K("AB")},
    {"the byte after a CR is consumed whatever it is", "\rXY", K("\rY")},
    {"a lone LF is a key", "A\nB", K("A\nB")},
    {"a comment line", "\\;note \\0;\r\nA", K("A")},
    {"a comment at the end of the file", "A\\;note", K("A")},
    {"unknown escapes are ignored", "\\zA\\?B\\", K("AB")},
    {"a label is skipped", "\\nXA", K("A")},
    {"a forward jump", "\\bBA\\nBC", K("C")},
    {"a capital N marks a label", "\\bbX\\NbC", K("C")},
    {"a label byte is compared exactly", "\\bBX\\nbY\\nBZ", K("Z")},
    {"a missing label ends the replay", "\\bQA", {}},
    {"a scan code CR takes its LF", "\\0\r\nA", {0, 0x0D, 'A'}},
    {"a scan code after a Ctrl-Z", "\\0\x1a" "5", {0, '5'}},
    {"a scan code backslash starts an escape", "\\0\\c;", {0, ';'}},
    {"an escape between \\0 and its scan code", "\\0\\l0010;", {0, ';'}},
    {"\\0 at the end of the file gives scan code 0", "\\0", {0, 0}},
    {"\\0 cut short by \\x gives scan code 0", "\\0\\xA", {0, 0}},
    {"two \\0 in a row: 0 is the scan code", "\\0\\0A", {0, 0, 'A'}},
    {"a backslash at the end of the file", "A\\", K("A")},
    {"\\l cut short by the end of the file", "A\\l12", K("A")},
    {"display text ends with the escape after it", "\\dAB\\0;", {0, 0x3B}},
    {"display text runs to the end of the file", "\\dAB\r\nC", {}},
    {"capitals and brackets select escapes", "\\[A\\]\\D\\0;", {'A', 0, 0x3B}},
    {"a capital L with its position", "\\0>\\L1000\\DHELLO", {0, '>'}},
    {"a capital B jumps, a capital N marks", "\\BqA\\NqC", K("C")},
    {"capital E and U test cells as small ones", "\\C\\L0000\\E A\\U B\r\nC", K("AC")},
    {"a capital X ends the start part", "A\\XB", K("A")},
    {"a loop that the screen ends", "\\nAx\\l0000\\u*\\d*\\bA\r\nY", K("xxY")},
};
// clang-format on

TEST_F(CommandFileTest, ReplayDeliversTheKeysOfTheFile) {
  for (const ReplayCase& c : kReplayCases) {
    Scenario fresh;
    Planx program(fresh.host());
    StartReplay(fresh, program, c.file);
    std::vector<int> keys;
    for (int i = 0; i < 1000 && program.command.replay_active; ++i) {
      int key = NextReplayKey(program.command_file);
      if (key >= 0) keys.push_back(key);
    }
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_FALSE(program.command.replay_active) << c.name;
    EXPECT_TRUE(program.command.replay_finished) << c.name;
  }
}

// The keys of --keys: the command file's rules, but a CR takes only a line
// feed with it, and the escapes that act on the screen do nothing.
TEST(DecodeKeyTextTest, ReadsTheTextAsACommandFile) {
  const struct {
    const char* name;
    std::string text;
    std::vector<int> keys;
    // clang-format off
  } cases[] = {
      {"extended keys", "x\\0;\\0>", {'x', 0, 0x3B, 0, '>'}},
      {"a comment to the end of the line", "a\\;note \\0;\r\nb", K("ab")},
      {"unknown escapes and a flush", "a\\qb\\,c", K("abc")},
      {"escape arguments are not keys", "\\l0990A\\nXB\\bXC\\eXD\\uXE", K("ABCDE")},
      {"display text up to the next escape", "\\dHELLO\\0;", {0, 0x3B}},
      {"screen and replay escapes do nothing", "\\c\\w\\.\\x\\{\\}\\[\\]A", K("A")},
      {"capital escapes as small ones", "\\0>\\L1000\\DHELLO\\0;\\BX\\NY\\EZ\\UQA", {0, '>', 0, ';', 'A'}},
      {"Ctrl-Z is skipped", "A\x1a" "B", K("AB")},
      {"CR LF is one Enter", "a\r\nb", K("a\rb")},
      {"a CR keeps the key after it", "roof\r\\0<", {'r', 'o', 'o', 'f', '\r', 0, '<'}},
      {"\\0 at the end gives scan code 0", "\\0", {0, 0}},
      {"two \\0 in a row: 0 is the scan code", "\\0\\0A", {0, 0, 'A'}},
      {"a backslash at the end", "A\\", K("A")},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(K(DecodeKeyText(c.text)), c.keys) << c.name;
}

// Whether a file holds an escape that acts on the screen or on the replay
// (in either case), which the text of keys reads and ignores.
bool HasScreenEscape(const std::string& file) {
  for (size_t at = file.find('\\'); at != std::string::npos && at + 1 < file.size();
       at = file.find('\\', at + 2)) {
    if (std::string_view("cdelunbwx").find(file[at + 1] | 0x20) != std::string_view::npos)
      return true;
  }
  return false;
}

// Where a file holds only keys, its text gives the keys that its replay
// gives: the two read it with the same decoder.
TEST(DecodeKeyTextTest, GivesTheKeysOfTheReplay) {
  int compared = 0;
  for (const ReplayCase& c : kReplayCases) {
    if (c.file.find_first_of("\r") != std::string::npos) continue;  // the one difference
    if (HasScreenEscape(c.file)) continue;
    EXPECT_EQ(K(DecodeKeyText(c.file)), c.keys) << c.name;
    ++compared;
  }
  EXPECT_GE(compared, 8);
}

TEST_F(CommandFileTest, EndOfReplayRestoresOutputAndHidesTheCursor) {
  Replay("\\{A");
  PlaceCursor(planx.screen, 5, 5);
  EXPECT_EQ(Keys(), K("A"));
  EXPECT_FALSE(planx.command.replay_active);
  EXPECT_TRUE(planx.command.replay_finished);
  EXPECT_FALSE(planx.screen.output_suppressed);
  EXPECT_EQ(planx.screen.cursor.row, 25);
  EXPECT_TRUE(planx.command.exit_armed);
}

TEST_F(CommandFileTest, SuppressionIsSwitchedByBraces) {
  Replay("\\{A\\}B");
  EXPECT_EQ(NextReplayKey(planx.command_file), -1);
  EXPECT_TRUE(planx.screen.output_suppressed);
  EXPECT_EQ(NextReplayKey(planx.command_file), 'A');
  EXPECT_EQ(NextReplayKey(planx.command_file), -1);
  EXPECT_FALSE(planx.screen.output_suppressed);
  EXPECT_EQ(NextReplayKey(planx.command_file), 'B');
}

TEST_F(CommandFileTest, EndOfStartPartDisarmsEscAndTheReplayResumesAfterIt) {
  Replay("AB\\xCD");
  EXPECT_EQ(Keys(), K("AB"));
  EXPECT_FALSE(planx.command.exit_armed);
  EXPECT_TRUE(planx.command.replay_finished);
  // What the dispatcher does with Esc while the exit is not armed.
  planx.command.exit_armed = true;
  planx.command.replay_active = true;
  EXPECT_EQ(Keys(), K("CD"));
}

TEST_F(CommandFileTest, WaitForKeyHidesTheCursorAndStopsTheReplay) {
  Replay("\\wA");
  PlaceCursor(planx.screen, 5, 5);
  s.host().flush_discards_script = true;
  s.host().Type("typed ahead");
  EXPECT_EQ(NextReplayKey(planx.command_file), -1);
  EXPECT_TRUE(planx.command.wait_for_key);
  EXPECT_EQ(planx.screen.cursor.row, 25);
  EXPECT_EQ(s.host().KeysLeft(), 0u);
  planx.command.wait_for_key = false;  // a key has ended the wait
  EXPECT_EQ(Keys(), K("A"));
}

TEST_F(CommandFileTest, FlushEscapeDiscardsTypeAhead) {
  Replay("\\,A");
  s.host().flush_discards_script = true;
  s.host().Type("zz");
  EXPECT_EQ(Keys(), K("A"));
  EXPECT_EQ(s.host().KeysLeft(), 0u);
}

TEST_F(CommandFileTest, TimedPauseWaitsForTheNextSecond) {
  Replay("\\.A");
  EXPECT_EQ(NextReplayKey(planx.command_file), -1);
  EXPECT_TRUE(planx.command.timed_pause);
  EXPECT_EQ(NextReplayKey(planx.command_file), -1);  // the same second
  s.host().AdvanceSeconds(1);
  EXPECT_EQ(NextReplayKey(planx.command_file), 'A');
  EXPECT_FALSE(planx.command.timed_pause);
}

TEST_F(CommandFileTest, TwoPausesLastTwoSecondChanges) {
  Replay("\\.\\.A");
  int seconds = 0;
  int key = -1;
  for (int i = 0; i < 100 && key < 0; ++i) {
    key = NextReplayKey(planx.command_file);
    if (key < 0 && planx.command.timed_pause) {
      s.host().AdvanceSeconds(1);
      ++seconds;
    }
  }
  EXPECT_EQ(key, 'A');
  EXPECT_EQ(seconds, 2);
}

TEST_F(CommandFileTest, ClearEscapeBlanksTheWholeScreenWithAttributeZero) {
  for (int row = 0; row < 25; ++row) WriteText(planx.screen, 0x1E, "QQQQ", row, 76);
  Replay("\\l0500\\c\\dX");
  Keys();
  EXPECT_EQ(At(0, 0), 'X');  // the display position went back to 0
  Cell cell = ReadCell(planx.screen, CellNumber(24, 79));
  EXPECT_EQ(cell.ch, ' ');
  EXPECT_EQ(cell.attr, 0);
  EXPECT_EQ(ReadCell(planx.screen, CellNumber(12, 77)).attr, 0);
}

TEST_F(CommandFileTest, DisplayTextInTheCommandsColour) {
  planx.status.CommandsColour() = 0x0B;
  Replay("\\dHI\rTHERE\\l0070\\dAB\rC\\l0990\\dX\nY\x1aZ");
  Keys();
  EXPECT_EQ(Text(0, 0, 2), "HI");
  EXPECT_EQ(Text(0, 40, 5), "THERE");  // CR from column 2 goes to column 40
  EXPECT_EQ(Text(0, 70, 2), "AB");
  EXPECT_EQ(At(1, 0), 'C');           // CR from column 72 goes to the next row
  EXPECT_EQ(Text(12, 30, 3), "XYZ");  // LF and Ctrl-Z are not shown
  EXPECT_EQ(ReadCell(planx.screen, CellNumber(0, 41)).attr, 0x0B);
  EXPECT_EQ(planx.command.display_position, 993);
}

TEST_F(CommandFileTest, DisplayOutsideTheScreenBufferWritesNothing) {
  const struct {
    const char* file;
    int cell;  // where the 'B' lands, or -1
  } cases[] = {
      {"\\l9999\\dAB", -1},
      {"\\l2159\\dBA", 2159},  // 'A' would be cell 2160
      {"\\l-001\\dAB", 0},     // 'A' would be cell -1
      {"\\l2140\\d\r\r\r\rAB", -1},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    Planx program(fresh.host());
    StartReplay(fresh, program, c.file);
    Screen before = program.screen;
    while (program.command.replay_active) NextReplayKey(program.command_file);
    int changed = 0;
    for (int cell = 0; cell < kBufferCells; ++cell)
      if (!(program.screen.cells[cell] == before.cells[cell])) ++changed;
    EXPECT_EQ(changed, c.cell < 0 ? 0 : 1) << c.file;
    if (c.cell >= 0) {
      EXPECT_EQ(program.screen.cells[c.cell].ch, 'B') << c.file;
    }
  }
}

TEST_F(CommandFileTest, ScreenTestsSkipTheRestOfTheLine) {
  const struct {
    const char* file;
    bool shows_x;
    std::vector<int> keys;
  } cases[] = {
      {"\\l0990\\eXAB\r\nC", true, K("AB\rC")},
      {"\\l0990\\eXAB\r\nC", false, K("C")},
      {"\\l0990\\uXAB\r\nC", true, K("C")},
      {"\\l0990\\uXAB\r\nC", false, K("AB\rC")},
      {"\\l0990\\eXAB", false, {}},
      {"\\l9999\\e AB", false, K("AB")},  // outside the buffer a cell is a blank
      {"\\l-001\\uXAB", false, K("AB")},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    Planx program(fresh.host());
    StartReplay(fresh, program, c.file);
    if (c.shows_x) WriteText(program.screen, 0x07, "X", 12, 30);
    std::vector<int> keys;
    while (program.command.replay_active) {
      int key = NextReplayKey(program.command_file);
      if (key >= 0) keys.push_back(key);
    }
    EXPECT_EQ(keys, c.keys) << c.file << " shows X: " << c.shows_x;
  }
}

// A script that loops without end where no key can end it (the keys of the
// run are used up) must not hang the program: the run stops, and its return
// code says why.
TEST_F(CommandFileTest, EndlessLoopStopsTheRunWhenNoKeyCanCome) {
  Replay("\\nA\\bA");
  int polls = 0;
  for (; polls < 2 * kLapsWithoutKeys; ++polls) {
    NextReplayKey(planx.command_file);
    if (planx.ends.pending()) break;  // this poll asks for the end
  }
  // The key wait then takes the exit path.
  try {
    LeaveIfEndRequested(planx);
    ADD_FAILURE() << "the run went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, ReturnCodeOf(ExitFlag::kEndlessReplay));
  }
  EXPECT_EQ(polls, kLapsWithoutKeys);          // the label and the first lap, then the laps
  EXPECT_FALSE(planx.files.command.IsOpen());  // through the exit path
}

// Where no key can end a loop, a loop that ends by itself runs to its end,
// however many laps it takes, as it would at a terminal where nobody types.
TEST_F(CommandFileTest, LoopsThatNoKeyCanEndRunToTheirEnd) {
  const struct {
    const char* name;
    bool keys_follow_replay;
    std::string typed;
  } cases[] = {
      {"the keys are used up", false, ""},
      {"the keys of a batch run follow the replay", true, "\x1b"},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    Planx program(fresh.host());
    fresh.host().keys_follow_replay = c.keys_follow_replay;
    fresh.host().Type(c.typed);
    // Each lap shows a "y" one cell further on and pauses (after which a
    // terminal's loop looks at the keyboard); the loop ends where the
    // screen shows "M", after 40 laps.
    WriteText(program.screen, 0x07, "M", 0, 40);
    StartReplay(fresh, program, "\\nAx\\uM\\dy\\.\\bA\r\nZ");
    std::vector<int> keys;
    for (int i = 0; i < 10000 && program.command.replay_active; ++i) {
      int key = NextReplayKey(program.command_file);
      if (key >= 0) keys.push_back(key);
      if (program.command.timed_pause) fresh.host().AdvanceSeconds(1);
    }
    EXPECT_FALSE(program.command.replay_active) << c.name;
    EXPECT_EQ(keys.size(), 42u) << c.name;  // x on every lap, then Z
    EXPECT_EQ(fresh.host().KeysLeft(), c.typed.size()) << c.name;
  }
}

TEST_F(CommandFileTest, EscEndsAnEndlessLoopAtAKeyboardPoll) {
  Replay("\\nAx\\bA");
  s.host().Type("q");                         // dropped at the poll of the first lap (a new second)
  s.host().Type(std::string(1, '\0') + "H");  // an extended key, dropped whole
  s.host().Type("\x1b");
  std::vector<int> keys = Keys(1000000);
  EXPECT_FALSE(planx.command.replay_active);
  EXPECT_EQ(keys.size(), 2u * kJumpsPerKeyboardPoll);  // the clock stands still here
  EXPECT_EQ(s.host().KeysLeft(), 0u);
}

// The byte polls of the replay: from 256 KiB read without a jump, before
// every 4096th byte.
constexpr int kBytesPerPoll = 4096;
constexpr int kEndlessBytes = 1 << 18;

// A command file that never ends: a device that reads as zero bytes, each
// of them the key 0.
class EndlessCommandFileTest : public CommandFileTest {
 protected:
  void SetUp() override {
    std::string path = s.directory() + "/T.GKB";
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    ASSERT_EQ(planx.dos.Open(&planx.files.command, OpenMode::kRead), DosResult::kOk);
    planx.command.replay_active = true;
  }
  int CountKeys() {
    int keys = 0;
    for (int i = 0; i < 2 * kEndlessBytes && planx.command.replay_active; ++i) {
      if (NextReplayKey(planx.command_file) >= 0) ++keys;
    }
    return keys;
  }
};

TEST_F(EndlessCommandFileTest, EscEndsItAtAByteKeyboardPoll) {
  s.host().Type("q");                         // dropped at the first poll
  s.host().Type(std::string(1, '\0') + "H");  // an extended key, dropped whole
  s.host().Type("\x1b");
  EXPECT_EQ(CountKeys(), kEndlessBytes + 2 * kBytesPerPoll);
  EXPECT_FALSE(planx.command.replay_active);
  EXPECT_TRUE(planx.command.replay_finished);
  EXPECT_EQ(s.host().KeysLeft(), 0u);
}

TEST_F(EndlessCommandFileTest, StopsTheRunAtTheFirstPollWhenNoKeyCanCome) {
  int keys = 0;
  for (int i = 0; i < 2 * kEndlessBytes && !planx.ends.pending(); ++i)
    if (NextReplayKey(planx.command_file) >= 0) ++keys;
  try {
    LeaveIfEndRequested(planx);
    ADD_FAILURE() << "the run went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, ReturnCodeOf(ExitFlag::kEndlessReplay));
  }
  EXPECT_EQ(keys, kEndlessBytes);
}

TEST_F(EndlessCommandFileTest, ATerminationSignalIsNoticedAtAPoll) {
  s.host().termination_signal = 15;
  CountKeys();
  EXPECT_THROW(LeaveIfEndRequested(planx), ProgramEnd);
  EXPECT_EQ(planx.ends.signal(), 15);
  EXPECT_EQ(planx.files.command.current_record, static_cast<uint32_t>(kEndlessBytes));
}

// Long stretches of a file read without a jump, inside escapes too: below
// 256 KiB no key typed ahead is read; beyond, Esc cuts them short.
TEST_F(CommandFileTest, ByteKeyboardPollsInLongStretchesOfTheFile) {
  const std::string shorter(kEndlessBytes - 10, 'c');
  const std::string longer(kEndlessBytes + kBytesPerPoll, 'c');
  const struct {
    const char* name;
    std::string file;
    std::vector<int> keys;
    size_t keys_left;  // of the Esc typed before the replay
  } cases[] = {
      {"a comment line", "\\;" + shorter + "\r\nA", K("A"), 1},
      {"a comment line past the bound", "\\;" + longer + "\r\nA", {}, 0},
      {"a search for a label past the bound", "\\bL" + longer + "\\nLA", {}, 0},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    Planx program(fresh.host());
    StartReplay(fresh, program, c.file);
    fresh.host().Type("\x1b");
    std::vector<int> keys;
    for (int i = 0; i < 2 * kEndlessBytes && program.command.replay_active; ++i) {
      int key = NextReplayKey(program.command_file);
      if (key >= 0) keys.push_back(key);
    }
    EXPECT_FALSE(program.command.replay_active) << c.name;
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_EQ(fresh.host().KeysLeft(), c.keys_left) << c.name;
  }
}

TEST_F(CommandFileTest, EscEndsAPausingLoopAfterItsFirstPause) {
  Replay("\\nA\\.\\bA");
  s.host().Type("\x1b");
  for (int i = 0; i < 50 && planx.command.replay_active; ++i) {
    NextReplayKey(planx.command_file);
    if (planx.command.timed_pause) s.host().AdvanceSeconds(1);
  }
  EXPECT_FALSE(planx.command.replay_active);
}

TEST_F(CommandFileTest, PausingLoopGoesOnWhileNoKeyIsTyped) {
  s.host().input_endless = true;  // at a terminal, where a key may come
  Replay("\\nAx\\.\\bA");
  int keys = 0;
  for (int i = 0; i < 100; ++i) {
    if (NextReplayKey(planx.command_file) >= 0) ++keys;
    if (planx.command.timed_pause) s.host().AdvanceSeconds(1);
  }
  EXPECT_TRUE(planx.command.replay_active);
  EXPECT_GT(keys, 10);
}

// Any bytes at all: the replay stays inside the screen buffer and ends.
TEST_F(CommandFileTest, ArbitraryBytesReplaySafelyAndEnd) {
  const std::string alphabet = "\\\\\\\\0wWc.,;lLnNbBeEuUdDx{}[]AZ\r\n\x1a-9 *\x10";
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int run = 0; run < 300; ++run) {
    std::string file;
    int length = 1 + static_cast<int>(next() % 120);
    for (int i = 0; i < length; ++i) {
      uint32_t r = next();
      file.push_back(r % 4 == 0 ? static_cast<char>(r >> 8) : alphabet[(r >> 8) % alphabet.size()]);
    }
    Scenario fresh;
    Planx program(fresh.host());
    StartReplay(fresh, program, file);
    int polls = 0;
    for (; polls < 2000000 && program.command.replay_active; ++polls) {
      NextReplayKey(program.command_file);
      program.command.wait_for_key = false;  // as if a key had ended the wait
      if (program.command.timed_pause) fresh.host().AdvanceSeconds(1);
    }
    EXPECT_FALSE(program.command.replay_active) << "run " << run;
    EXPECT_LE(program.command.display_position, 1 << 16) << "run " << run;  // held in bounds
  }
}

struct RecordCase {
  const char* name;
  std::string keys;
  std::string file;
};

const RecordCase kRecordCases[] = {
    {"keys, then Enter after them", "AB\r", "\\;\r\nAB\\;\r\n\r\n"},
    {"Enter at the start of a line", "\r\rA", "\\;\r\n\r\n\r\nA"},
    {"an extended key", std::string("\0;", 2), "\\;\r\n\\0;"},
    {"a backslash and a Ctrl-Z unchanged", "\\\x1a", "\\;\r\n\\\x1a"},
    {"a line of plain keys breaks after 76", std::string(77, 'a'),
     "\\;\r\n" + std::string(76, 'a') + "\\;\r\na"},
    {"an extended key stays whole on its line", std::string(75, 'a') + std::string("\0Dc", 3),
     "\\;\r\n" + std::string(75, 'a') + "\\0D\\;\r\nc"},
};

TEST_F(CommandFileTest, RecorderWritesKeysLineEndsAndEscapes) {
  for (const RecordCase& c : kRecordCases) {
    Scenario fresh;
    Planx program(fresh.host());
    program.files.command.name = "T.GKB";
    EXPECT_TRUE(StartRecording(program.command_file, false, program.HelpColour()));
    for (char k : c.keys) RecordKey(program.command_file, static_cast<uint8_t>(k));
    StopRecording(program.command_file);
    EXPECT_EQ(fresh.ReadFile("T.GKB"), c.file) << c.name;
  }
}

TEST_F(CommandFileTest, RecordedKeysReplayAsTyped) {
  std::string keys = "Hello\r" + std::string("\0;\0D", 4) + std::string(200, 'z') + "k";
  Record();
  RecordKeys(keys);
  StopRecording(planx.command_file);
  ASSERT_EQ(planx.dos.Open(&planx.files.command, OpenMode::kReadWrite), DosResult::kOk);
  planx.command.replay_active = true;
  EXPECT_EQ(Keys(), K(keys));
}

TEST_F(CommandFileTest, RecordKeyDoesNothingWhileNotRecording) {
  s.WriteFile("T.GKB", "old");
  ASSERT_EQ(planx.dos.Open(&planx.files.command, OpenMode::kReadWrite), DosResult::kOk);
  RecordKeys("new");
  ASSERT_EQ(planx.dos.Close(&planx.files.command), DosResult::kOk);
  EXPECT_EQ(File(), "old");
}

TEST_F(CommandFileTest, StartOnANewFileEmptiesItAndShowsTheNotice) {
  s.WriteFile("T.GKB", "old contents");
  ASSERT_EQ(planx.dos.Open(&planx.files.command, OpenMode::kReadWrite), DosResult::kOk);
  EXPECT_TRUE(StartRecording(planx.command_file, false, planx.HelpColour()))
      << "the help frame is not to be entered";
  EXPECT_TRUE(planx.command.recording);
  EXPECT_TRUE(planx.command.replay_finished);
  EXPECT_EQ(planx.command.record_column, 100);
  EXPECT_EQ(Text(24, 34, 13), "KEYBOARD COPY");
  EXPECT_EQ(ReadCell(planx.screen, CellNumber(24, 34)).attr, 12);
  RecordKeys("A");
  StopRecording(planx.command_file);
  EXPECT_EQ(File(), "\\;\r\nA");
}

TEST_F(CommandFileTest, ContinuingAfterAReplayOverwritesTheFinalCtrlZ) {
  const struct {
    const char* file;
    const char* after;
    // clang-format off
  } cases[] = {
      {"AB\x1a", "AB\\;\r\nx"},
      {"AB", "AB\\;\r\nx"},
      {"", "\\;\r\nx"},
      {"A\x1a" "B", "A\x1a" "B\\;\r\nx"},
  };
  // clang-format on
  for (const auto& c : cases) {
    Scenario fresh;
    Planx program(fresh.host());
    StartReplay(fresh, program, c.file);
    while (program.command.replay_active) NextReplayKey(program.command_file);
    EXPECT_TRUE(StartRecording(program.command_file, program.command.replay_finished,
                               program.HelpColour()));
    RecordKey(program.command_file, 'x');
    StopRecording(program.command_file);
    EXPECT_EQ(fresh.ReadFile("T.GKB"), c.after) << c.file;
  }
}

TEST_F(CommandFileTest, ARecordingStoppedAndStartedAgainContinuesTheFile) {
  Record();
  RecordKeys("AB");
  StopRecording(planx.command_file);
  EXPECT_FALSE(planx.files.command.IsOpen());
  EXPECT_TRUE(
      StartRecording(planx.command_file, planx.command.replay_finished, planx.HelpColour()));
  RecordKeys("C");
  StopRecording(planx.command_file);
  EXPECT_EQ(File(), "\\;\r\nAB\\;\r\nC");
}

TEST_F(CommandFileTest, StopClosesTheFileAndClearsTheNotice) {
  Record();
  planx.status.DataBaseColour() = 0x02;
  StopRecording(planx.command_file);
  EXPECT_FALSE(planx.command.recording);
  EXPECT_FALSE(planx.files.command.IsOpen());
  EXPECT_EQ(Text(24, 34, 13), std::string(13, ' '));
  EXPECT_EQ(ReadCell(planx.screen, CellNumber(24, 46)).attr, 0x02);
}

TEST_F(CommandFileTest, UnableToCreateTheFile) {
  s.host().InjectFault("T.GKB", FileOperation::kCreate, HostStatus::kDiskFull);
  EXPECT_FALSE(StartRecording(planx.command_file, false, 0x0C));  // no help frame
  EXPECT_FALSE(planx.command.recording);
  EXPECT_EQ(Text(22, 40, 29), "UNABLE TO CREATE COMMAND FILE");
  EXPECT_EQ(ReadCell(planx.screen, CellNumber(22, 40)).attr, 0x0C);
  EXPECT_EQ(Text(24, 34, 13), std::string(13, ' '));
}

// A full disk while recording: the recording stops with a message and the
// keys written before stay in the file.
TEST_F(CommandFileTest, FullDiskStopsTheRecording) {
  Record();
  RecordKeys("AB");
  s.host().InjectFault("T.GKB", FileOperation::kWrite, HostStatus::kDiskFull);
  planx.status.MessageColour() = 0x4E;
  RecordKey(planx.command_file, 0);
  EXPECT_FALSE(planx.command.recording);
  EXPECT_FALSE(planx.files.command.IsOpen());
  EXPECT_EQ(Text(24, 0, 17), "COMMAND FILE FULL");
  EXPECT_EQ(ReadCell(planx.screen, CellNumber(24, 0)).attr, 0x4E);
  EXPECT_EQ(Text(24, 34, 13), std::string(13, ' '));
  RecordKeys("C");
  EXPECT_EQ(File(), "\\;\r\nAB");
}

}  // namespace
}  // namespace planx

namespace planx {
namespace {

// A slow lap (each one redraws a chart, say) still lets Esc through within a
// second: the first lap in a new second of the clock polls the keyboard.
TEST(CommandFileLoopTest, EscIsNoticedAtTheFirstLapOfANewSecond) {
  Scenario s;
  Planx planx(s.host());
  s.host().input_endless = true;
  StartReplay(s, planx, "\\nAx\\bA");
  int keys = 0;
  for (int poll = 0; poll < 100 && planx.command.replay_active; ++poll) {
    if (NextReplayKey(planx.command_file) < 0) continue;
    if (++keys == 3) {
      s.host().Type("\x1b");
      s.host().AdvanceSeconds(1);
    }
  }
  EXPECT_FALSE(planx.command.replay_active);
  EXPECT_EQ(keys, 3);  // the jump after the third key is the first lap of a new second
}

}  // namespace
}  // namespace planx
