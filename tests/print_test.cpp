// F2 and F3 through the whole program: where nothing can be printed, F2 only
// beeps, also when it ends a fixup.
#include <gtest/gtest.h>

#include "scenario.h"
#include "shell/keys.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

class PrintCommandScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { s.WriteFile("DEMO.PRT", kReport); }
  Scenario s;
};

TEST_F(PrintCommandScenarioTest, F2AtTheSignOnPromptOnlyBeeps) {
  s.host().Type(Ext(key::kF2) + "x");
  s.Run("DEMO");
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.host().printed[0], "");
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");  // the next key went on to the help frame
}

TEST_F(PrintCommandScenarioTest, F2EndingAFixupOfTheHelpFrameBeepsAndKeepsTheChanges) {
  s.host().Type("x" + Ext(key::kF3) + "ABC" + Ext(key::kF2) + "Z");
  s.Run("DEMO");
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.host().printed[0], "");
  EXPECT_EQ(s.ReadFile("DEMO.GPT"), "");
  EXPECT_EQ(s.Text(0, 0, 7), "ABC L P");  // "Z" went to the help frame's hidden field
  EXPECT_FALSE(s.program().shell.FixupActive);
}

TEST_F(PrintCommandScenarioTest, FixupMovesFromRowToRow) {
  // Enter goes to the start of the next row; Up back to the same column above.
  s.host().Type("x" + Ext(key::kF3) + "\r" + "12" + Ext(key::kUp) + "9" + Ext(key::kF3));
  s.Run("DEMO");
  EXPECT_EQ(s.Text(1, 0, 2), "12");
  EXPECT_EQ(s.Text(0, 2, 1), "9");
}

}  // namespace
}  // namespace planx
