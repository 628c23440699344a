// Faults as a user meets them, with the real binary: a full disk under the
// printer file and under the command file, a command file that is a link
// to a device, a drive that is not there, the
// print file cut or removed under a chart, termination signals in every
// frame, a window that shrinks, and a terminal closed under the program.
// Each run must go on or end through the exit path, lose no recording and
// give the terminal back as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scenario.h"
#include "tmux_driver.h"

namespace planx {
namespace {

const char kClock[] = "--clock '1987-06-15 08:00:00'";
const char kSignOn[] = "Press any key to continue";

std::string Source(const std::string& path) {
  std::ifstream in(std::string(PLANX_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

pid_t ToPid(const std::string& text) { return static_cast<pid_t>(std::atol(text.c_str())); }

bool Link(const std::string& path, const char* target) {
  return symlink(target, path.c_str()) == 0;
}

using BatchResult = CommandResult;

// Shell commands before a run that leave no room on the disk: no regular
// file may grow, and a write finds the disk full (EFBIG).
const char kNoRoom[] = "trap '' XFSZ; ulimit -f 0; ";
// The same with the signal of the size limit at its default action, which
// ends a process that does not ignore it.
const char kSizeLimit[] = "ulimit -f 0; ";

// One batch run of the binary in `directory`, after the shell commands
// `setup`; a run that does not end within 20 seconds is killed, and the
// code is then 137.
BatchResult RunBatch(const std::string& directory, const std::string& arguments,
                     const std::string& setup = "") {
  return RunCommand("cd '" + directory + "' && " + setup +
                    "timeout -s KILL 20 " PLANX_BINARY " --batch " + arguments + " </dev/null");
}

// Line `row` (0 to 24) of a batch run's screen.
std::string BatchRow(const BatchResult& result, int row) {
  std::istringstream lines(result.output);
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  return {};
}

// Starts `planx <arguments>` in the pane's shell, in the folder of
// `project`; the pid of the program, or 0. The shell prints "EXIT=<code>"
// when the program has ended and then "TTY=RESTORED" when the terminal
// settings are those from before the start, line editing (icanon) included.
// `setup`: shell commands run first.
pid_t Launch(Scenario& project, Tmux& tmux, const std::string& arguments,
             const std::string& setup = "") {
  project.WriteFile("run.sh", setup + "S=$(stty -g); " PLANX_BINARY " " + arguments +
                                  "; echo EXIT=$?; [ \"$(stty -g)\" = \"$S\" ] && "
                                  "stty -a | grep -q ' icanon' && echo TTY=RESTORED\n");
  tmux.Keys("'. ./run.sh' Enter");
  return tmux.WaitForProgram();
}

// Sends `keys`, then waits for `text`.
bool Step(Tmux& tmux, const std::string& keys, const std::string& text) {
  tmux.Keys(keys);
  return tmux.WaitFor(text);
}

// The program has ended with `code` and the terminal is as before.
void ExpectEnded(Tmux& tmux, int code, const std::string& what = "") {
  EXPECT_TRUE(tmux.WaitFor("EXIT=" + std::to_string(code) + "\n")) << what << tmux.Screen();
  EXPECT_TRUE(tmux.WaitFor("TTY=RESTORED")) << what << tmux.Screen();
}

// A project folder with the demo print file, for planx in tmux or in batch.
class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is needed: make deps";
    s.WriteFile("DEMO.PRT", Source("examples/DEMO.PRT"));
  }

  std::string Path(const std::string& name) { return s.directory() + "/" + name; }

  // Starts on DEMO and waits for the sign-on screen.
  void Start(Tmux& tmux, const std::string& arguments = kClock, const std::string& setup = "") {
    ASSERT_NE(Launch(s, tmux, arguments + " DEMO", setup), 0) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(kSignOn)) << tmux.Screen();
  }

  Scenario s;
};

// ---- A full disk under the printer file

// The printer file on a disk unit finds no room: every print says so at
// row 24, column 0, and the program goes on.
TEST_F(FaultsTest, FullDiskUnderThePrinterFileInTheTerminal) {
  std::string a = s.MakeDirectory("a");
  for (const char* setup : {kNoRoom, kSizeLimit}) {
    SCOPED_TRACE(setup);
    Tmux tmux(s.directory());
    Start(tmux, std::string(kClock) + " --drive A=" + a, setup);
    ASSERT_TRUE(Step(tmux, "x", "H E L P"));
    ASSERT_TRUE(Step(tmux, "F10", "ENTER SELECTION"));
    ASSERT_TRUE(Step(tmux, "O", "=>O=OUTPUT UNIT"));
    ASSERT_TRUE(Step(tmux, "DA", "O=OUTPUT UNIT    =DA")) << tmux.Screen();
    ASSERT_TRUE(Step(tmux, "F4", "PROJECT    : DEMO"));
    tmux.Keys("F2");
    EXPECT_TRUE(tmux.WaitFor("\nPRINT FILE FULL ")) << tmux.Screen();
    EXPECT_EQ(tmux.Row(24).rfind("PRINT FILE FULL", 0), 0u) << tmux.Screen();
    // Entering the chart again clears row 24; the next print fails again.
    tmux.Keys("F4");
    for (int i = 0; i < 100 && tmux.Row(24).find("PRINT FILE FULL") != std::string::npos; ++i)
      Tmux::Sleep(50);
    EXPECT_EQ(tmux.Row(24).find("PRINT FILE FULL"), std::string::npos) << tmux.Screen();
    tmux.Keys("F2");
    EXPECT_TRUE(tmux.WaitFor("\nPRINT FILE FULL ")) << tmux.Screen();
    EXPECT_TRUE(Step(tmux, "F5", "RESOURCE ALLOCATION FOR PROJECT")) << tmux.Screen();
    tmux.Keys("Escape");
    ExpectEnded(tmux, 0);
  }
}

// The same in batch runs, on drive A and on the default drive (C): the
// message after a print, gone after F4 again, back after the next print.
TEST_F(FaultsTest, FullDiskUnderThePrinterFileInBatchRuns) {
  std::string a = s.MakeDirectory("a");
  std::string c = s.MakeDirectory("c");
  std::ofstream(c + "/DEMO.PRT", std::ios::binary) << Source("examples/DEMO.PRT");
  const struct {
    const char* name;
    std::string arguments;
    const char* unit;
  } units[] = {
      {"drive A", "--drive A=" + a + " DEMO", "DA"},
      {"the default drive", "c/DEMO", "DC"},
  };
  const struct {
    const char* after;  // keys after F4 and F2
    bool message;
  } prints[] = {{"", true}, {"\\0>", false}, {"\\0>\\0<", true}};
  for (const char* setup : {kNoRoom, kSizeLimit}) {
    for (const auto& unit : units) {
      for (const auto& print : prints) {
        std::string keys = std::string("x\\0DO") + unit.unit + "\\0>\\0<" + print.after;
        BatchResult r = RunBatch(s.directory(), "--keys '" + keys + "' " + unit.arguments, setup);
        std::string what = std::string(setup) + std::string(unit.name) + " " + keys;
        EXPECT_EQ(r.code, 0) << what;
        EXPECT_EQ(BatchRow(r, 24).rfind("PRINT FILE FULL", 0) == 0, print.message) << what << "\n"
                                                                                   << r.output;
        EXPECT_NE(BatchRow(r, 1).find("PROJECT    : DEMO"), std::string::npos) << what;
      }
    }
  }
}

// O on a disk unit closes the printer file before it asks; left with a
// function key, the unit still names the disk, and a print must still reach
// the file. Disabled: the file stays closed, so every later print is lost
// with "PRINT FILE FULL" on an empty disk.
TEST_F(FaultsTest, PrintAfterTheUnitFieldWasLeftWithAFunctionKey) {
  std::string a = s.MakeDirectory("a");
  BatchResult r =
      RunBatch(s.directory(), "--keys 'x\\0DODA\\0DO\\0>\\0<' --drive A=" + a + " DEMO");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(BatchRow(r, 24).find("PRINT FILE FULL"), std::string::npos) << r.output;
  std::ifstream printout(a + "/DEMO.GPT", std::ios::binary | std::ios::ate);
  EXPECT_GT(static_cast<long>(printout.tellg()), 0L) << "the chart was printed into the file";
}

// ---- Printer commands and the spooler

// A mistyped kind of target is a bad command line, not a file of that
// name; such a file is named with its folder.
TEST_F(FaultsTest, MistypedPrinterKindIsABadCommandLine) {
  for (const char* target : {"pfd:out.pdf", "lp-leter:", "Pdf-lettr:out.pdf"}) {
    BatchResult r = RunBatch(s.directory(), std::string("--printer '1=") + target +
                                                "' --keys 'x\\0>\\0<' DEMO 2>stderr.txt");
    EXPECT_EQ(r.code, 2) << target;
    const std::string said = s.ReadFile("stderr.txt");
    EXPECT_NE(said.find(target), std::string::npos) << said;
    EXPECT_NE(said.find("lp:, lp-letter:, pdf: and pdf-letter:"), std::string::npos) << said;
    EXPECT_FALSE(s.Exists(target)) << target;
  }
  BatchResult r = RunBatch(s.directory(), "--printer 0=./pfd:out --keys 'x\\0>\\0<' DEMO");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(s.ReadFile("pfd:out").find("PROJECT    : DEMO"), std::string::npos);
}

// A print command or spooler job that fails is a printer failure: row 24
// says so after F2, and what the command said on its standard error comes
// out on ours. No scheduler at the socket named by CUPS_SERVER stands for
// a machine without a working spooler.
TEST_F(FaultsTest, FailingPrintJobsInBatchRuns) {
  const struct {
    std::string printer;
    const char* message;
    const char* said;  // on standard error
  } cases[] = {
      {"|exit 3", "PRINTER JOB FAILED (EXIT 3)", ""},
      {"|cat >/dev/null; exit 1", "PRINTER JOB FAILED (EXIT 1)", ""},
      {"|cat >/dev/null; echo \"printer on fire\" >&2; exit 1", "PRINTER JOB FAILED (EXIT 1)",
       "printer on fire\n"},
      {"|echo \"no room\" >&2; exit 2", "PRINTER JOB FAILED (EXIT 2)", "no room\n"},
      {"|cat >/dev/null; kill -9 $$", "PRINTER JOB FAILED (SIGNAL 9)", ""},
      {"|cat > printout.txt", "", ""},
  };
  for (const auto& c : cases) {
    BatchResult r = RunBatch(
        s.directory(), "--printer '0=" + c.printer + "' --keys 'x\\0>\\0<' DEMO 2>stderr.txt");
    EXPECT_EQ(r.code, 0) << c.printer;
    const std::string message = c.message;
    EXPECT_EQ(BatchRow(r, 24).substr(0, 34), message + std::string(34 - message.size(), ' '))
        << c.printer << "\n"
        << r.output;
    EXPECT_NE(BatchRow(r, 1).find("PROJECT    : DEMO"), std::string::npos) << c.printer;
    EXPECT_EQ(s.ReadFile("stderr.txt"), c.said) << c.printer;
  }
  EXPECT_NE(s.ReadFile("printout.txt").find("PROJECT    : DEMO"), std::string::npos);

  if (std::system("command -v lp >/dev/null") != 0) return;
  BatchResult r =
      RunCommand("cd '" + s.directory() +
                 "' && CUPS_SERVER=/nonexistent/planx.sock timeout -s KILL 20 " PLANX_BINARY
                 " --batch --printer 0=lp:planx-test-queue "
                 "--keys 'x\\0>\\0<' DEMO 2>stderr.txt </dev/null");
  EXPECT_EQ(BatchRow(r, 24).rfind("PRINTER JOB FAILED (EXIT ", 0), 0u) << r.output;
  EXPECT_NE(s.ReadFile("stderr.txt").find("lp"), std::string::npos) << s.ReadFile("stderr.txt");
}

// A print command that never reads its input, or never ends after it, is
// a busy printer: the clock runs on while the program waits, and a signal
// ends it within a second, its command too, with the terminal given back.
TEST_F(FaultsTest, PrintCommandThatNeverReadsOrNeverEndsIsABusyPrinter) {
  const struct {
    const char* command;
    const char* signal;
    int code;
  } cases[] = {
      {"sleep 1234", "TERM", 143},
      {"cat >/dev/null; sleep 1234", "TERM", 143},
      {"sleep 1234", "HUP", 129},
      {"sleep 1234", "INT", 130},
      {"cat >/dev/null; sleep 1234", "QUIT", 131},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.command) + " SIG" + c.signal;
    Tmux tmux(s.directory());
    pid_t pid = Launch(s, tmux, std::string(kClock) + " --printer '0=|" + c.command + "' DEMO");
    ASSERT_NE(pid, 0) << what;
    ASSERT_TRUE(tmux.WaitFor(kSignOn)) << what << tmux.Screen();
    ASSERT_TRUE(Step(tmux, "x", "H E L P")) << what;
    ASSERT_TRUE(Step(tmux, "F4", "PROJECT    : DEMO")) << what;
    tmux.Keys("F2");
    Tmux::Sleep(500);
    const pid_t command = ToPid(Capture("pgrep -P " + std::to_string(pid) + " | head -1"));
    EXPECT_NE(command, 0) << what;
    const std::string clock = tmux.Row(24).substr(60);
    EXPECT_TRUE(tmux.WaitFor("\n" + std::string(60, ' ') + "06/15/1987 08:00:0")) << what;
    for (int i = 0; i < 60 && tmux.Row(24).substr(60) == clock; ++i) Tmux::Sleep(50);
    EXPECT_NE(tmux.Row(24).substr(60), clock) << what << ": the clock stands still";
    EXPECT_TRUE(ProcessAlive(pid)) << what;

    EXPECT_EQ(tmux.Signal(c.signal), 0) << what;
    const auto sent = std::chrono::steady_clock::now();
    while (ProcessAlive(pid) && std::chrono::steady_clock::now() - sent < std::chrono::seconds(5))
      Tmux::Sleep(20);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(1)) << what;
    ExpectEnded(tmux, c.code, what);
    EXPECT_FALSE(ProcessAlive(command)) << what << ": the command was left running";
    if (ProcessAlive(pid)) kill(pid, SIGKILL);
    if (ProcessAlive(command)) kill(command, SIGKILL);
  }
}

// A signal that the program does not take on purpose still gives the
// terminal back and ends the print command, then ends the program as it
// would have.
TEST_F(FaultsTest, OtherSignalsRestoreTheTerminalAndEndThePrintCommand) {
  const struct {
    const char* signal;
    int code;
  } cases[] = {{"USR1", 138}, {"ALRM", 142}, {"SEGV", 139}, {"37", 165}};  // 37: SIGRTMIN+3
  for (const auto& c : cases) {
    const std::string what = std::string("SIG") + c.signal;
    Tmux tmux(s.directory());
    pid_t pid =
        Launch(s, tmux, std::string(kClock) + " --printer '0=|sleep 1234' DEMO", "ulimit -c 0; ");
    ASSERT_NE(pid, 0) << what;
    ASSERT_TRUE(tmux.WaitFor(kSignOn)) << what << tmux.Screen();
    ASSERT_TRUE(Step(tmux, "x", "H E L P")) << what;
    ASSERT_TRUE(Step(tmux, "F4", "PROJECT    : DEMO")) << what;
    tmux.Keys("F2");
    pid_t command = 0;
    for (int i = 0; i < 100 && command == 0; ++i) {
      Tmux::Sleep(20);
      command = ToPid(Capture("pgrep -P " + std::to_string(pid) + " | head -1"));
    }
    ASSERT_NE(command, 0) << what;
    EXPECT_EQ(tmux.Signal(c.signal), 0) << what;
    ExpectEnded(tmux, c.code, what);
    EXPECT_EQ(tmux.Screen().find("PROJECT    : DEMO"), std::string::npos) << what << tmux.Screen();
    for (int i = 0; i < 50 && ProcessAlive(command); ++i) Tmux::Sleep(20);
    EXPECT_FALSE(ProcessAlive(command)) << what << ": the command was left running";
    if (ProcessAlive(command)) kill(command, SIGKILL);
  }
}

// In a batch run too a signal ends the wait for a busy printer through the
// exit path, with 128 + the signal, and ends the command as well; another
// signal that ends the run ends the command too.
TEST_F(FaultsTest, SignalEndsABatchRunWaitingForABusyPrinter) {
  for (const auto& [signal, code] :
       {std::pair{"TERM", 143},
        {"HUP", 129},
        {"INT", 130},
        {"QUIT", 131},
        // Signals that end the process as they would have, the command first.
        {"USR1", 138},
        {"ALRM", 142}}) {
    const auto start = std::chrono::steady_clock::now();
    // The command's shell: gone, or a zombie left to an init that does not
    // reap, once PLANX has ended. The run in the background gets SIGINT
    // and SIGQUIT back at their defaults, as a run in the foreground has
    // them.
    CommandResult r = RunCommand(
        "cd '" + s.directory() +
        "' && { env --default-signal=INT,QUIT " PLANX_BINARY
        " --batch --printer '0=|sleep 1235; exit 0' --keys 'x\\0>\\0<' DEMO >/dev/null 2>&1 "
        "</dev/null & p=$!; sleep 0.5; c=$(pgrep -P $p); kill -" +
        std::string(signal) +
        " $p; wait $p; echo $?; ps -o stat= -p \"$c\" | grep -q '^[^Z]' && echo LEFT; }");
    EXPECT_EQ(r.output, std::to_string(code) + "\n") << signal;
    // Half a second before the signal, the grace time of the command after
    // it, and room for a loaded machine; a command left running would take
    // twenty minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << signal;
  }
}

// A batch run's printer that takes no byte within --timeout gives
// up the print with its printer message; the run goes on, standard error
// says why, the return code has 32 in it, and the command is gone.
TEST_F(FaultsTest, BatchRunGivesUpAPrinterThatTakesNoByte) {
  const struct {
    const char* command;
    const char* timeout;
    int code;
  } cases[] = {
      // The command notes its process, so that only this run's is looked for.
      {"echo $$ >command.pid; exec sleep 1236", "1", 32},                  // never reads
      {"echo $$ >command.pid; cat >/dev/null; exec sleep 1236", "1", 32},  // never ends
      {"cat >/dev/null; sleep 1.5", "0", 0},  // waited for, however long
      {"cat >/dev/null; sleep 1.5", "3", 0},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.command) + " --timeout " + c.timeout;
    const auto start = std::chrono::steady_clock::now();
    // F4, F2, then F5: the run goes on after the print.
    BatchResult r =
        RunBatch(s.directory(), std::string("--timeout ") + c.timeout + " --printer '0=|" +
                                    c.command + "' --keys 'x\\0>\\0<\\0?' DEMO 2>stderr.txt");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.code, c.code) << what;
    EXPECT_NE(r.output.find("RESOURCE ALLOCATION FOR PROJECT"), std::string::npos) << what << "\n"
                                                                                   << r.output;
    EXPECT_LT(took, std::chrono::seconds(6)) << what;
    const std::string said = s.ReadFile("stderr.txt");
    if (c.code == 0) {
      EXPECT_EQ(said, "") << what;
      continue;
    }
    EXPECT_EQ(said, "planx: printer 0 took no byte for 1 s, so its print was aborted\n") << what;
    const pid_t command = ToPid(s.ReadFile("command.pid"));
    ASSERT_GT(command, 0) << what;
    EXPECT_NE(kill(command, 0), 0) << what << ": the command was left running";
  }
  // On the screen the print shows as failed before the next key.
  BatchResult r =
      RunBatch(s.directory(), "--timeout 1 --printer '0=|sleep 1236' --keys 'x\\0>\\0<' DEMO");
  EXPECT_EQ(r.code, 32);
  EXPECT_EQ(BatchRow(r, 24).rfind("PRINTER POWERED OFF", 0), 0u) << r.output;
  // The time-out is for batch runs, in whole seconds.
  for (const char* bad :
       {"--timeout 1", "--batch --timeout -1", "--batch --timeout 1.5", "--batch --timeout x"}) {
    CommandResult refused = RunCommand("cd '" + s.directory() + "' && " PLANX_BINARY " " + bad +
                                       " DEMO </dev/null 2>&1");
    EXPECT_EQ(refused.code, 2) << bad;
    EXPECT_NE(refused.output.find("--timeout"), std::string::npos) << refused.output;
  }
}

// What a failing print command said reaches the terminal once PLANX has
// given it back.
TEST_F(FaultsTest, FailingPrintCommandInTheTerminal) {
  Tmux tmux(s.directory());
  Start(tmux,
        std::string(kClock) + " --printer '0=|cat >/dev/null; echo printer-says-no >&2; exit 4'");
  ASSERT_TRUE(Step(tmux, "x", "H E L P"));
  ASSERT_TRUE(Step(tmux, "F4", "PROJECT    : DEMO"));
  tmux.Keys("F2");
  EXPECT_TRUE(tmux.WaitFor("\nPRINTER JOB FAILED (EXIT 4)  ")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("printer-says-no"), std::string::npos) << "not over the chart";
  tmux.Keys("Escape");
  ExpectEnded(tmux, 0);
  EXPECT_NE(tmux.Screen().find("printer-says-no\n"), std::string::npos) << tmux.Screen();
}

// ---- A full disk under the command file

// DEMO.GKB is a link to /dev/full: at start it is replayed as endless zero
// bytes until Esc ends the replay; a recording is never written through the
// link, so K says that the command file cannot be made, and the program
// goes on.
TEST_F(FaultsTest, EndlessReplayOfALinkedDeviceAndNoRecordingThroughIt) {
  ASSERT_TRUE(Link(Path("DEMO.GKB"), "/dev/full"));
  Tmux tmux(s.directory());
  pid_t pid = Launch(s, tmux, std::string(kClock) + " DEMO");
  ASSERT_NE(pid, 0);
  Tmux::Sleep(300);
  EXPECT_TRUE(ProcessAlive(pid));
  EXPECT_EQ(tmux.Screen().find(kSignOn), std::string::npos) << "the replay runs";
  ASSERT_TRUE(Step(tmux, "Escape", kSignOn)) << "Esc ends the endless replay\n" << tmux.Screen();
  ASSERT_TRUE(Step(tmux, "x", "H E L P"));
  ASSERT_TRUE(Step(tmux, "F10", "K=KEYBOARD COPY TO COMMAND FILE"));
  ASSERT_TRUE(Step(tmux, "K", "UNABLE TO CREATE COMMAND FILE")) << tmux.Screen();
  EXPECT_EQ(tmux.Row(24).find("KEYBOARD COPY"), std::string::npos) << tmux.Screen();
  EXPECT_TRUE(Step(tmux, "F4", "PROJECT    : DEMO"));
  tmux.Keys("Escape");
  ExpectEnded(tmux, 0);
}

// A recording finds no room on the disk: it stops at the first key with
// "COMMAND FILE FULL", and the program goes on; a new recording can start
// (and fail) again.
TEST_F(FaultsTest, FullDiskUnderTheCommandFile) {
  Tmux tmux(s.directory());
  Start(tmux, kClock, kNoRoom);
  ASSERT_TRUE(Step(tmux, "x", "H E L P"));
  ASSERT_TRUE(Step(tmux, "F10", "K=KEYBOARD COPY TO COMMAND FILE"));
  ASSERT_TRUE(Step(tmux, "K", "KEYBOARD COPY  "));
  tmux.Keys("a");  // the help frame ignores the key; the recorder cannot write it
  EXPECT_TRUE(tmux.WaitFor("\nCOMMAND FILE FULL ")) << tmux.Screen();
  EXPECT_EQ(tmux.Row(24).find("KEYBOARD COPY"), std::string::npos) << "the recording stopped";
  EXPECT_TRUE(Step(tmux, "F4", "PROJECT    : DEMO"));
  EXPECT_TRUE(Step(tmux, "F10", "ENTER SELECTION"));
  EXPECT_TRUE(Step(tmux, "K", "KEYBOARD COPY  ")) << tmux.Screen();
  tmux.Keys("Escape");
  ExpectEnded(tmux, 0);
  EXPECT_EQ(s.ReadFile("DEMO.GKB"), "");
}

// While the endless replay keeps the program busy it still notices a
// termination signal and a terminal that was closed.
TEST_F(FaultsTest, EndlessReplayEndsOnASignalOrAClosedTerminal) {
  ASSERT_TRUE(Link(Path("DEMO.GKB"), "/dev/full"));
  {
    Tmux tmux(s.directory());
    pid_t pid = Launch(s, tmux, std::string(kClock) + " DEMO");
    ASSERT_NE(pid, 0);
    Tmux::Sleep(300);
    EXPECT_EQ(tmux.Signal("TERM"), 0);
    ExpectEnded(tmux, 143, "SIGTERM during the replay");
    if (ProcessAlive(pid)) kill(pid, SIGKILL);
  }
  Tmux tmux(s.directory());
  pid_t pid = Launch(s, tmux, std::string(kClock) + " DEMO");
  ASSERT_NE(pid, 0);
  Tmux::Sleep(300);
  tmux.Run("kill-server");
  for (int i = 0; i < 60 && ProcessAlive(pid); ++i) Tmux::Sleep(50);
  EXPECT_FALSE(ProcessAlive(pid)) << "the replay goes on without a terminal";
  if (ProcessAlive(pid)) kill(pid, SIGKILL);
}

// A batch run has no Esc to give: the replay of a device is taken for one
// without end, and the run stops with a message and its own return code.
TEST_F(FaultsTest, BatchRunOnAnEndlessCommandFileStops) {
  for (const char* device : {"/dev/full", "/dev/zero"}) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", Source("examples/DEMO.PRT"));
    ASSERT_TRUE(Link(fresh.directory() + "/DEMO.GKB", device));
    BatchResult r = RunBatch(fresh.directory(), "DEMO 2>errors");
    EXPECT_EQ(r.code, 16) << device;
    EXPECT_NE(r.output.find(kSignOn), std::string::npos) << device << r.output;
    EXPECT_NE(fresh.ReadFile("errors").find("planx: the command file was stopped"),
              std::string::npos)
        << device;
  }
}

// ---- A drive that is not there

TEST_F(FaultsTest, UnmappedDriveAsksRetryOrEndAndEndsThroughTheExitPath) {
  const std::string message =
      "Disk B: read from the directory is \"    Not Ready      \" Press R=Retry or E=End";
  Tmux tmux(s.directory());
  pid_t pid = Launch(s, tmux, std::string(kClock) + " B:DEMO");
  ASSERT_NE(pid, 0);
  ASSERT_TRUE(tmux.WaitFor(message)) << tmux.Screen();
  EXPECT_EQ(tmux.Row(23), message);
  for (const char* key : {"R", "r", "q"}) {  // Retry fails again; q is no answer
    tmux.Keys(key);
    Tmux::Sleep(300);
    EXPECT_EQ(tmux.Row(23), message) << key;
    EXPECT_TRUE(ProcessAlive(pid)) << key;
  }
  tmux.Keys("E");
  ExpectEnded(tmux, 0);

  // No key is left to answer in a batch run: the run fails, with the prompt
  // on the printed screen.
  BatchResult r = RunBatch(s.directory(), "B:DEMO");
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(BatchRow(r, 23), message + " ");
}

// A signal while the prompt waits ends the program as End would, but the
// shell must still learn of the signal. Disabled: the handler's wait takes a
// signal for E without recording it, so the run ends with 0.
TEST_F(FaultsTest, SignalAtTheRetryPromptEndsWithTheSignalsCode) {
  Tmux tmux(s.directory());
  ASSERT_NE(Launch(s, tmux, std::string(kClock) + " B:DEMO"), 0);
  ASSERT_TRUE(tmux.WaitFor("Press R=Retry or E=End")) << tmux.Screen();
  EXPECT_EQ(tmux.Signal("TERM"), 0);
  ExpectEnded(tmux, 143);
}

// ---- The print file changed under a chart

TEST_F(FaultsTest, PrintFileCutOrRemovedWhileAChartIsShown) {
  const std::string demo = Source("examples/DEMO.PRT");
  const struct {
    const char* name;
    std::function<void(const std::string& path)> change;
  } changes[] = {
      {"truncated to 0 bytes", [](const std::string& path) { (void)truncate(path.c_str(), 0); }},
      {"cut in the middle of a line",
       [&demo](const std::string& path) { (void)truncate(path.c_str(), demo.size() / 3 + 7); }},
      {"replaced by a shorter report",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc)
             << "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";
       }},
      {"deleted", [](const std::string& path) { (void)unlink(path.c_str()); }},
  };
  auto run = [](const char* name, const std::function<void(const std::string&)>& change) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", Source("examples/DEMO.PRT"));
    Tmux tmux(fresh.directory());
    Launch(fresh, tmux, std::string(kClock) + " DEMO");
    if (!tmux.WaitFor(kSignOn)) {
      ADD_FAILURE() << name << tmux.Screen();
      return;
    }
    EXPECT_TRUE(Step(tmux, "x", "H E L P")) << name;
    EXPECT_TRUE(Step(tmux, "F4", "PROJECT    : DEMO")) << name;
    EXPECT_TRUE(Step(tmux, "PgDn", "PROJECT    : DEMO")) << name;  // a page mark past the cut
    change(fresh.directory() + "/DEMO.PRT");
    const struct {
      const char* keys;
      const char* shows;
    } steps[] = {
        {"+", "PROJECT    : DEMO"},
        {"Home", "PROJECT    : DEMO"},
        {"F5", "RESOURCE ALLOCATION FOR PROJECT"},
        {"F6", "RESOURCE LEVEL FOR PROJECT"},
        {"F7", "ENTER A NAME"},
        {"ROOF Enter", "NAME       :"},
        {"F9", "NAME       :"},
        {"F10", "ENTER SELECTION"},
    };
    for (const auto& step : steps) {
      EXPECT_TRUE(Step(tmux, step.keys, step.shows)) << name << ": " << step.keys << tmux.Screen();
    }
    tmux.Keys("Escape");
    ExpectEnded(tmux, 0, name);
  };
  std::vector<std::thread> threads;
  for (const auto& c : changes) threads.emplace_back(run, c.name, c.change);
  for (std::thread& t : threads) t.join();
}

// ---- Termination signals

struct Stage {
  const char* keys;   // tmux key names
  const char* shows;  // a text that the screen shows afterwards
};

// The keys of a recording: F4, "+", F5, after the line break that a
// recording starts with.
const char kRecorded[] = "\\;\r\n\\0>+\\0?";
const Stage kRecordingStages[] = {{"F10", "ENTER SELECTION"},
                                  {"K", "KEYBOARD COPY  "},
                                  {"F4", "PROJECT    : DEMO"},
                                  {"+", "SCALE: 2 Weeks"},
                                  {"F5", "RESOURCE ALLOCATION FOR PROJECT"}};

struct FrameCase {
  const char* name;
  std::vector<Stage> stages;  // after the sign-on key x: the help frame
  bool recording;
};

const std::vector<FrameCase>& FrameCases() {
  static const std::vector<FrameCase> cases = {
      {"help", {}, false},
      {"F4", {{"F4", "PROJECT    : DEMO"}}, false},
      {"F5", {{"F5", "RESOURCE ALLOCATION FOR PROJECT"}}, false},
      {"F6", {{"F6", "RESOURCE LEVEL FOR PROJECT"}}, false},
      {"F7 asking for a name", {{"F7", "ENTER A NAME"}, {"RO", "[RO  "}}, false},
      {"F7 charting", {{"F7", "ENTER A NAME"}, {"ROOF Enter", "NAME       : ROOFING"}}, false},
      {"F9",
       {{"F7", "ENTER A NAME"}, {"ROOF Enter", "NAME       : ROOFING"}, {"F9", "Notes:"}},
       false},
      {"F10", {{"F10", "ENTER SELECTION"}}, false},
      {"a fixup", {{"F4", "PROJECT    : DEMO"}, {"F3", "PROJECT    : DEMO"}, {"ZZ", "ZZ"}}, false},
      {"recording", {std::begin(kRecordingStages), std::end(kRecordingStages)}, true},
  };
  return cases;
}

// Starts planx on the demo in `project`, types x and the stages; false with
// a failure when a stage does not show.
bool Reach(Scenario& project, Tmux& tmux, const std::vector<Stage>& stages,
           const std::string& what) {
  project.WriteFile("DEMO.PRT", Source("examples/DEMO.PRT"));
  Launch(project, tmux, std::string(kClock) + " DEMO");
  bool reached = tmux.WaitFor(kSignOn) && Step(tmux, "x", "H E L P");
  for (const Stage& stage : stages) {
    if (!reached) break;
    reached = Step(tmux, stage.keys, stage.shows);
  }
  if (!reached) ADD_FAILURE() << what << ": frame not reached\n" << tmux.Screen();
  return reached;
}

// In every frame SIGTERM and SIGHUP take the exit path: the shell sees
// 128 + the signal, the terminal is restored, and a recording holds every
// key typed before the signal.
TEST(FaultsSignalTest, TerminationSignalsInEveryFrame) {
  ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is needed: make deps";
  const struct {
    const char* name;
    int code;
  } signals[] = {{"TERM", 143}, {"HUP", 129}};
  auto run = [](const FrameCase& frame, const char* signal, int code) {
    std::string what = std::string(frame.name) + " SIG" + signal;
    Scenario project;
    Tmux tmux(project.directory());
    if (!Reach(project, tmux, frame.stages, what)) return;
    EXPECT_EQ(tmux.Signal(signal), 0) << what;
    ExpectEnded(tmux, code, what);
    const char* shown = frame.stages.empty() ? "H E L P" : frame.stages.back().shows;
    EXPECT_EQ(tmux.Screen().find(shown), std::string::npos) << what << ": the screen was left";
    if (frame.recording) {
      EXPECT_EQ(project.ReadFile("DEMO.GKB"), kRecorded) << what;
    }
  };
  std::vector<std::thread> threads;
  for (const FrameCase& frame : FrameCases()) {
    for (const auto& signal : signals) threads.emplace_back(run, frame, signal.name, signal.code);
  }
  for (std::thread& t : threads) t.join();
}

// ---- The window

// Too small a window shows the notice; grown again it shows the chart as it
// was, every row of it.
TEST_F(FaultsTest, ResizeInAChartRedrawsItWhole) {
  Tmux tmux(s.directory());
  Start(tmux);
  ASSERT_TRUE(Step(tmux, "x", "H E L P"));
  ASSERT_TRUE(Step(tmux, "F4", "PROJECT    : DEMO"));
  Tmux::Sleep(200);
  auto chart_rows = [&tmux] {
    std::string screen = tmux.Screen();
    size_t clock_row = 0;
    for (int row = 0; row < 24 && clock_row != std::string::npos; ++row)
      clock_row = screen.find('\n', clock_row + 1);
    return screen.substr(0, clock_row);  // rows 0 to 23: all but the clock's
  };
  const std::string before = chart_rows();
  ASSERT_NE(before.find("FOUNDATIONS"), std::string::npos) << before;
  tmux.Run("resize-window -t t -x 60 -y 20");
  EXPECT_TRUE(tmux.WaitFor("80 x 25")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("FOUNDATIONS"), std::string::npos) << tmux.Screen();
  tmux.Run("resize-window -t t -x 80 -y 25");
  for (int i = 0; i < 100 && chart_rows() != before; ++i) Tmux::Sleep(50);
  EXPECT_EQ(chart_rows(), before);
  EXPECT_EQ(tmux.Screen().find("80 x 25"), std::string::npos);
  tmux.Keys("Escape");
  ExpectEnded(tmux, 0);
}

// ---- The terminal closed under the program

// The pane goes away (its session, or the whole tmux server): the program
// ends within a few seconds instead of spinning on a dead terminal, and the
// recording it was making is complete in the command file.
TEST(FaultsTerminalTest, ClosedTerminalEndsTheProgramAndKeepsTheRecording) {
  ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is needed: make deps";
  auto run = [](const char* close) {
    Scenario project;
    Tmux tmux(project.directory());
    std::vector<Stage> stages(std::begin(kRecordingStages), std::end(kRecordingStages));
    if (!Reach(project, tmux, stages, close)) return;
    pid_t pid = tmux.ProgramPid();
    EXPECT_NE(pid, 0) << close;
    tmux.Run(close);
    bool ended = false;
    for (int i = 0; i < 60 && !ended; ++i) {
      ended = !ProcessAlive(pid);
      if (!ended) Tmux::Sleep(50);
    }
    if (!ended) {
      ADD_FAILURE() << close << ": planx still runs: "
                    << Capture("ps -o pid,stat,pcpu,time,args -p " + std::to_string(pid));
      kill(pid, SIGKILL);
    }
    EXPECT_EQ(project.ReadFile("DEMO.GKB"), kRecorded) << close;
  };
  std::thread session(run, "kill-session -t t");
  std::thread server(run, "kill-server");
  session.join();
  server.join();
}

}  // namespace
}  // namespace planx
