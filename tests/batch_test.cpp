// The real binary in batch mode: no terminal, keys from --keys, the final
// screen on standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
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
  for (const char* arguments : {"--bogus DEMO", "--clock now DEMO", "--keys x DEMO"}) {
    Result r = RunBinary(s.directory(), arguments);
    EXPECT_EQ(r.code, 2) << arguments;
    EXPECT_FALSE(s.Exists("DEMO.GPT")) << arguments;
  }
  EXPECT_EQ(RunBinary(s.directory(), "--help").code, 0);
}

// The header line of the summary chart typed in a loop, one Z a lap, until
// column 30 shows a Z: 29 laps. A batch run replays it as a terminal does,
// and the keys of --keys come after it.
TEST(BatchTest, ReplaysALoopToItsEndAsATerminalDoes) {
  const struct {
    const char* keys;
    const char* row_2;  // the start of row 2 at the end
  } cases[] = {
      {"", "GRAPH START:"},
      {"--keys '\\0D'", "  P=PLOT CHA"},  // then F10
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

}  // namespace
}  // namespace planx
