// The help frame, its context help, and the F1 rule of the dispatcher.
#include "help/help_frame.h"

#include <gtest/gtest.h>

#include "host/keys.h"
#include "scenario.h"

namespace planx {
namespace {

// One page: the heading line, one activity line with its two dates, and the form feed that ends
// the page.
const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

class HelpFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { s.WriteFile("DEMO.PRT", kReport); }
  // The whole key script is queued before the program starts. Scripts begin with "x", which leaves
  // the sign-on; the result is the program's return code.
  int RunWith(const std::string& keys) {
    s.host().Type(keys);
    return s.Run("DEMO");
  }
  // The F1 box's description starts at row 3, column 7, just right of the box's bottom edge, and
  // is 17 characters long.
  bool ShowsDescriptions() { return s.Text(3, 7, 17) == "This is HELP HELP"; }
  Scenario s;
};

TEST_F(HelpFrameTest, DrawsTheTenBoxes) {
  RunWith("x");
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");
  EXPECT_EQ(s.Text(0, 41, 23), "Esc = EXIT this program");
  EXPECT_EQ(s.Text(1, 0, 5), "\xC9\xCD\xCD\xCD\xBB");
  // The literal is split because F and 1 are hex digits: written in one piece, the escape would
  // run on as \xBAF1.
  EXPECT_EQ(s.Text(2, 0, 10),
            "\xBA"
            "F1 \xBA=HELP");
  EXPECT_EQ(s.Text(3, 0, 5), "\xC8\xCD\xCD\xCD\xBC");
  EXPECT_EQ(s.Text(18, 40, 27),
            "\xBA"
            "F10\xBA=CONFIGURATION CONTROL");
  EXPECT_EQ(s.Text(10, 0, 25),
            "\xBA"
            "F5 \xBA=RESOURCE ALLOCATION");
  EXPECT_EQ(s.host().Attribute(2, 3), 7);  // FORMAT
  EXPECT_FALSE(ShowsDescriptions());
}

TEST_F(HelpFrameTest, F1AlternatesBetweenDescriptionsAndThePlainFrame) {
  const struct {
    int presses;
    bool descriptions;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};
  // Each count gets a program of its own, so presses do not add up across cases; an odd count ends
  // on the descriptions.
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
  // The text sits one row below the key's label and seven columns right of the box's edge: F10's
  // label is at row 18, column 40, so this starts at 19, 47.
  EXPECT_EQ(s.Text(19, 47, 24), "Sets optional parameters");
  EXPECT_EQ(s.Text(11, 47, 32), "Highest level within each period");
  EXPECT_EQ(s.host().Attribute(3, 7), 12);
}

TEST_F(HelpFrameTest, F3AfterTheDescriptionsOnlyBeeps) {
  // Z is the probe: had F3 started the fixup here, Z would have overwritten the H of the title.
  // The single bell counts for both keys together.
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
  // The fixup has ended: Z goes to the help frame's hidden field.
  RunWith("x" + Ext(key::kF3) + "ABC" + Ext(key::kF3) + "Z");
  // The three letters replace columns 0 to 2 of "H E L P", that is 'H', the blank and 'E', and
  // leave " L P" standing.
  EXPECT_EQ(s.Text(0, 0, 7), "ABC L P");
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
  // Silence tells an ignored key from a refused one such as F2, which rings the bell in this
  // frame.
  EXPECT_EQ(s.host().bells, 0);
}

}  // namespace
}  // namespace planx

namespace planx {
namespace {

// F10 opens the configuration frame, the letter picks an item, and F1 must then bring up that
// item's own text. X has none, yet still gets its "Selection" heading.
TEST(ConfigurationHelpTest, EachItemExplainsItself) {
  const struct {
    char letter;
    int row, column;
    const char* text;
    // clang-format off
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
  // clang-format on
  for (const auto& c : cases) {
    // Choose the item, leave any field it opens, then F1 explains it.
    Scenario t;
    t.WriteFile("DEMO.PRT", kReport);
    std::string keys = "x" + Ext(key::kF10) + std::string(1, c.letter);
    // E, F, N and X are not in this list; for them F1 follows the letter directly.
    if (c.letter == 'P' || c.letter == 'C' || c.letter == 'S' || c.letter == 'H' ||
        c.letter == 'L' || c.letter == 'O')
      keys += Ext(key::kF10);  // leave the item's field at once
    keys += Ext(key::kF1);
    t.host().Type(keys);
    t.Run("DEMO");
    // Only as many columns as the expected text has are compared. For O the text holds the name
    // given to Run, padded to eight characters: "DEMO    .GPT".
    EXPECT_EQ(t.Text(c.row, c.column, static_cast<int>(std::string(c.text).size())), c.text)
        << c.letter;
    EXPECT_EQ(t.Text(9, 2, 11), std::string("Selection ") + c.letter) << c.letter;
  }
}

// A box is three rows by five columns, and its label adds columns on the middle row only. F1's box
// covers rows 1 to 3, columns 0 to 4, and "=HELP" extends row 2 to column 9, so (2, 9) is F1 while
// (2, 10) and (1, 5) give 0, no key.
TEST(HelpBoxKeyAtTest, BoxesAndLabelsAreTheirKeys) {
  const struct {
    int row, column, key;
  } cases[] = {
      {1, 0, key::kF1}, {1, 4, key::kF1},    {3, 4, key::kF1},  {2, 9, key::kF1},
      {1, 5, 0},        {3, 5, 0},           {2, 10, 0},        {0, 0, 0},
      {4, 2, 0},        {2, 39, 0},          {2, 40, key::kF2}, {2, 63, key::kF2},
      {2, 64, 0},       {6, 44, key::kF4},   {7, 0, key::kF3},  {10, 24, key::kF5},
      {10, 25, 0},      {14, 45, key::kF8},  {17, 2, key::kF9}, {18, 66, key::kF10},
      {18, 67, 0},      {19, 40, key::kF10}, {20, 0, 0},        {23, 40, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HelpBoxKeyAt(c.row, c.column), c.key) << "row " << c.row << ", column " << c.column;
  }
}

// The click map must follow the frame as it comes and goes: in the last case F4 leaves the frame
// and two presses of F1 bring it back.
TEST_F(HelpFrameTest, ClicksMeanKeysOnlyWhileTheFrameIsShown) {
  const struct {
    std::string keys;
    bool clickable;
  } cases[] = {
      {"", false},  // the sign-on
      {"x", true},
      {"x" + Ext(key::kF1), true},  // the descriptions, still in the frame
      {"x" + Ext(key::kF4), false},
      {"x" + Ext(key::kF10), false},
      {"x" + Ext(key::kF4) + Ext(key::kF1) + Ext(key::kF1), true},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(c.keys);
    fresh.Run("DEMO");
    // The map is a function pointer, so the test compares identity; null means that clicks stand
    // for no key.
    const Host::ClickMap expected = c.clickable ? &HelpBoxKeyAt : nullptr;
    EXPECT_EQ(fresh.host().click_map_at_end, expected) << "keys of " << c.keys.size() << " bytes";
    // This is read after Run has returned, whereas click_map_at_end keeps what was set when the
    // keys ran out.
    EXPECT_EQ(fresh.host().click_map, nullptr) << "cleared on the way out";
  }
}

}  // namespace
}  // namespace planx
