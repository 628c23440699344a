// The frame table held against what the program does: each function key of
// a frame enters that frame, which waits with its own key, and where it
// waits F1, F2 and F3 do what the table says.
#include "shell/frame_table.h"

#include <gtest/gtest.h>

#include <string>

#include "host/keys.h"
#include "scenario.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";
// Chooses the job, then leaves it for another frame.
const std::string kJobChosen = "x" + Ext(key::kF7) + "JOB ONE\r" + Ext(key::kF4);

struct Shown {
  int row, column;
  const char* text;
};

struct FrameCase {
  int key;
  std::string keys;  // from the sign-on into the frame
  Shown frame;       // what the frame shows when it is entered
  int waits_with;    // its current_frame_key while it waits
  Shown help;        // what F1 shows there
  bool prints;       // F2 prints; otherwise it beeps
  bool fixup;        // F3 starts a fixup; otherwise it beeps
};

const Shown kChartCommands{23, 0, "F2=Print F3=Fixup H=Header +-=Scale Pg"};
const Shown kNamedChartCommands{23, 70, "N=Set name"};

// clang-format off
const FrameCase kCases[] = {
    // The program starts in the help frame.
    {key::kF1, "x", {0, 0, "H E L P"}, key::kF1, {3, 7, "This is HELP HELP"}, false, true},
    {key::kF4, "x" + Ext(key::kF4), {1, 0, "PROJECT    : DEMO"}, key::kF4, kChartCommands,
     true, true},
    {key::kF5, "x" + Ext(key::kF5), {1, 0, "RESOURCE ALLOCATION FOR PROJECT: DEMO"}, key::kF5,
     kChartCommands, true, true},
    {key::kF6, "x" + Ext(key::kF6), {1, 0, "RESOURCE LEVEL FOR PROJECT: DEMO"}, key::kF6,
     kChartCommands, true, true},
    {key::kF7, "x" + Ext(key::kF7) + "JOB ONE\r", {1, 0, "NAME       : JOB ONE"}, key::kF7,
     kNamedChartCommands, true, true},
    {key::kF8, kJobChosen + Ext(key::kF8), {1, 0, "NAME       : JOB ONE"}, key::kF7,
     kNamedChartCommands, true, true},
    {key::kF9, kJobChosen + Ext(key::kF9), {3, 0, "Notes:"}, key::kF9, kNamedChartCommands,
     true, true},
    // F1 explains the configuration item chosen last.
    {key::kF10, "x" + Ext(key::kF10) + "N", {2, 2, "P=PLOT CHARACTER SELECTION"}, key::kF10,
     {12, 4, "reference flag"}, false, false},
};
// clang-format on

std::string TextAt(Scenario& s, const Shown& shown) {
  return s.Text(shown.row, shown.column, static_cast<int>(std::string(shown.text).size()));
}

// Runs the program on `keys` to their end, in a fresh folder.
void RunWith(Scenario& s, const std::string& keys) {
  s.WriteFile("DEMO.PRT", kReport);
  s.host().Type(keys);
  s.Run("DEMO");
}

TEST(FrameTableTest, EachFrameKeyEntersItsFrame) {
  for (const FrameCase& c : kCases) {
    SCOPED_TRACE(c.key);
    Scenario s;
    RunWith(s, c.keys);
    EXPECT_EQ(TextAt(s, c.frame), c.frame.text);
    EXPECT_EQ(s.program().shell.current_frame_key, c.waits_with);
    EXPECT_EQ(s.host().bells, 0);
  }
}

TEST(FrameTableTest, F1ExplainsTheWaitingFrame) {
  for (const FrameCase& c : kCases) {
    SCOPED_TRACE(c.key);
    Scenario s;
    RunWith(s, c.keys + Ext(key::kF1));
    EXPECT_EQ(TextAt(s, c.help), c.help.text);
    EXPECT_EQ(TextAt(s, c.frame), c.frame.text);  // still in the frame
  }
}

TEST(FrameTableTest, F2PrintsWhereTheFrameAllowsIt) {
  for (const FrameCase& c : kCases) {
    SCOPED_TRACE(c.key);
    Scenario s;
    RunWith(s, c.keys + Ext(key::kF2));
    EXPECT_EQ(!s.host().printed[0].empty(), c.prints);
    EXPECT_EQ(s.host().bells, c.prints ? 0 : 1);
  }
}

TEST(FrameTableTest, F3StartsAFixupWhereTheFrameAllowsIt) {
  for (const FrameCase& c : kCases) {
    SCOPED_TRACE(c.key);
    Scenario s;
    // A fixup types Q over the top left corner and ends with the second F3.
    RunWith(s, c.keys + Ext(key::kF3) + "Q" + Ext(key::kF3));
    EXPECT_EQ(s.Text(0, 0, 1) == "Q", c.fixup);
    EXPECT_EQ(s.host().bells == 0, c.fixup);
  }
}

// The keys that act inside the waiting frame enter none; every other row
// enters one, and each key finds its own row.
TEST(FrameTableTest, OnlyPrintAndFixupEnterNoFrame) {
  for (int n = 1; n <= 10; ++n) {
    const int key = key::FunctionKey(n);
    const FrameRow* row = FrameRowOf(key);
    ASSERT_NE(row, nullptr) << n;
    EXPECT_EQ(row->key, key);
    EXPECT_EQ(row->enter == nullptr, key == key::kF2 || key == key::kF3) << n;
  }
  for (int key : {0, key::kF1 - 1, key::kF10 + 1, key::kShiftF1, key::kEsc})
    EXPECT_EQ(FrameRowOf(key), nullptr) << key;
}

}  // namespace
}  // namespace planx
