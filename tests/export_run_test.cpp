// planx --export as a user runs it: the print file found as the program
// finds it, the data on standard output or in --output, and the failures,
// none of which leaves data or project files behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "report_builder.h"
#include "scenario.h"

namespace planx {
namespace {

using report_builder::Activity;
using report_builder::Page;
using report_builder::Pages;

// The first page is a job page with one started activity, marked by "* ", and one unstarted. The
// second is a page for a resource: its text field is DIG, 43 spaces and "   3", 50 characters in
// all, so that the amount 3 can be told from the name. The tests below expect their rows to match
// these dates and marks.
const std::string kReport =
    Pages({Page("JOB ONE", {Activity("01/05/87 08:00", "01/09/87 17:00", "* ", ' ', ' ', "DIG"),
                            Activity("01/12/87 08:00", "01/13/87 17:00", "  ", ' ', ' ', "POUR")}),
           Page("ACTIVITIES FOR MASONS", {Activity("01/05/87 08:00", "01/09/87 17:00", "  ", ' ',
                                                   ' ', "DIG" + std::string(43, ' ') + "   3")})}) +
    "\f";

// Rows follow this order of twelve columns and, like the header, end in CR LF. A column without a
// value stays as an empty field, so the commas in the expected rows count.
const char kCsvHeader[] =
    "page,heading,keyword,start,finish,start_text,finish_text,state,colour,reference,amount,"
    "text\r\n";

// The names in the directory.
std::set<std::string> Listing(const std::string& directory) {
  std::set<std::string> names;
  DIR* dir = opendir(directory.c_str());
  // A directory that cannot be opened gives the same empty set as an empty one, so callers create
  // a directory before they compare its listings.
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Without the two entries for itself and its parent, an empty directory compares equal to an
    // empty set.
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

// Runs planx in the scenario's directory; standard error goes to a file
// beside that directory and is returned in `*error`.
CommandResult Export(const Scenario& s, const std::string& arguments, std::string* error = nullptr,
                     const std::string& as = "") {
  // The suffix makes this a sibling of the scenario's directory, so the file does not show up in
  // Listing of that directory.
  const std::string err = s.directory() + ".stderr";
  // The shell expands the arguments after the cd, so $PWD in a case means the scenario's
  // directory. `as` stands directly before the binary and must bring its own trailing space; the
  // cd and the redirection stay outside it, so only planx runs as the other user.
  CommandResult r = RunCommand("cd '" + s.directory() + "' && " + as + PLANX_BINARY " " +
                               arguments + " </dev/null 2>'" + err + "'");
  FILE* f = std::fopen(err.c_str(), "r");
  std::string text;
  char buffer[4096];
  size_t got;
  while (f != nullptr && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, got);
  if (f != nullptr) std::fclose(f);
  std::remove(err.c_str());
  if (error != nullptr) *error = text;
  return r;
}

TEST(ExportRunTest, WritesTheRowsAndMakesNoProjectFile) {
  struct Case {
    const char* arguments;
    const char* print_file;  // the print file's name on disk
  };
  const Case kCases[] = {
      {"--export csv HOUSE", "HOUSE.PRT"},
      {"--export csv house", "house.prt"},          // found whatever the case
      {"--export csv houseboats", "HOUSEBOA.PRT"},  // eight characters name it
      {"--export csv --drive C=sub HOUSE", "sub/HOUSE.PRT"},
      {"--export csv --drive A=sub a:HOUSE", "sub/HOUSE.PRT"},
      {"--export csv sub/HOUSE", "sub/HOUSE.PRT"},
  };
  for (const Case& c : kCases) {
    // Each case has its own scenario: a HOUSE.PRT left by the first case could otherwise satisfy
    // the lookup of a later one.
    Scenario s;
    s.MakeDirectory("sub");
    s.WriteFile(c.print_file, kReport);
    const std::set<std::string> before = Listing(s.directory());
    const std::set<std::string> sub_before = Listing(s.directory() + "/sub");
    std::string error;
    const CommandResult r = Export(s, c.arguments, &error);
    EXPECT_EQ(r.code, 0) << c.arguments << ": " << error;
    EXPECT_EQ(r.output.rfind(kCsvHeader, 0), 0u) << c.arguments;
    // The "* " mark turns up twice: as the character between date and time in start_text, and as
    // the state in-process. The three empty fields after the state are colour, reference and
    // amount.
    EXPECT_NE(r.output.find("1,JOB ONE,,1987-01-05T08:00,1987-01-09T17:00,01/05/87*08:00,"
                            "01/09/87 17:00,in-process,,,,DIG\r\n"),
              std::string::npos)
        << c.arguments << "\n"
        << r.output;
    // The line break in front pins the match to the start of a row. The heading ACTIVITIES FOR
    // MASONS is split into MASONS and the keyword FOR.
    EXPECT_NE(r.output.find("\r\n2,MASONS,FOR,1987-01-05T08:00,"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(",3,DIG"), std::string::npos) << r.output;
    EXPECT_EQ(Listing(s.directory()), before) << c.arguments;
    EXPECT_EQ(Listing(s.directory() + "/sub"), sub_before) << c.arguments;
    EXPECT_EQ(error, "") << c.arguments;
  }
}

TEST(ExportRunTest, OutputFileHoldsWhatStandardOutputWould) {
  for (const char* format : {"csv", "json"}) {
    Scenario s;
    s.WriteFile("HOUSE.PRT", kReport);
    // OUT exists beforehand, so the export has to replace all of its content, and the listing
    // below shows that no helper file stays beside it.
    s.WriteFile("OUT", "an older file");
    const CommandResult to_stdout = Export(s, std::string("--export ") + format + " HOUSE");
    const CommandResult to_file =
        Export(s, std::string("--export ") + format + " --output OUT HOUSE");
    EXPECT_EQ(to_file.code, 0);
    EXPECT_EQ(to_file.output, "");
    EXPECT_EQ(s.ReadFile("OUT"), to_stdout.output);
    EXPECT_EQ(Listing(s.directory()), (std::set<std::string>{"HOUSE.PRT", "OUT"}));
    struct stat st;
    ASSERT_EQ(stat((s.directory() + "/OUT").c_str(), &st), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the expected mode is 0644; a file left with the 0600 of mkstemp would fail.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << format;  // as for any new file
  }
}

TEST(ExportRunTest, FailuresWriteNoDataAndNoFile) {
  struct Case {
    const char* arguments;
    int code;
    const char* message;  // the start of standard error
  };
  // Code 6 stands for a print file or drive directory that cannot be used, 2 for a refused command
  // line and 1 for an output that cannot be written. The last case names the print file by a
  // roundabout path and in another case, so comparing the names as typed would not catch it.
  const Case kCases[] = {
      {"--export csv NOSUCH", 6, "planx: the project print file was not found: NOSUCH.PRT\n"},
      {"--export json --output OUT NOSUCH", 6, "planx: the project print file was not found"},
      {"--export csv --drive C=sub NOSUCH", 6,
       "planx: the project print file was not found: sub/NOSUCH.PRT\n"},
      {"--export csv --drive C=missing HOUSE", 6, "planx: no such directory: missing"},
      {"--export csv FIFO", 6, "planx: the project print file is not a regular file: FIFO.PRT\n"},
      {"--export csv DIRPRT", 6, "planx: the project print file was not found: DIRPRT.PRT\n"},
      {"--export xml HOUSE", 2, "planx: --export wants csv or json, not \"xml\"\n"},
      {"--export CSV --output OUT HOUSE", 2, "planx: --export wants csv or json"},
      {"--export csv --batch HOUSE", 2, "planx: --export runs without a screen"},
      {"--output OUT HOUSE", 2, "planx: --output goes with --export"},
      {"--export", 2, "planx: --export needs a value"},
      {"--export csv --output nodir/OUT HOUSE", 1,
       "planx: cannot write nodir/OUT: No such file or directory\n"},
      {"--export csv --output sub HOUSE", 1, "planx: cannot write sub: "},
      {"--export csv --output HOUSE.PRT HOUSE", 2,
       "planx: --output HOUSE.PRT is the project print file\n"},
      {"--export csv --output ../$(basename $PWD)/HOUSE.PRT house", 2, "planx: --output ../"},
  };
  for (const Case& c : kCases) {
    Scenario s;
    s.WriteFile("HOUSE.PRT", kReport);
    s.MakeDirectory("sub");
    s.MakeDirectory("DIRPRT.PRT");
    // Opening a FIFO for reading normally blocks until a writer comes, and there is none here, so
    // a program that simply opened it would hang.
    ASSERT_EQ(mkfifo((s.directory() + "/FIFO.PRT").c_str(), 0644), 0);
    const std::set<std::string> before = Listing(s.directory());
    std::string error;
    const CommandResult r = Export(s, c.arguments, &error);
    EXPECT_EQ(r.code, c.code) << c.arguments;
    EXPECT_EQ(r.output, "") << c.arguments;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.arguments << ": " << error;
    EXPECT_EQ(Listing(s.directory()), before) << c.arguments;
    EXPECT_EQ(Listing(s.directory() + "/sub"), std::set<std::string>{}) << c.arguments;
    // Listing compares names only; the content matters where --output names the print file itself.
    EXPECT_EQ(s.ReadFile("HOUSE.PRT"), kReport) << c.arguments;
  }
}

TEST(ExportRunTest, AnUnreadablePrintFileIsTheStartUpsFailure) {
  Scenario s;
  s.WriteFile("HOUSE.PRT", kReport);
  chmod((s.directory() + "/HOUSE.PRT").c_str(), 0200);
  // The other user must be able to enter the directory, so that the refusal comes from the file's
  // mode.
  chmod(s.directory().c_str(), 0777);
  std::string error;
  const CommandResult r = Export(s, "--export csv HOUSE", &error, AsNobody());
  EXPECT_EQ(r.code, 6);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(error, "planx: the project print file cannot be read: HOUSE.PRT: Permission denied\n");
}

TEST(ExportRunTest, AnOutputThatCannotBeWrittenLeavesTheOldFileAsItWas) {
  Scenario s;
  s.WriteFile("HOUSE.PRT", kReport);
  s.MakeDirectory("locked");
  s.WriteFile("locked/OUT", "older");
  chmod(s.directory().c_str(), 0777);
  // Mode 0555 forbids creating or renaming entries in the directory, while the file itself is
  // writable by everyone. Writing straight into OUT would therefore succeed, and the test would
  // see "older" gone.
  chmod((s.directory() + "/locked").c_str(), 0555);  // the file may not be replaced
  chmod((s.directory() + "/locked/OUT").c_str(), 0666);
  std::string error;
  const CommandResult r = Export(s, "--export csv --output locked/OUT HOUSE", &error, AsNobody());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(error, "planx: cannot write locked/OUT: Permission denied\n");
  EXPECT_EQ(s.ReadFile("locked/OUT"), "older");
  EXPECT_EQ(Listing(s.directory() + "/locked"), std::set<std::string>{"OUT"});
}

TEST(ExportRunTest, AWriteThatFailsHalfWayLeavesNoHalfFile) {
  // Many rows, and files that may not grow past 8 KB: the export fails in
  // the middle of its writes.
  std::vector<std::string> lines;
  // The four date fields alone take 60 characters a row, so 2000 rows exceed 120,000 bytes and the
  // limit of 8192 is reached within the first 140 rows.
  for (int i = 0; i < 2000; ++i)
    lines.push_back(Activity("01/05/87 08:00", "01/09/87 17:00", "  ", ' ', ' ', "ROW"));
  Scenario s;
  s.WriteFile("HOUSE.PRT", Pages({Page("BIG", lines)}));
  s.WriteFile("OUT", "older");
  std::string error;
  CommandResult r{};
  {
    // The print file is itself larger than the limit, so it is written before this block; the
    // result is declared outside to outlive it.
    FileSizeLimit limit(8192);
    r = Export(s, "--export csv --output OUT HOUSE", &error);
  }
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(error.rfind("planx: cannot write OUT: File too large", 0), 0u) << error;
  EXPECT_EQ(s.ReadFile("OUT"), "older");
  EXPECT_EQ(Listing(s.directory()), (std::set<std::string>{"HOUSE.PRT", "OUT"}));
}

}  // namespace
}  // namespace planx
