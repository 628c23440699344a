// The real binary in batch mode: no terminal, keys from --keys, the final
// screen on standard output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "scenario.h"

namespace planx {
namespace {

using Result = CommandResult;

Result RunBinary(const std::string& directory, const std::string& arguments) {
  return RunCommand("cd '" + directory + "' && " PLANX_BINARY " " + arguments + " </dev/null");
}

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

TEST(BatchTest, PrintsTheSignOnScreenAsTwentyFiveLines) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  Result r = RunBinary(s.directory(), "--batch --clock '1987-06-15 08:00:00' DEMO");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(CountLines(r.output), 25);
  EXPECT_NE(r.output.find("Project \"DEMO    \" has been selected"), std::string::npos);
  EXPECT_NE(r.output.find(" 06/15/1987 08:00:00 "), std::string::npos);
  EXPECT_NE(r.output.find("\xE2\x96\x88"), std::string::npos);  // the picture's full blocks
}

TEST(BatchTest, KeysDriveTheFramesAndF1ShowsTheDescriptions) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  Result r = RunBinary(s.directory(), "--batch --keys 'x\\0;' DEMO");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.output.find("H E L P"), std::string::npos);
  EXPECT_NE(r.output.find("This is HELP HELP"), std::string::npos);
}

TEST(BatchTest, MissingPrintFileReturnsSixAndLeavesNoPrinterFile) {
  Scenario s;
  Result r = RunBinary(s.directory(), "--batch NOSUCH");
  EXPECT_EQ(r.code, 6);
  EXPECT_NE(r.output.find("The project print file was not found"), std::string::npos);
  EXPECT_FALSE(s.Exists("NOSUCH.GPT"));
}

TEST(BatchTest, BadOptionsTouchNoFile) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  for (const char* arguments :
       {"--bogus DEMO", "--clock now DEMO", "--keys x DEMO", "--batch --ansi --html DEMO",
        "--batch --printer 0=a.txt --printer 0=b.txt DEMO", "--batch --h DEMO",
        "--batch --mono=1 DEMO"}) {
    Result r = RunBinary(s.directory(), arguments);
    EXPECT_EQ(r.code, 2) << arguments;
    EXPECT_FALSE(s.Exists("DEMO.GPT")) << arguments;
  }
  EXPECT_EQ(RunBinary(s.directory(), "--help").code, 0);
}

TEST(BatchTest, VersionAndHelpInEveryForm) {
  Scenario s;
  for (const char* arguments : {"--version", "-V", "--vers", "--version DEMO"}) {
    Result r = RunBinary(s.directory(), arguments);
    EXPECT_EQ(r.code, 0) << arguments;
    EXPECT_EQ(r.output.substr(0, r.output.find('\n')), std::string("planx ") + PLANX_VERSION)
        << arguments;
    EXPECT_NE(r.output.find("\nCopyright (c) "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("LICENSE"), std::string::npos) << r.output;
  }
  for (const char* arguments : {"--help", "-h", "--he"}) {
    Result r = RunBinary(s.directory(), arguments);
    EXPECT_EQ(r.code, 0) << arguments;
    EXPECT_EQ(r.output.rfind("usage: planx ", 0), 0u) << arguments << ": " << r.output;
  }
}

// A value after '=', a shortened name, an option after PROJECT: the run is
// the one the long forms would make.
TEST(BatchTest, ValuesAfterAnEqualsSignAndShortenedNames) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  Result r =
      RunBinary(s.directory(), "--bat --clock='1987-06-15 08:00:00' --printer=0=out.txt DEMO --mo");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(" 06/15/1987 08:00:00 "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Project \"DEMO    \" has been selected"), std::string::npos);
}

// Of two print files that the DOS way would both call SCHEDULE, the one
// named is charted, and row 1 says which.
TEST(BatchTest, AWholeProjectNameChartsItsOwnPrintFile) {
  Scenario s;
  s.WriteFile("SCHEDULE.PRT", "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f");
  s.WriteFile("schedule_old.prt", "JOB ONE\r\n03/02/87 08:00 03/06/87 17:00  Dig\r\n\f");
  Result r = RunBinary(s.directory(), "--batch --keys 'x\\0>' SCHEDULE_OLD");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("PROJECT    : SCHEDUL~"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("03/02/87"), std::string::npos) << r.output;
  EXPECT_TRUE(s.Exists("schedule_old.gpt"));
  EXPECT_FALSE(s.Exists("SCHEDULE.GPT"));
}

TEST(BatchTest, AProjectNameThatBeginsWithADashFollowsDoubleDash) {
  Scenario s;
  s.WriteFile("-X.PRT", kReport);
  Result r = RunBinary(s.directory(), "--batch -- -X");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.output.find("Project \"-X      \" has been selected"), std::string::npos) << r.output;
  EXPECT_TRUE(s.Exists("-X.GPT"));
}

// The header line of the summary chart typed in a loop, one Z a lap, until
// column 30 shows a Z: 29 laps. A batch run replays it as a terminal does,
// and the keys of --keys come after it.
TEST(BatchTest, ReplaysALoopToItsEndAsATerminalDoes) {
  const struct {
    const char* keys;
    const char* row_2;  // the start of row 2 at the end
  } cases[] = {
      {"", "GRAPH START:"}, {"--keys '\\0D'", "  P=PLOT CHA"},  // then F10
  };
  for (const auto& c : cases) {
    Scenario s;
    s.WriteFile("DEMO.PRT", kReport);
    s.WriteFile("DEMO.GKB", "x\\0>H\\nAZ\\l0030\\uZ\\bA\r\n\\0P");
    Result r = RunBinary(s.directory(), std::string("--batch ") + c.keys + " DEMO");
    EXPECT_EQ(r.code, 0) << c.keys;
    EXPECT_EQ(r.output.substr(0, 32), " " + std::string(30, 'Z') + "T") << c.keys;  // of VELDT
    EXPECT_NE(r.output.find(std::string("\n") + c.row_2), std::string::npos) << c.keys << r.output;
  }
}

TEST(BatchTest, AReplayWithoutEndStopsTheRunWithAMessage) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  s.WriteFile("DEMO.GKB", "x\\nA\\bA");
  Result r = RunBinary(s.directory(), "--batch --keys '\\0D' DEMO 2>errors");
  EXPECT_EQ(r.code, 16);
  EXPECT_EQ(CountLines(r.output), 25);  // the screen as it stood
  EXPECT_EQ(s.ReadFile("errors"),
            "planx: the command file was stopped after 100000 laps of its loops (or 256 KiB "
            "read without a jump): nothing ends its replay in a batch run\n");
}

TEST(BatchTest, ProjectInAnotherDirectoryUsesThatDirectory) {
  Scenario s;
  std::string plans = s.MakeDirectory("plans");
  std::string report_path = plans + "/HOUSE.PRT";
  FILE* f = fopen(report_path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs(kReport, f);
  fclose(f);
  Result r = RunBinary(s.directory(), "--batch plans/house");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.output.find("Project \"HOUSE   \""), std::string::npos);
  EXPECT_TRUE(s.Exists("plans/HOUSE.GPT"));
  EXPECT_EQ(RunBinary(s.directory(), "--batch nowhere/HOUSE").code, 6);
}

// A script that stops reading before the screen is written (standard output
// a pipe without a reader): the write fails, and the run still ends with its
// own code instead of being killed by SIGPIPE.
TEST(BatchTest, OutputIntoAPipeWithoutAReaderStillEndsWithTheRunsCode) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As a shell starts it, whatever this test process has set for itself.
    signal(SIGPIPE, SIG_DFL);
    dup2(ends[1], STDOUT_FILENO);
    if (chdir(s.directory().c_str()) == 0) {
      execl(PLANX_BINARY, "planx", "--batch", "DEMO", static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Under ever smaller limits of the address space a run either works, or ends
// with 8 and the message, or cannot be loaded at all (127); it never aborts.
TEST(BatchTest, ShortMemoryEndsWithEightAndNeverAborts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs an unlimited address space";
#else
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  // One shell runs them all: a line "KB CODE" for each run, after the
  // standard error of the runs that ended with 8.
  Result r = RunCommand("cd '" + s.directory() +
                        "' && for kb in $(seq 2000 20 9000); do"
                        " (ulimit -v $kb; " PLANX_BINARY
                        " --batch DEMO"
                        " >/dev/null 2>err.txt </dev/null); code=$?;"
                        " if [ $code = 8 ]; then cat err.txt; fi; echo \"$kb $code\"; done");
  std::istringstream lines(r.output);
  std::map<int, int> codes;  // return code: how many runs
  std::string line;
  std::string note;
  while (std::getline(lines, line)) {
    if (line.rfind("planx: ", 0) == 0) {
      note = line;
      continue;
    }
    const int code = std::atoi(line.substr(line.find(' ') + 1).c_str());
    ++codes[code];
    EXPECT_TRUE(code == 0 || code == 8 || code == 127) << line;
    if (code == 8) {
      EXPECT_EQ(note, "planx: there is not enough main storage to run PLANX") << line;
    }
    note.clear();
  }
  EXPECT_GT(codes[8], 0);
  EXPECT_GT(codes[0], 0);
#endif
}

TEST(BatchTest, MonoReachesTheColouredOutputs) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  const std::string clock = "--clock '1987-06-15 08:00:00' ";
  Result ansi = RunBinary(s.directory(), "--batch --ansi " + clock + "DEMO");
  Result mono_ansi = RunBinary(s.directory(), "--batch --ansi --mono " + clock + "DEMO");
  // The picture is intense white (0Fh): white on black, or intense.
  EXPECT_NE(ansi.output.find("\x1b[0;97;40m"), std::string::npos);
  EXPECT_EQ(mono_ansi.output.find("\x1b[0;97;40m"), std::string::npos);
  EXPECT_NE(mono_ansi.output.find("\x1b[0;1m"), std::string::npos);
  // The clock is cyan (3) in colour, grey on black in mono.
  Result html = RunBinary(s.directory(), "--batch --html " + clock + "DEMO");
  Result mono_html = RunBinary(s.directory(), "--batch --html --mono " + clock + "DEMO");
  EXPECT_NE(html.output.find("color:#00AAAA"), std::string::npos);
  EXPECT_EQ(mono_html.output.find("color:#00AAAA"), std::string::npos);
  EXPECT_NE(mono_html.output.find("color:#FFFFFF;background:#000000"), std::string::npos);
}

// A critical error that no key is left to answer: the printed screen shows
// the prompt, standard error names the error and the run fails. (A read-only
// folder is no critical error: files that cannot be made are reported where
// they are needed. Read and write faults on open files are shown on the fake
// host, in the critical-error tests.)
TEST(BatchTest, UnansweredCriticalErrorFailsTheRun) {
  const std::string prompt = "\" Press R=Retry or E=End ";
  const struct {
    const char* name;
    std::string command;
    std::string row23;
    std::string error;
  } cases[] = {
      {"drive not ready", PLANX_BINARY " --batch B:DEMO",
       "Disk B: read from the directory is \"    Not Ready      " + prompt,
       "planx: Disk B: read from the directory: Not Ready (DEMO.GKB); "
       "no key was left to answer Retry or End\n"},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.WriteFile("DEMO.PRT", kReport);
    s.WriteFile("DEMO.GKB", "");
    s.WriteFile("DEMO.GPT", "");
    Result r = RunCommand("cd '" + s.directory() + "' && " + c.command + " 2>err.txt </dev/null");
    EXPECT_EQ(r.code, 5) << c.name;
    std::istringstream lines(r.output);
    std::string line;
    for (int row = 0; row <= 23; ++row) std::getline(lines, line);
    EXPECT_EQ(line, c.row23) << c.name;
    EXPECT_EQ(s.ReadFile("err.txt"), c.error) << c.name;
  }
}

}  // namespace
}  // namespace planx
