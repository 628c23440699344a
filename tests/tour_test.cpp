// The tour shipped in examples/TOUR.GKB, replayed as the command file of the
// demo project: every frame comes up under its caption, in order, and stays
// long enough to be seen; the run ends in the help frame with return code 0.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/keys.h"
#include "scenario.h"

namespace planx {
namespace {

std::string Source(const std::string& path) {
  std::ifstream in(std::string(PLANX_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using ShownScreen = std::array<Cell, kVisibleCells>;

std::string Text(const ShownScreen& screen, int row, int column, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i)
    text.push_back(static_cast<char>(screen[row * 80 + column + i].ch));
  return text;
}

// The caption that the tour writes at row 24, column 34.
std::string Caption(const ShownScreen& screen) { return Text(screen, 24, 34, 24); }

// The second of the day that the clock at row 24 shows ("HH:MM:SS" from
// column 71).
int ClockSecond(const ShownScreen& screen) {
  const std::string t = Text(screen, 24, 71, 8);
  return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 +
         std::stoi(t.substr(6, 2));
}

struct Step {
  const char* caption;  // 24 characters, as in the file
  int row, column;
  const char* text;  // what the frame of the step shows there
};

const Step kSteps[] = {
    {"TOUR: SIGN-ON SCREEN    ", 20, 5, "Press any key to continue"},
    {"TOUR: HELP FRAME        ", 0, 0, "H E L P"},
    {"TOUR: F1 DESCRIPTIONS   ", 3, 7, "This is HELP HELP"},
    {"TOUR: F4 PROJECT SUMMARY", 7, 0, "HILLTOP HOUSE MASTER SCHEDULE \xB3"},
    {"TOUR: F4 PGDN NEXT ROWS ", 7, 0, "PLUMBING ROUGH-IN             \xB3"},
    {"TOUR: F5 ALLOCATION     ", 1, 0, "RESOURCE ALLOCATION FOR PROJECT: DEMO"},
    {"TOUR: F6 RESOURCE LEVEL ", 1, 0, "RESOURCE LEVEL FOR PROJECT: DEMO"},
    {"TOUR: F7 LIST OF NAMES  ", 5, 5, "HILLTOP HOUSE MASTER SCHEDULE"},
    {"TOUR: F7 ROOF AND ENTER ", 1, 12, "[ROOF "},
    {"TOUR: F7 JOB ROOFING    ", 1, 0, "NAME       : ROOFING"},
    {"TOUR: F8 SAME JOB AGAIN ", 1, 0, "NAME       : ROOFING"},
    {"TOUR: F9 JOB NOTES      ", 4, 0, "A SHINGLES"},
    {"TOUR: F10 CONFIGURATION ", 2, 2, "P=PLOT CHARACTER SELECTION"},
    {"TOUR: F1 BACK TO HELP   ", 0, 0, "H E L P"},
};

// The demo project with the tour as its command file; returns the tour.
std::string WriteDemoWithTour(Scenario& s) {
  for (const char* name : {"DEMO.PRT", "DEMO.STA"})
    s.WriteFile(name, Source(std::string("examples/") + name));
  const std::string tour = Source("examples/TOUR.GKB");
  s.WriteFile("DEMO.GKB", tour);
  return tour;
}

TEST(TourTest, ShowsEveryFrameOfTheDemoInTurnAndEndsInTheHelpFrame) {
  Scenario s;
  const std::string tour = WriteDemoWithTour(s);
  ASSERT_FALSE(tour.empty());
  EXPECT_EQ(s.Run("DEMO"), 0);

  const std::vector<ShownScreen>& screens = s.host().screens;
  size_t at = 0;
  for (const Step& step : kSteps) {
    const std::string text = step.text;
    auto matches = [&](const ShownScreen& screen) {
      return Caption(screen) == step.caption &&
             Text(screen, step.row, step.column, text.size()) == text;
    };
    while (at < screens.size() && !matches(screens[at])) ++at;
    ASSERT_LT(at, screens.size()) << "never shown after the step before: " << step.caption;
    // The frame stays up while the clock moves on by two seconds at least.
    const int first_second = ClockSecond(screens[at]);
    while (at + 1 < screens.size() && matches(screens[at + 1])) ++at;
    EXPECT_GE(ClockSecond(screens[at]) - first_second, 2) << step.caption;
  }

  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");
  EXPECT_EQ(s.Text(24, 34, 24), "TOUR ENDED: YOUR KEYS   ");
  // The tour types no key into a recording and prints nothing.
  EXPECT_EQ(s.ReadFile("DEMO.GKB"), tour);
  EXPECT_EQ(s.ReadFile("DEMO.GPT"), "");
}

// The tour replayed to its end: the configuration frame offers the command
// file, and K records on at the end of the tour.
TEST(TourTest, KeysAfterTheTourRecordOnAtItsEnd) {
  Scenario s;
  const std::string tour = WriteDemoWithTour(s);
  ASSERT_FALSE(tour.empty());
  s.host().Type(Ext(key::kF10));
  EXPECT_EQ(s.Run("DEMO"), 0);
  EXPECT_EQ(s.Text(16, 42, 23), "COMMAND FILE GENERATION");

  Scenario recorded;
  WriteDemoWithTour(recorded);
  recorded.host().Type(Ext(key::kF10) + "K" + "z");
  EXPECT_EQ(recorded.Run("DEMO"), 0);
  EXPECT_EQ(recorded.ReadFile("DEMO.GKB"), tour + "\\;\r\nz");
}

}  // namespace
}  // namespace planx
