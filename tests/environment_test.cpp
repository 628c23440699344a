// The real binary under the environment variables that every terminal
// program honours: NO_COLOR and TERM.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

CommandResult RunIn(const Scenario& s, const std::string& environment, const std::string& options) {
  return RunCommand("cd '" + s.directory() + "' && env " + environment + " " PLANX_BINARY " " +
                    options + " 2>&1 </dev/null");
}

TEST(EnvironmentTest, NoColourTurnsTheColouredOutputsMonochrome) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  const std::string run = "--batch --clock '1987-06-15 08:00:00' --keys 'x\\0>' ";
  const struct {
    const char* environment;
    bool mono;
  } kCases[] = {
      {"NO_COLOR=1", true},
      {"NO_COLOR=yes", true},
      {"NO_COLOR=", false},  // set but empty: colours as usual
      {"-u NO_COLOR", false},
  };
  for (const char* form : {"--ansi", "--html"}) {
    const CommandResult colour = RunIn(s, "-u NO_COLOR", run + form + " DEMO");
    const CommandResult mono = RunIn(s, "-u NO_COLOR", run + form + " --mono DEMO");
    ASSERT_EQ(colour.code, 0) << colour.output;
    ASSERT_NE(colour.output, mono.output) << form;
    for (const auto& c : kCases) {
      const CommandResult r = RunIn(s, c.environment, run + form + " DEMO");
      EXPECT_EQ(r.code, 0) << c.environment;
      EXPECT_EQ(r.output, c.mono ? mono.output : colour.output) << form << " " << c.environment;
      // --mono stays monochrome whatever NO_COLOR says.
      EXPECT_EQ(RunIn(s, c.environment, run + form + " --mono DEMO").output, mono.output)
          << form << " " << c.environment;
    }
  }
}

TEST(EnvironmentTest, ATerminalThatCannotPlaceTheCursorIsRefused) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kReport);
  const struct {
    const char* environment;
    const char* named;
  } kCases[] = {
      {"TERM=dumb", "TERM=dumb"},
      {"TERM=unknown", "TERM=unknown"},
      {"TERM=", "TERM="},
      {"-u TERM", "TERM is not set"},
  };
  for (const auto& c : kCases) {
    // Run under script(1), so that both ends are a terminal as at a prompt.
    const CommandResult r =
        RunCommand("cd '" + s.directory() + "' && env " + c.environment +
                   " timeout 5 script -qec '" PLANX_BINARY " DEMO' /dev/null </dev/null");
    EXPECT_EQ(r.code, 1) << c.environment << ": " << r.output;
    EXPECT_NE(r.output.find(std::string("planx: ") + c.named +
                            ": the terminal cannot place the cursor (use --batch to run without "
                            "one)"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("\x1b["), std::string::npos) << "no escape sequence: " << r.output;
  }
  // A batch run needs no terminal at all.
  EXPECT_EQ(RunIn(s, "TERM=dumb", "--batch DEMO").code, 0);
}

}  // namespace
}  // namespace planx
