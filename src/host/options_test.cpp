/*
 * Runs lists of arguments through ParseOptions, SplitProjectPath and PlaceProject and compares the
 * resulting Options or the error line with what is expected. Most tests walk a table of cases and
 * add the arguments to a failure message, so that the failing row can be found. The Parse helper
 * starts each case from fresh Options, but all cases share the global state of getopt_long, so
 * they also depend on ParseOptions starting its scan anew.
 */
#include "host/options.h"

#include <gtest/gtest.h>

namespace planx {
namespace {

// Returns the Options even after a refusal; they then hold whatever was stored before the error,
// so callers look at `*ok` first.
Options Parse(std::vector<std::string> arguments, bool* ok, std::string* error) {
  Options options;
  *ok = ParseOptions(arguments, &options, error);
  return options;
}

// Mixes options with values, switches and a PROJECT in one line. --batch has to be there, because
// --keys and --ansi are refused without it.
TEST(OptionsTest, AcceptsEveryOption) {
  bool ok;
  std::string error;
  Options o = Parse({"--drive", "b=/tmp/b", "--mono", "--clock", "1987-06-15 08:30:00", "--printer",
                     "1=/tmp/out.txt", "--batch", "--keys", "x\\0;", "--ansi", "plans/HOUSE"},
                    &ok, &error);
  ASSERT_TRUE(ok) << error;
  // The lower-case b counts as drive B, which is index 1.
  EXPECT_EQ(o.system.drives.at(1), "/tmp/b");
  EXPECT_TRUE(o.mono);
  // The optional must hold a value before the next lines read through it, hence ASSERT and not
  // EXPECT.
  ASSERT_TRUE(o.system.clock_start.has_value());
  EXPECT_EQ(o.system.clock_start->year, 1987);
  EXPECT_EQ(o.system.clock_start->minute, 30);
  EXPECT_EQ(o.system.printers[1], "/tmp/out.txt");
  EXPECT_TRUE(o.batch);
  EXPECT_EQ(o.batch_output, BatchOutput::kAnsi);
  // The literal is the four characters x, backslash, 0 and semicolon: the parser keeps the keys as
  // typed and does not interpret them.
  EXPECT_EQ(o.keys, "x\\0;");
  EXPECT_EQ(o.project, "plans/HOUSE");
}

// The mouse is on and watching is off unless asked otherwise. The last row also shows that these
// options need no PROJECT.
TEST(OptionsTest, TerminalOptions) {
  const struct {
    std::vector<std::string> arguments;
    bool mouse, watch;
  } cases[] = {
      {{"DEMO"}, true, false},
      {{"--no-mouse", "DEMO"}, false, false},
      {{"--watch", "DEMO"}, true, true},
      {{"--watch", "--no-mouse", "--mono"}, false, true},
  };
  for (const auto& c : cases) {
    bool ok;
    std::string error;
    const Options o = Parse(c.arguments, &ok, &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(o.mouse, c.mouse) << c.arguments[0];
    EXPECT_EQ(o.watch, c.watch) << c.arguments[0];
  }
}

// Covers unknown options, malformed and missing values, a second PROJECT on either side of "--",
// and options that do not go together. The two orders of --ansi and --html show that a clash does
// not depend on which comes first.
TEST(OptionsTest, RefusesMalformedInputWithOneLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"},
      {"--drive", "1=/tmp"},
      {"--drive", "B"},
      {"--clock", "yesterday"},
      {"--clock", "1987-13-01 00:00:00"},
      {"--printer", "3=/x"},
      {"--keys", "x"},
      {"A", "B"},
      {"--drive"},
      {"--html"},
      {"--batch", "--ansi", "--html"},
      {"--batch", "--html", "--ansi", "DEMO"},
      {"--", "A", "B"},
      {"A", "--", "B"},
      {"--batch", "--watch"},
      {"--no-mouse", "--batch", "DEMO"},
  };
  for (const auto& arguments : cases) {
    bool ok;
    std::string error;
    Parse(arguments, &ok, &error);
    EXPECT_FALSE(ok) << arguments[0];
    // The wording is left to SaysWhatIsWrong; here only the prefix and the single line count,
    // which every refusal must keep.
    EXPECT_EQ(error.rfind("planx: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// Each option in the forms getopt_long gives it: a value after '=' or as
// the next argument, a long name shortened, the short forms, options after
// PROJECT.
TEST(OptionsTest, TakesTheForms) {
  // In "--pr=0=|cat" getopt_long cuts at the first '=' and ParsePrinter at the second, leaving
  // "|cat". "--pr" is enough for --printer, because --png shares only the p. "0=-" shows that a
  // value may contain a dash.
  const struct {
    std::vector<std::string> arguments;
    const char* printer0;
    int clock_minute;  // -1: no clock
    bool help, version, mono;
    const char* project;
  } cases[] = {
      {{"--printer=0=pdf:out.pdf"}, "pdf:out.pdf", -1, false, false, false, ""},
      {{"--pri", "0=lp:"}, "lp:", -1, false, false, false, ""},
      {{"--pr=0=|cat"}, "|cat", -1, false, false, false, ""},
      {{"--clock=1987-06-15 08:30:00", "DEMO"}, "", 30, false, false, false, "DEMO"},
      {{"--cl", "1987-06-15 08:45:00"}, "", 45, false, false, false, ""},
      {{"-h"}, "", -1, true, false, false, ""},
      {{"--he"}, "", -1, true, false, false, ""},
      {{"-V"}, "", -1, false, true, false, ""},
      {{"--vers"}, "", -1, false, true, false, ""},
      {{"-hV"}, "", -1, true, true, false, ""},
      {{"DEMO", "--mo"}, "", -1, false, false, true, "DEMO"},
      {{"DEMO", "--printer", "0=-"}, "-", -1, false, false, false, "DEMO"},
  };
  for (const auto& c : cases) {
    bool ok;
    std::string error;
    const Options o = Parse(c.arguments, &ok, &error);
    ASSERT_TRUE(ok) << c.arguments[0] << ": " << error;
    EXPECT_EQ(o.system.printers[0], c.printer0) << c.arguments[0];
    // The minute alone stands for the clock: 30 and 45 differ from the -1 of a clock that was not
    // set.
    EXPECT_EQ(o.system.clock_start.has_value() ? o.system.clock_start->minute : -1, c.clock_minute)
        << c.arguments[0];
    EXPECT_EQ(o.help, c.help) << c.arguments[0];
    EXPECT_EQ(o.version, c.version) << c.arguments[0];
    EXPECT_EQ(o.mono, c.mono) << c.arguments[0];
    EXPECT_EQ(o.project, c.project) << c.arguments[0];
  }
}

// The one line names what is wrong.
TEST(OptionsTest, SaysWhatIsWrong) {
  // The messages are compared whole, so a change of wording in RefusalOf or TakeValue has to be
  // repeated here. The rows cover its separate answers: an unknown long name quoted with its
  // value, a letter out of a cluster, an ambiguous beginning, and shortened names reported in
  // full.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "planx: unknown option --frobnicate (planx --help lists the options)"},
      {{"--frob=1"}, "planx: unknown option --frob=1 (planx --help lists the options)"},
      {{"-x"}, "planx: unknown option -x (planx --help lists the options)"},
      {{"-hx"}, "planx: unknown option -x (planx --help lists the options)"},
      {{"--h"}, "planx: option --h is ambiguous: --html, --help"},
      {{"--mono=yes"}, "planx: --mono takes no value"},
      {{"--vers=2"}, "planx: --version takes no value"},
      {{"--drive"}, "planx: --drive needs a value"},
      {{"DEMO", "--cl"}, "planx: --clock needs a value"},
      {{"--printer", "0=a", "--printer", "0=b"},
       "planx: --printer gives port 0 twice: \"0=a\" and \"0=b\""},
      {{"--printer=2=none", "DEMO", "--pr", "2=lp:"},
       "planx: --printer gives port 2 twice: \"2=none\" and \"2=lp:\""},
  };
  for (const auto& c : cases) {
    bool ok;
    std::string error;
    Parse(c.arguments, &ok, &error);
    EXPECT_FALSE(ok) << c.arguments[0];
    EXPECT_EQ(error, c.message);
  }
}

// Each port once; the three ports side by side are fine.
TEST(OptionsTest, EveryPortHasItsOwnTarget) {
  // Guards against a mark for repeated ports that is shared between them: port 1 after port 0 must
  // not count as a repetition.
  bool ok;
  std::string error;
  const Options o =
      Parse({"--printer", "0=a", "--printer", "1=b", "--printer", "2=c"}, &ok, &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(o.system.printers[0], "a");
  EXPECT_EQ(o.system.printers[1], "b");
  EXPECT_EQ(o.system.printers[2], "c");
}

TEST(OptionsTest, TheVersionComesFirstThenTheLicence) {
  const std::string text = VersionText();
  // Cutting at the first line break checks that nothing but the name and the version stands on the
  // first line.
  EXPECT_EQ(text.substr(0, text.find('\n')), std::string("planx ") + PLANX_VERSION);
  EXPECT_NE(text.find("\nCopyright (c) "), std::string::npos) << text;
  EXPECT_NE(text.find("the PLANX developers"), std::string::npos) << text;
  EXPECT_NE(text.find("License MIT"), std::string::npos) << text;
  EXPECT_NE(text.find("LICENSE"), std::string::npos) << text;
}

// Only the first "--" ends the options, so in the row with two of them the second is the PROJECT.
// A "--" after the PROJECT adds nothing.
TEST(OptionsTest, DoubleDashEndsTheOptions) {
  const struct {
    std::vector<std::string> arguments;
    const char* project;
    bool batch;
  } cases[] = {
      {{"--", "-X"}, "-X", false},
      {{"--batch", "--", "--mono"}, "--mono", true},
      {{"--", "--"}, "--", false},
      {{"--"}, "", false},
      {{"plans/-X", "--"}, "plans/-X", false},
  };
  for (const auto& c : cases) {
    bool ok;
    std::string error;
    const Options o = Parse(c.arguments, &ok, &error);
    ASSERT_TRUE(ok) << c.arguments[0] << ": " << error;
    EXPECT_EQ(o.project, c.project);
    EXPECT_EQ(o.batch, c.batch);
    // In the row with "--mono" behind "--" this shows that the text was taken as the project and
    // not also as the switch.
    EXPECT_FALSE(o.mono);
  }
}

// The rows include the root, which must stay "/", and a path ending in a slash, which leaves the
// name empty.
TEST(OptionsTest, SplitsTheProjectPath) {
  const struct {
    const char* project;
    const char* directory;
    const char* name;
  } cases[] = {{"HOUSE", "", "HOUSE"},
               {"plans/HOUSE", "plans", "HOUSE"},
               {"/HOUSE", "/", "HOUSE"},
               {"a/b/", "a/b", ""},
               {"", "", ""}};
  for (const auto& c : cases) {
    std::string directory, name;
    SplitProjectPath(c.project, &directory, &name);
    EXPECT_EQ(directory, c.directory) << c.project;
    EXPECT_EQ(name, c.name) << c.project;
  }
}

// "C:JOB" has no slash, so it stays whole as the name and does not collide with --drive. A
// directory for D leaves the default drive alone.
TEST(OptionsTest, TheDefaultDriveIsTheProjectsDirectory) {
  const struct {
    std::vector<std::string> arguments;
    bool placed;
    const char* directory;  // of the default drive
    const char* name;
  } cases[] = {
      {{"JOB"}, true, "", "JOB"},
      {{"plans/JOB"}, true, "plans", "JOB"},
      {{"--drive", "C=/jobs", "JOB"}, true, "/jobs", "JOB"},
      {{"--drive", "c=/jobs", "C:JOB"}, true, "/jobs", "C:JOB"},
      {{"--drive", "C=/jobs"}, true, "/jobs", ""},
      {{"--drive", "D=/jobs", "JOB"}, true, "", "JOB"},
      {{"--drive", "C=/jobs", "plans/JOB"}, false, "", ""},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const std::string& argument : c.arguments) what += argument + " ";
    Options options;
    std::string error, name;
    // Parsing succeeds in the last row too: the conflict between --drive C and a directory in
    // PROJECT is found by PlaceProject.
    ASSERT_TRUE(ParseOptions(c.arguments, &options, &error)) << what << error;
    ASSERT_EQ(PlaceProject(&options, &name, &error), c.placed) << what;
    // The refused row ends here, because PlaceProject has by then stored "plans" and "JOB", and
    // the empty strings in the table are only fillers.
    if (!c.placed) {
      EXPECT_NE(error.find("drive C"), std::string::npos) << what << error;
      continue;
    }
    EXPECT_EQ(options.system.default_directory, c.directory) << what;
    EXPECT_EQ(name, c.name) << what;
  }
}

}  // namespace
}  // namespace planx

namespace planx {
namespace {

// --png given twice is accepted while two different forms are refused, and a form without --batch
// is refused as well. In the refused rows the `form` column is a filler.
TEST(OptionsTest, TheFormsOfTheBatchScreen) {
  const struct {
    std::vector<std::string> arguments;
    bool ok;
    BatchOutput form;
  } cases[] = {
      {{"--batch", "DEMO"}, true, BatchOutput::kText},
      {{"--batch", "--svg", "DEMO"}, true, BatchOutput::kSvg},
      {{"--png", "--batch", "--mono", "DEMO"}, true, BatchOutput::kPng},
      {{"--batch", "--png", "--png", "DEMO"}, true, BatchOutput::kPng},
      {{"--batch", "--svg", "--png", "DEMO"}, false, BatchOutput::kText},
      {{"--batch", "--html", "--svg", "DEMO"}, false, BatchOutput::kText},
      {{"--batch", "--png", "--ansi", "DEMO"}, false, BatchOutput::kText},
      {{"--svg", "DEMO"}, false, BatchOutput::kText},
      {{"--png", "DEMO"}, false, BatchOutput::kText},
  };
  for (const auto& c : cases) {
    bool ok;
    std::string error;
    const Options o = Parse(c.arguments, &ok, &error);
    // The label is the second argument, so each row needs at least two.
    EXPECT_EQ(ok, c.ok) << c.arguments[1] << " " << error;
    // A row whose outcome is not the expected one has already failed above, so its form is not
    // compared.
    if (ok && c.ok) {
      EXPECT_EQ(o.batch_output, c.form) << c.arguments[1];
    } else if (!c.ok) {
      EXPECT_EQ(error.rfind("planx: ", 0), 0u) << error;
    }
  }
}

}  // namespace
}  // namespace planx
