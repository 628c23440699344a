// The help frame, its context help, and the F1 rule of the dispatcher.
#include <gtest/gtest.h>

#include "scenario.h"
#include "host/keys.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

class HelpFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { s.WriteFile("DEMO.PRT", kReport); }
  int RunWith(const std::string& keys) {
    s.host().Type(keys);
    return s.Run("DEMO");
  }
  bool ShowsDescriptions() { return s.Text(3, 7, 17) == "This is HELP HELP"; }
  Scenario s;
};

TEST_F(HelpFrameTest, DrawsTheTenBoxes) {
  RunWith("x");
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");
  EXPECT_EQ(s.Text(0, 41, 23), "Esc = EXIT this program");
  EXPECT_EQ(s.Text(1, 0, 5), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(s.Text(2, 0, 10), "\xBA" "F1 \xBA=HELP");
  EXPECT_EQ(s.Text(3, 0, 5), "\xC8\xCD\xCD\xCD\xBC");
  EXPECT_EQ(s.Text(18, 40, 27), "\xBA" "F10\xBA=CONFIGURATION CONTROL");
  EXPECT_EQ(s.Text(10, 0, 25), "\xBA" "F5 \xBA=RESOURCE ALLOCATION");
  EXPECT_EQ(s.host().Attribute(2, 3), 7);  // FORMAT
  EXPECT_FALSE(ShowsDescriptions());
}

TEST_F(HelpFrameTest, F1AlternatesBetweenDescriptionsAndThePlainFrame) {
  const struct {
    int presses;
    bool descriptions;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    std::string keys = "x";
    for (int i = 0; i < c.presses; ++i) keys += Ext(key::kF1);
    fresh.host().Type(keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.Text(3, 7, 17) == "This is HELP HELP", c.descriptions) << c.presses;
    EXPECT_EQ(fresh.Text(0, 0, 7), "H E L P");
  }
}

TEST_F(HelpFrameTest, DescriptionsAreInTheHelpColour) {
  RunWith("x" + Ext(key::kF1));
  EXPECT_TRUE(ShowsDescriptions());
  EXPECT_EQ(s.Text(19, 47, 24), "Sets optional parameters");
  EXPECT_EQ(s.Text(11, 47, 32), "Highest level within each period");
  EXPECT_EQ(s.host().Attribute(3, 7), 12);
}

TEST_F(HelpFrameTest, F3AfterTheDescriptionsOnlyBeeps) {
  RunWith("x" + Ext(key::kF1) + Ext(key::kF3) + "Z");
  EXPECT_TRUE(ShowsDescriptions());
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");  // nothing typed onto the screen
}

TEST_F(HelpFrameTest, F2InTheHelpFrameOnlyBeeps) {
  RunWith("x" + Ext(key::kF2));
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.host().printed[0], "");
}

TEST_F(HelpFrameTest, FixupEditsTheHelpScreenUntilF3) {
  RunWith("x" + Ext(key::kF3) + "ABC" + Ext(key::kF3));
  EXPECT_EQ(s.Text(0, 0, 7), "ABC L P");
  EXPECT_FALSE(s.program().shell.FixupActive);
}

TEST_F(HelpFrameTest, EscEndsWithReturnCodeZeroAndAClearedScreen) {
  EXPECT_EQ(RunWith("x" + std::string("\x1b")), 0);
  EXPECT_EQ(s.Row(0), std::string(80, ' '));
  EXPECT_EQ(s.host().Attribute(0, 0), 7);
}

TEST_F(HelpFrameTest, ShiftedFunctionKeysAreIgnored) {
  RunWith("x" + Ext(0x54) + Ext(0x73));
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");
  EXPECT_FALSE(ShowsDescriptions());
  EXPECT_EQ(s.host().bells, 0);
}

}  // namespace
}  // namespace planx

namespace planx {
namespace {

TEST(ConfigurationHelpTest, EachItemExplainsItself) {
  const struct {
    char letter;
    int row, column;
    const char* text;
  } cases[] = {
      {'P', 11, 4, "===061 \xCD\xCD\xCD" "205"},
      {'P', 13, 2, "The colors are :"},
      {'C', 14, 18, " 10 11 12 13 14 15"},
      {'O', 15, 4, "DS name =DEMO    .GPT"},
      {'E', 11, 4, "Sends an immediate EJECT character"},
      {'H', 13, 4, "End entry using up or down cursor "},
      {'L', 12, 4, "Enter a zero for continuous"},
      {'S', 14, 4, "Half Yr=4383:00  1 Year =8766:00"},
      {'F', 12, 4, "tasks to the current time."},
      {'N', 12, 4, "reference flag"},
      {'X', 10, 2, "Has no help"},
  };
  for (const auto& c : cases) {
    // Choose the item, leave any field it opens, then F1 explains it.
    Scenario t;
    t.WriteFile("DEMO.PRT", kReport);
    std::string keys = "x" + Ext(key::kF10) + std::string(1, c.letter);
    if (c.letter == 'P' || c.letter == 'C' || c.letter == 'S' || c.letter == 'H' ||
        c.letter == 'L' || c.letter == 'O')
      keys += Ext(key::kF10);  // leave the item's field at once
    keys += Ext(key::kF1);
    t.host().Type(keys);
    t.Run("DEMO");
    EXPECT_EQ(t.Text(c.row, c.column, static_cast<int>(std::string(c.text).size())), c.text)
        << c.letter;
    EXPECT_EQ(t.Text(9, 2, 11), std::string("Selection ") + c.letter) << c.letter;
  }
}

}  // namespace
}  // namespace planx
