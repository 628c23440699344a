#include "host/options.h"

#include <gtest/gtest.h>

namespace planx {
namespace {

Options Parse(std::vector<std::string> arguments, bool* ok, std::string* error) {
  Options options;
  *ok = ParseOptions(arguments, &options, error);
  return options;
}

TEST(OptionsTest, AcceptsEveryOption) {
  bool ok;
  std::string error;
  Options o = Parse({"--drive", "b=/tmp/b", "--mono", "--clock", "1987-06-15 08:30:00", "--printer",
                     "1=/tmp/out.txt", "--batch", "--keys", "x\\0;", "--ansi", "plans/HOUSE"},
                    &ok, &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(o.system.drives.at(1), "/tmp/b");
  EXPECT_TRUE(o.mono);
  ASSERT_TRUE(o.system.clock_start.has_value());
  EXPECT_EQ(o.system.clock_start->year, 1987);
  EXPECT_EQ(o.system.clock_start->minute, 30);
  EXPECT_EQ(o.system.printers[1], "/tmp/out.txt");
  EXPECT_TRUE(o.batch);
  EXPECT_EQ(o.batch_output, BatchOutput::kAnsi);
  EXPECT_EQ(o.keys, "x\\0;");
  EXPECT_EQ(o.project, "plans/HOUSE");
}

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

TEST(OptionsTest, RefusesMalformedInputWithOneLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"},         {"--drive", "1=/tmp"},  {"--drive", "B"},
      {"--clock", "yesterday"}, {"--clock", "1987-13-01 00:00:00"},
      {"--printer", "3=/x"},    {"--keys", "x"},        {"A", "B"},
      {"--drive"},              {"--html"},
      {"--batch", "--ansi", "--html"},  {"--batch", "--html", "--ansi", "DEMO"},
      {"--", "A", "B"},         {"A", "--", "B"},
      {"--batch", "--watch"},   {"--no-mouse", "--batch", "DEMO"},
  };
  for (const auto& arguments : cases) {
    bool ok;
    std::string error;
    Parse(arguments, &ok, &error);
    EXPECT_FALSE(ok) << arguments[0];
    EXPECT_EQ(error.rfind("planx: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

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
    EXPECT_FALSE(o.mono);
  }
}

TEST(OptionsTest, SplitsTheProjectPath) {
  const struct {
    const char* project;
    const char* directory;
    const char* name;
  } cases[] = {{"HOUSE", "", "HOUSE"}, {"plans/HOUSE", "plans", "HOUSE"}, {"/HOUSE", "/", "HOUSE"},
               {"a/b/", "a/b", ""},    {"", "", ""}};
  for (const auto& c : cases) {
    std::string directory, name;
    SplitProjectPath(c.project, &directory, &name);
    EXPECT_EQ(directory, c.directory) << c.project;
    EXPECT_EQ(name, c.name) << c.project;
  }
}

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
    ASSERT_TRUE(ParseOptions(c.arguments, &options, &error)) << what << error;
    ASSERT_EQ(PlaceProject(&options, &name, &error), c.placed) << what;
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
    EXPECT_EQ(ok, c.ok) << c.arguments[1] << " " << error;
    if (ok && c.ok) {
      EXPECT_EQ(o.batch_output, c.form) << c.arguments[1];
    } else if (!c.ok) {
      EXPECT_EQ(error.rfind("planx: ", 0), 0u) << error;
    }
  }
}

}  // namespace
}  // namespace planx
