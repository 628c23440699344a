// The project's files where the user may not write, where a symbolic link
// stands for one of them, and where the print file is no file to read: the
// program shows the charts it can, says where a file cannot be made, never
// writes outside the project through a link, and ends at start-up with a
// clear message when the print file cannot be used.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "host/keys.h"
#include "scenario.h"
#include "tmux_driver.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";
const char kUnableToCreatePrinterFile[] = "UNABLE TO CREATE PRINTER FILE";
const char kUnableToCreateCommandFile[] = "UNABLE TO CREATE COMMAND FILE";

std::string Demo() {
  std::ifstream in(std::string(PLANX_SOURCE_DIR) + "/examples/DEMO.PRT", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A batch run of the binary in `directory` (killed after 20 seconds: code
// 137); `as` is put before the binary (AsNobody()).
CommandResult RunBatch(const std::string& directory, const std::string& arguments,
                       const std::string& as = "") {
  return RunCommand("cd '" + directory + "' && timeout -s KILL 20 " + as +
                    PLANX_BINARY " --batch --clock '1987-06-15 08:00:00' " + arguments +
                    " </dev/null");
}

// Line `row` of a batch run's screen.
std::string BatchRow(const CommandResult& result, int row) {
  std::istringstream lines(result.output);
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  return {};
}

// ---- A project folder that the user may not write

// The demo project in a folder of root's that others may only read, and a
// folder that anyone may write for the printer output.
class ReadOnlyProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = s.MakeDirectory("project");
    output_ = s.MakeDirectory("output");
    std::ofstream(project_ + "/DEMO.PRT", std::ios::binary) << Demo();
    chmod((project_ + "/DEMO.PRT").c_str(), 0444);
    chmod(project_.c_str(), 0555);
    chmod(output_.c_str(), 0777);
    chmod(s.directory().c_str(), 0755);
  }
  void TearDown() override { chmod(project_.c_str(), 0755); }

  CommandResult Run(const std::string& keys, const std::string& options = "") {
    return RunBatch(project_, options + " --keys '" + keys + "' DEMO", AsNobody());
  }

  Scenario s;
  std::string project_, output_;
};

// Every frame can be seen, and a print goes to the printer port; nothing
// asks about a write-protected disk, and the folder stays as it was.
TEST_F(ReadOnlyProjectTest, EveryFrameAndPrintingToAPortWork) {
  const struct {
    const char* keys;
    int row;
    const char* shows;
  } cases[] = {
      {"x", 0, "H E L P"},
      {"x\\0;\\0;", 0, "H E L P"},
      {"x\\0>", 1, "PROJECT    : DEMO"},
      {"x\\0?", 1, "RESOURCE ALLOCATION FOR PROJECT: DEMO"},
      {"x\\0@", 1, "RESOURCE LEVEL FOR PROJECT: DEMO"},
      {"x\\0Aroof\r", 1, "NAME       : ROOFING"},
      {"x\\0Aroof\r\\0C", 3, "Notes:"},
      {"x\\0D", 22, "ENTER SELECTION"},
  };
  for (const auto& c : cases) {
    CommandResult r = Run(c.keys);
    EXPECT_EQ(r.code, 0) << c.keys << "\n" << r.output;
    EXPECT_NE(BatchRow(r, c.row).find(c.shows), std::string::npos) << c.keys << "\n" << r.output;
    EXPECT_EQ(r.output.find("Write Protected"), std::string::npos) << c.keys;
  }
  const std::string printout = output_ + "/port0.prn";
  CommandResult r = Run("x\\0>\\0<", "--printer 0=" + printout);
  EXPECT_EQ(r.code, 0) << r.output;
  std::ifstream printed(printout, std::ios::binary);
  std::stringstream bytes;
  bytes << printed.rdbuf();
  EXPECT_NE(bytes.str().find("PROJECT    : DEMO"), std::string::npos) << bytes.str();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project_),
                          std::filesystem::directory_iterator()),
            1);
}

// A disk unit, K and R need files that cannot be made here: each says so at
// row 22, column 40; the unit falls back to P1 and the frame goes on.
TEST_F(ReadOnlyProjectTest, FilesThatCannotBeMadeAreReportedWhereTheyAreNeeded) {
  const struct {
    const char* keys;
    const char* message;
    const char* unit;  // row 19 from column 19
  } cases[] = {
      {"x\\0DODC", kUnableToCreatePrinterFile, "[DC]"},
      {"x\\0DK", kUnableToCreateCommandFile, "=P0"},
      {"x\\0DRY", kUnableToCreateCommandFile, "=P0"},
  };
  for (const auto& c : cases) {
    CommandResult r = Run(c.keys);
    EXPECT_EQ(r.code, 0) << c.keys << "\n" << r.output;
    EXPECT_EQ(BatchRow(r, 22).substr(40, 29), c.message) << c.keys << "\n" << r.output;
    EXPECT_EQ(BatchRow(r, 19).substr(19, std::string(c.unit).size()), c.unit) << c.keys;
    EXPECT_EQ(BatchRow(r, 23).find("Disk"), std::string::npos) << c.keys << "\n" << r.output;
  }
  CommandResult r = Run("x\\0DODC\\0D");
  EXPECT_EQ(BatchRow(r, 19).substr(19, 3), "=P1") << r.output;
}

// The same faults on the fake host: the message, the beep, the unit P1, the
// field asked again, and no critical-error prompt.
TEST(ProjectFilesTest, DiskUnitOnADriveThatIsNotMapped) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  s.host().Type("x" + Ext(key::kF10) + "ODD");
  EXPECT_EQ(s.Run("DEMO"), 0);
  EXPECT_EQ(s.Text(22, 40, 29), kUnableToCreatePrinterFile);
  EXPECT_EQ(s.Text(19, 19, 4), "[DD]");
  EXPECT_EQ(s.Text(23, 0, 80), std::string(80, ' '));
  EXPECT_EQ(s.host().bells, 1);

  // Meanwhile the unit is printer port 1: F10 leaves the field, E ejects there.
  Scenario eject;
  eject.WriteFile("DEMO.PRT", kReport);
  eject.host().Type("x" + Ext(key::kF10) + "ODD" + Ext(key::kF10) + "E");
  EXPECT_EQ(eject.Run("DEMO"), 0);
  EXPECT_EQ(eject.Text(19, 20, 2), "P1");
  EXPECT_EQ(eject.host().printed[1], "\f");
}

// ---- Symbolic links in a shared project folder

// A command file of the folder chooses the disk unit C, with no key
// pressed; the printer file is a link to a file outside. The file outside
// is not emptied, and the program says that it cannot make the printer file.
TEST(ProjectFilesTest, PrinterFileThatIsALinkIsNeverEmptied) {
  Scenario s;
  const std::string outside = s.MakeDirectory("outside") + "/precious";
  std::ofstream(outside, std::ios::binary) << "precious";
  const std::string project = s.MakeDirectory("shared");
  std::ofstream(project + "/DEMO.PRT", std::ios::binary) << kReport;
  std::ofstream(project + "/DEMO.GKB", std::ios::binary) << "x\\0DODC";
  ASSERT_EQ(symlink(outside.c_str(), (project + "/demo.gpt").c_str()), 0);
  CommandResult r = RunBatch(project, "DEMO");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(BatchRow(r, 22).substr(40, 29), kUnableToCreatePrinterFile) << r.output;
  std::ifstream kept(outside, std::ios::binary);
  std::stringstream bytes;
  bytes << kept.rdbuf();
  EXPECT_EQ(bytes.str(), "precious");
}

// A command file that is a link is replayed, but K (continuing it after the
// replay) and R (emptying it) never write through the link.
TEST(ProjectFilesTest, CommandFileThatIsALinkIsReplayedButNeverWritten) {
  Scenario s;
  const std::string outside = s.MakeDirectory("outside") + "/script";
  std::ofstream(outside, std::ios::binary) << "x\\0>";
  ASSERT_EQ(symlink(outside.c_str(), (s.directory() + "/DEMO.GKB").c_str()), 0);
  s.WriteFile("DEMO.PRT", kReport);
  for (const char* keys : {"\\0DK", "\\0DRY"}) {
    CommandResult r = RunBatch(s.directory(), std::string("--keys '") + keys + "' DEMO");
    EXPECT_EQ(r.code, 0) << keys << "\n" << r.output;
    EXPECT_EQ(BatchRow(r, 22).substr(40, 29), kUnableToCreateCommandFile) << keys << r.output;
    std::ifstream kept(outside, std::ios::binary);
    std::stringstream bytes;
    bytes << kept.rdbuf();
    EXPECT_EQ(bytes.str(), "x\\0>") << keys;
  }
  // The replay itself ran: F4 came from the linked file.
  CommandResult r = RunBatch(s.directory(), "DEMO");
  EXPECT_NE(BatchRow(r, 1).find("PROJECT    : DEMO"), std::string::npos) << r.output;
}

// ---- Files that are only read

// The print file and the status file are opened for reading alone: closing
// them reports no file that was open for writing.
TEST(ProjectFilesTest, PrintAndStatusFilesAreOpenedForReadingAlone) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  s.WriteFile("DEMO.STA", std::string(121, '\0'));
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, s.directory().c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
  s.host().Type("x" + Ext(key::kF4));
  s.Run("DEMO");
  std::map<std::string, uint32_t> closes;  // file name: the kinds of close seen
  alignas(inotify_event) char buffer[8192];
  ssize_t got;
  while ((got = read(watch, buffer, sizeof buffer)) > 0) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0) closes[event->name] |= event->mask;
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  for (const char* name : {"DEMO.PRT", "DEMO.STA"}) {
    EXPECT_EQ(closes[name], static_cast<uint32_t>(IN_CLOSE_NOWRITE)) << name;
  }
  EXPECT_NE(closes["DEMO.GKB"] & IN_CLOSE_WRITE, 0u) << "the watch sees writable files too";
}

// ---- A print file that cannot be used

// Only a regular file that can be read is a print file. Anything else ends
// the start-up like a missing print file, with return code 6, and says what
// it is; no printer file is made.
TEST(ProjectFilesTest, PrintFileThatCannotBeUsedEndsTheStartUp) {
  const struct {
    const char* what;
    std::function<bool(const std::string& path)> make;
    const char* message;
  } cases[] = {
      {"a link to /dev/zero",
       [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; },
       "The project print file is not a regular file"},
      {"a pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; },
       "The project print file is not a regular file"},
      {"unreadable",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary) << kReport;
         return chmod(path.c_str(), 0600) == 0;
       },
       "The project print file cannot be read: permission denied"},
  };
  for (const auto& c : cases) {
    Scenario s;
    chmod(s.directory().c_str(), 0777);
    ASSERT_TRUE(c.make(s.directory() + "/DEMO.PRT")) << c.what;
    CommandResult r = RunBatch(s.directory(), "DEMO", AsNobody());
    EXPECT_EQ(r.code, 6) << c.what << "\n" << r.output;
    EXPECT_EQ(BatchRow(r, 20).rfind(c.message, 0), 0u) << c.what << "\n" << r.output;
    EXPECT_EQ(BatchRow(r, 21).rfind("Returning to DOS", 0), 0u) << c.what << "\n" << r.output;
    EXPECT_FALSE(s.Exists("DEMO.GPT")) << c.what;
  }
}

// In a terminal the screen is gone after the end; standard error says why,
// with the file's name.
TEST(ProjectFilesTest, TerminalRunNamesTheReasonOnStandardError) {
  ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is needed: make deps";
  Scenario s;
  chmod(s.directory().c_str(), 0777);
  ASSERT_EQ(mkfifo((s.directory() + "/PIPE.PRT").c_str(), 0644), 0);
  s.WriteFile("SECRET.PRT", kReport);
  chmod((s.directory() + "/SECRET.PRT").c_str(), 0600);
  Tmux tmux(s.directory());
  tmux.Keys("'" + AsNobody() + PLANX_BINARY " PIPE; echo EXIT=$?' Enter");
  EXPECT_TRUE(tmux.WaitFor("planx: the project print file is not a regular file: PIPE.PRT\nEXIT=6"))
      << tmux.Screen();
  tmux.Keys("clear Enter");
  tmux.Keys("'" + AsNobody() + PLANX_BINARY " SECRET; echo EXIT=$?' Enter");
  EXPECT_TRUE(tmux.WaitFor(
      "planx: the project print file cannot be read: SECRET.PRT: Permission denied\nEXIT=6"))
      << tmux.Screen();
}

// ---- Drive C

// Drive C is the project's directory, whether the PROJECT argument or
// --drive C=DIR names it: the print file comes from there, and so do the
// printer file of unit DC and C:NAME.
TEST(ProjectFilesTest, DriveCIsTheProjectsDirectory) {
  Scenario s;
  const std::string jobs = s.MakeDirectory("jobs");
  std::ofstream(jobs + "/JOB.PRT", std::ios::binary) << kReport;
  for (const char* project : {"JOB", "C:JOB"}) {
    CommandResult r =
        RunBatch(s.directory(), std::string("--drive C=jobs --keys 'x\\0DODC\\0>\\0<' ") + project);
    EXPECT_EQ(r.code, 0) << project << "\n" << r.output;
    EXPECT_NE(BatchRow(r, 1).find("PROJECT    : JOB"), std::string::npos) << project << r.output;
    EXPECT_TRUE(s.Exists("jobs/JOB.GPT")) << project;
    EXPECT_TRUE(s.Exists("jobs/JOB.GKB")) << project;
    EXPECT_FALSE(s.Exists("JOB.GPT")) << project;
  }
  std::ifstream printout(jobs + "/JOB.GPT", std::ios::binary);
  std::stringstream bytes;
  bytes << printout.rdbuf();
  EXPECT_NE(bytes.str().find("PROJECT    : JOB"), std::string::npos);
  // Two directories for drive C are a bad command line.
  CommandResult r = RunBatch(s.directory(), "--drive C=jobs jobs/JOB");
  EXPECT_EQ(r.code, 2) << r.output;
}

}  // namespace
}  // namespace planx
