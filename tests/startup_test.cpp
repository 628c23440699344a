// Start-up, the sign-on screen and the exit path, run as a user would.
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/keys.h"
#include "host/posix_files.h"
#include "scenario.h"

namespace planx {
namespace {

const char kSmallReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

TEST(StartUpTest, SignOnScreenNamesTheProjectAndWaits) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kSmallReport);
  EXPECT_EQ(s.Run("DEMO"), 0);  // the keys run out at the prompt
  EXPECT_EQ(s.Text(19, 5, 36), "Project \"DEMO    \" has been selected");
  EXPECT_EQ(s.Text(20, 5, 25), "Press any key to continue");
  // The fake clock stands at 09:30; the 21 characters, a blank at each end, run from column 59 to
  // the last, 79.
  EXPECT_EQ(s.Text(24, 59, 21), " 03/15/1987 09:30:00 ");
  EXPECT_EQ(s.host().Attribute(24, 59), 3);
  EXPECT_EQ(s.host().Attribute(19, 5), 7);
  EXPECT_EQ(s.host().Attribute(13, 13), 0x0F);
  EXPECT_EQ(s.Text(13, 13, 17), "PLANX Version 1.0");
  EXPECT_GE(s.host().last_cursor.row, 25);  // no cursor on the screen
}

TEST(StartUpTest, CreatesThePrinterAndCommandFilesBesideThePrintFile) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kSmallReport);
  s.Run("DEMO");
  EXPECT_TRUE(s.Exists("DEMO.GPT"));
  EXPECT_TRUE(s.Exists("DEMO.GKB"));
  EXPECT_FALSE(s.Exists("DEMO.STA"));
}

// The project is given in capitals but only a lower-case print file exists, so it must be found
// whatever its case and lend that case to the new files.
TEST(StartUpTest, NewFilesFollowTheCaseOfThePrintFile) {
  Scenario s;
  s.WriteFile("demo.prt", kSmallReport);
  s.Run("DEMO");
  EXPECT_TRUE(s.Exists("demo.gpt"));
  EXPECT_TRUE(s.Exists("demo.gkb"));
}

TEST(StartUpTest, MissingPrintFileEndsWithSixAndCreatesNoPrinterFile) {
  Scenario s;
  EXPECT_EQ(s.Run("NOSUCH"), 6);
  EXPECT_EQ(s.Text(20, 0, 36), "The project print file was not found");
  EXPECT_EQ(s.Text(21, 0, 16), "Returning to DOS");
  EXPECT_FALSE(s.Exists("NOSUCH.GPT"));
  EXPECT_FALSE(s.Exists("NOSUCH.GKB"));
}

TEST(StartUpTest, TooLittleMemoryEndsWithEight) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kSmallReport);
  // Set before the run, as the memory check comes early: the name's eight cells are still blank
  // and no printer file has been made. The print file is there, so its absence cannot be what ends
  // the run.
  s.host().reserve_limit = 1000;
  EXPECT_EQ(s.Run("DEMO"), 8);
  // The name is shown after the check: it never came.
  EXPECT_EQ(s.Text(19, 5, 36), "Project \"        \" has been selected");
  EXPECT_EQ(s.Text(20, 0, 48), "There is not enough main storage to run PLANX   ");
  EXPECT_EQ(s.Text(21, 0, 16), "Returning to DOS");
  EXPECT_FALSE(s.Exists("DEMO.GPT"));
}

TEST(StartUpTest, EscAtThePromptEndsAtOnceWithAClearedScreen) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kSmallReport);
  s.host().Type("\x1b");
  EXPECT_EQ(s.Run("DEMO"), 0);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(s.Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(s.host().Attribute(10, 10), 7);
  // Keys that run out at the prompt also return 0, so the code alone could not tell that Esc ended
  // this run.
  EXPECT_FALSE(s.host().input_ended);
}

TEST(StartUpTest, AnyKeyAtThePromptOpensTheHelpFrame) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kSmallReport);
  s.host().Type("x");
  s.Run("DEMO");
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");
}

TEST(StartUpTest, ArrowKeyAtThePromptDoesNotEndTheProgram) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kSmallReport);
  s.host().Type(Ext(key::kUp));
  s.Run("DEMO");
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");
}

TEST(StartUpTest, StatusFileSetsHeaderAndColours) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kSmallReport);
  std::string record(121, '\0');
  record.replace(24, 78, std::string(78, ' '));
  // Eleven characters replace eleven blanks of the 78 laid down from offset 24. Equal lengths keep
  // the record at 121 bytes and the colour bytes below at their offsets.
  record.replace(24, 11, "HOUSE BUILD");
  record[110] = 0x1E;  // DATE/TIME yellow on blue
  record[112] = 7;
  record[114] = 1;
  record[118] = 12;
  s.WriteFile("DEMO.STA", record);
  s.host().Type("x");
  s.Run("DEMO");
  EXPECT_EQ(s.host().Attribute(24, 59), 0x1E);
  EXPECT_EQ(s.host().Attribute(5, 60), 1);  // the help frame is cleared in DATA BASE
}

TEST(StartUpTest, TerminationSignalTakesTheExitPath) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kSmallReport);
  // This sets a field of the fake host and raises no real signal, so the test process lives on to
  // check the result. The code is 128 plus the signal number, here 143, as shells report it.
  s.host().termination_signal = 15;
  EXPECT_EQ(s.Run("DEMO"), 128 + 15);
  // The exit path cleared the bottom rows, left the cursor at row 23 and
  // closed the files.
  for (int row = 22; row < 25; ++row) EXPECT_EQ(s.Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(s.host().last_cursor.row, 23);
  EXPECT_EQ(s.host().last_cursor.column, 0);
  EXPECT_FALSE(HeldOpen(s.directory() + "/DEMO.GPT"));
}

TEST(EndNoteTest, SaysOnlyWhatEndedTheRun) {
  // Signal 0 stands for none, and a limit of 1 << 30 lets the run past the memory check.
  // B:NEWJOB.TXT loses its extension and is looked for as B:NEWJOB.PRT, B: alone takes the name
  // PROJECT, and the 11 characters of LONGNAME123 are cut to 8. The directory goes to EndNote
  // alone, which puts it in front of the file name.
  const struct {
    const char* name;
    const char* project;
    int signal;
    int reserve_limit;
    const char* directory;
    std::string note;
  } cases[] = {
      {"Esc", "DEMO", 0, 1 << 30, "", ""},
      {"SIGTERM", "DEMO", 15, 1 << 30, "", "planx: ended by SIGTERM; the files were closed\n"},
      {"SIGHUP", "DEMO", 1, 1 << 30, "", "planx: ended by SIGHUP; the files were closed\n"},
      {"memory", "DEMO", 0, 1000, "", "planx: there is not enough main storage to run PLANX\n"},
      {"extension", "B:NEWJOB.TXT", 0, 1 << 30, "",
       "planx: the project print file was not found: B:NEWJOB.PRT\n"},
      {"drive alone", "B:", 0, 1 << 30, "",
       "planx: the project print file was not found: B:PROJECT.PRT\n"},
      {"long name", "LONGNAME123", 0, 1 << 30, "",
       "planx: the project print file was not found: LONGNAME.PRT\n"},
      {"directory", "house", 0, 1 << 30, "plans",
       "planx: the project print file was not found: plans/HOUSE.PRT\n"},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.WriteFile("DEMO.PRT", kSmallReport);
    // Comes before the first use of host(), which takes the drives mapped so far. The folder is
    // empty, so print files on B: are not found.
    s.MapDrive('B', s.MakeDirectory("b"));
    s.host().termination_signal = c.signal;
    s.host().reserve_limit = c.reserve_limit;
    s.host().Type("\x1b");
    s.Run(c.project);
    EXPECT_EQ(EndNote(s.program(), c.directory), c.note) << c.name;
  }
}

// A print file that cannot be opened: the end note gives the system's
// reason when there is one, and the screen says what it always says.
TEST(EndNoteTest, APrintFileThatCannotBeOpenedGivesTheSystemsReason) {
  // The note puts a known reason after the file name. With error 0 and no reason, the words
  // "permission denied" stand before the name instead, so the first two cases share a screen text
  // but differ in their notes. The third keeps the not-found wording and still adds the reason for
  // ENOTDIR.
  const struct {
    const char* name;
    HostStatus injected;  // kOk: the file itself is the fault
    int error;
    const char* screen;
    std::string note;
  } cases[] = {
      {"a link to itself", HostStatus::kOk, 0,
       "The project print file cannot be read: permission denied",
       "planx: the project print file cannot be read: DEMO.PRT: " + SystemReason(ELOOP) + "\n"},
      {"refused without a reason", HostStatus::kRefused, 0,
       "The project print file cannot be read: permission denied",
       "planx: the project print file cannot be read: permission denied: DEMO.PRT\n"},
      {"not found with a reason", HostStatus::kNotFound, ENOTDIR,
       "The project print file was not found",
       "planx: the project print file was not found: DEMO.PRT: " + SystemReason(ENOTDIR) + "\n"},
  };
  for (const auto& c : cases) {
    Scenario s;
    if (c.injected == HostStatus::kOk) {
      // The relative target is looked up in the link's own folder, so the link leads to itself and
      // opening it fails with ELOOP, even for root.
      ASSERT_EQ(symlink("DEMO.PRT", (s.directory() + "/DEMO.PRT").c_str()), 0);
    } else {
      s.WriteFile("DEMO.PRT", kSmallReport);
      s.host().InjectFault("DEMO.PRT", FileOperation::kOpen, c.injected, 99, c.error);
    }
    EXPECT_EQ(s.Run("DEMO"), ReturnCodeOf(ExitFlag::kPrintFile)) << c.name;
    EXPECT_EQ(s.Text(20, 0, static_cast<int>(std::strlen(c.screen))), c.screen) << c.name;
    EXPECT_EQ(EndNote(s.program(), ""), c.note) << c.name;
  }
}

// A name that the DOS way would cut or change names the project whole when
// its print file is there; otherwise the DOS way names it as before.
TEST(ProjectNameTest, AWholeNameWhosePrintFileIsThere) {
  // With SCHEDULE_OLD.PRT there, its 12-character name is shown as seven characters and a tilde;
  // without that file the name is cut to eight, SCHEDULE. HOUSE.V2 is exactly eight and needs no
  // tilde. In the last case each byte outside ASCII shows as a question mark, so the 5 bytes fill
  // five cells and three blanks follow.
  const struct {
    std::vector<const char*> files;
    const char* argument;
    const char* shown;     // the eight cells of the sign-on screen
    const char* made;      // the printer file made beside the print file
    const char* not_made;  // the printer file of the other reading, or ""
  } cases[] = {
      {{"SCHEDULE.PRT", "SCHEDULE_OLD.PRT"},
       "SCHEDULE_OLD",
       "SCHEDUL~",
       "SCHEDULE_OLD.GPT",
       "SCHEDULE.GPT"},
      {{"HOUSE.PRT", "HOUSE.V2.PRT"}, "HOUSE.V2.PRT", "HOUSE.V2", "HOUSE.V2.GPT", "HOUSE.GPT"},
      {{"HOUSE.PRT", "HOUSE.V2.PRT"}, "house.v2.prt", "HOUSE.V2", "HOUSE.V2.GPT", "HOUSE.GPT"},
      {{"house.v2.prt"}, "house.v2", "HOUSE.V2", "house.v2.gpt", "house.gpt"},
      {{"SCHEDULE.PRT"}, "SCHEDULE_OLD", "SCHEDULE", "SCHEDULE.GPT", "SCHEDULE_OLD.GPT"},
      {{"HOUSE.PRT"}, "HOUSE.V2", "HOUSE   ", "HOUSE.GPT", "HOUSE.V2.GPT"},
      {{"DEMO.PRT"}, "demo.prt", "DEMO    ", "DEMO.GPT", ""},
      {{"MY PLAN.PRT", "MY.PRT"}, "my plan", "MY PLAN ", "MY PLAN.GPT", "MY.GPT"},
      {{"PLAN2026-01.PRT"}, "plan2026-01", "PLAN202~", "PLAN2026-01.GPT", "PLAN2026.GPT"},
      {{"\xc3\xa9t\xc3\xa9.PRT"}, "\xc3\xa9t\xc3\xa9", "??T??   ", "\xc3\xa9T\xc3\xa9.GPT", ""},
  };
  for (const auto& c : cases) {
    Scenario s;
    for (const char* file : c.files) s.WriteFile(file, kSmallReport);
    EXPECT_EQ(s.Run(c.argument), 0) << c.argument;
    EXPECT_EQ(s.Text(19, 5, 36), std::string("Project \"") + c.shown + "\" has been selected")
        << c.argument;
    EXPECT_TRUE(s.Exists(c.made)) << c.argument;
    if (*c.not_made != '\0') {
      EXPECT_FALSE(s.Exists(c.not_made)) << c.argument;
    }
  }
}

// The whole name is looked for on the drive the name gives, and the files
// are made there.
TEST(ProjectNameTest, AWholeNameOnAnotherDrive) {
  Scenario s;
  const std::string b = s.MakeDirectory("b");
  s.MapDrive('B', b);
  // Drive B is a folder inside the scenario's own, so its files are written as b/ and a name. Both
  // readings have a print file there, and the whole ESTIMATE_2 must win over its first eight
  // characters.
  s.WriteFile("b/ESTIMATE.PRT", kSmallReport);
  s.WriteFile("b/ESTIMATE_2.PRT", kSmallReport);
  EXPECT_EQ(s.Run("b:estimate_2"), 0);
  EXPECT_EQ(s.Text(19, 5, 36), "Project \"ESTIMAT~\" has been selected");
  EXPECT_TRUE(s.Exists("b/ESTIMATE_2.GPT"));
  EXPECT_FALSE(s.Exists("b/ESTIMATE.GPT"));
  EXPECT_FALSE(s.Exists("ESTIMATE_2.GPT"));
}

struct NameCase {
  const char* argument;
  // 0 when the argument names no drive; B is 2 here, though MapDrive files it under 1.
  int drive;
  const char* name;
};

// Calls the parser alone, with no print files, so a whole name cannot win here. The name ends at
// the first dot, star or blank after any folders are dropped, and at most eight characters are
// kept. When nothing is left, as for "." or the accented name, it becomes PROJECT.
TEST(ProjectNameTest, ParsedTheDosWay) {
  const NameCase cases[] = {
      {"", 0, "PROJECT "},
      {"demo", 0, "DEMO    "},
      {"MYJOB.TXT", 0, "MYJOB   "},
      {"B:", 2, "PROJECT "},
      {"b:house", 2, "HOUSE   "},
      {"a*b", 0, "A       "},
      {".", 0, "PROJECT "},
      {"x.y.z", 0, "X       "},
      {"ABCDEFGHIJKLMNOPQRST", 0, "ABCDEFGH"},
      {"../up", 0, "UP      "},
      {"plans/HOUSE", 0, "HOUSE   "},
      {"my plan", 0, "MY      "},
      {"\xc3\xa9t\xc3\xa9", 0, "PROJECT "},
  };
  for (const NameCase& c : cases) {
    ProjectName project = ParseProjectName(c.argument);
    EXPECT_EQ(project.drive, c.drive) << c.argument;
    // Read by length, so the blanks that pad the name to eight cells are compared too.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(project.name), 8), c.name) << c.argument;
  }
}

}  // namespace
}  // namespace planx
