// Long work on a large print file: the screen is shown while a chart scans
// (STANDBY, the clock running), short work shows nothing more, and a
// termination signal ends a scan at once.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/keys.h"
#include "report_builder.h"
#include "scenario.h"
#include "shell/transfers.h"

namespace planx {
namespace {

using namespace report_builder;

// About 2 MB: one job page of planned hours, then three resource pages, so
// that every chart reads many blocks.
std::string LargeReport() {
  std::string job = "JOB ONE\r\n";
  const std::string line = Activity("03/10/87 08:00", "03/10/87 09:00", "  ", ' ', ' ',
                                    "A long enough description of the work");
  while (job.size() < 2'000'000) job += line;
  std::vector<std::string> pages = {job};
  for (const char* crew : {"CARPENTERS", "LABORERS", "ELECTRICIANS"}) {
    pages.push_back(Page(std::string("ACTIVITIES FOR ") + crew,
                         {Activity("03/10/87 08:00", "03/12/87 17:00", "  ", ' ', ' ',
                                   "Frame walls                                   3")}));
  }
  return Pages(pages);
}

const char kSmallReport[] = "JOB ONE\r\n03/10/87 08:00 03/10/87 09:00  Dig\r\n";

std::string RowOf(const std::array<Cell, kVisibleCells>& screen, int row) {
  std::string text;
  for (int column = 0; column < kScreenColumns; ++column)
    text.push_back(static_cast<char>(screen[row * kScreenColumns + column].ch));
  return text;
}

TEST(LongWorkTest, AScanShowsStandbyAndTheRunningClock) {
  Scenario s;
  s.WriteFile("DEMO.PRT", LargeReport());
  s.host().read_ms = 100;
  s.host().Type("x" + Ext(key::kF4));
  s.Run("DEMO");
  ASSERT_EQ(s.Text(1, 13, 4), "DEMO");  // the chart was drawn in the end

  int standby_screens = 0;
  std::set<std::string> clocks;
  for (const auto& screen : s.host().screens) {
    if (RowOf(screen, 1).substr(65, 7) != "STANDBY") continue;
    ++standby_screens;
    clocks.insert(RowOf(screen, 24).substr(59, 21));
    // The key was taken: the help frame is gone from the screen.
    EXPECT_EQ(RowOf(screen, 10), std::string(80, ' '));
  }
  const uint64_t ms = s.host().Milliseconds();
  EXPECT_GE(standby_screens, 3);
  EXPECT_GE(clocks.size(), 3u) << "the clock runs during the scan";
  // A few frames per second at most.
  EXPECT_LE(static_cast<uint64_t>(s.host().shows), ms / Planx::kProgressIntervalMs + 10);
}

TEST(LongWorkTest, ShortWorkShowsNothingMore) {
  // The same keys, with file reads that take no time and with reads that
  // take a little: the work of each key stays below the interval, all of it
  // together does not, and the program shows the screen as often.
  const std::string keys = "x" + Ext(key::kF4) + Ext(key::kF5) + Ext(key::kF4) + "+" +
                           Ext(key::kDown) + Ext(key::kF6) + Ext(key::kF4) + "-";
  int shows[2];
  for (int read_ms : {0, 50}) {
    Scenario s;
    s.WriteFile("DEMO.PRT", kSmallReport);
    s.host().read_ms = read_ms;
    s.host().Type(keys);
    s.Run("DEMO");
    if (read_ms != 0) {
      EXPECT_GT(s.host().Milliseconds(), 2 * Planx::kProgressIntervalMs);
    }
    shows[read_ms == 0 ? 0 : 1] = s.host().shows;
    for (const auto& screen : s.host().screens)
      EXPECT_NE(RowOf(screen, 1).substr(65, 7), "STANDBY") << read_ms;
  }
  EXPECT_EQ(shows[0], shows[1]);
}

// The file reads of a run on `report` up to the help frame, before any key
// of a chart.
int ReadsBeforeTheFirstFrame(const std::string& report) {
  Scenario before;
  before.WriteFile("DEMO.PRT", report);
  before.host().Type("x");
  before.Run("DEMO");
  return before.host().reads;
}

TEST(LongWorkTest, ATerminationSignalEndsTheScanAtOnce) {
  const struct {
    const char* name;
    std::string keys;
  } cases[] = {
      {"F4", Ext(key::kF4)},
      {"F5", Ext(key::kF5)},
      {"F6", Ext(key::kF6)},
      {"F7 search", Ext(key::kF7) + "NOSUCH\r"},
  };
  const std::string report = LargeReport();
  for (const auto& c : cases) {
    // A signal during the third read of the chart.
    const int signal_read = ReadsBeforeTheFirstFrame(report) + 3;

    Scenario s;
    s.WriteFile("DEMO.PRT", report);
    s.host().terminate_at_read = signal_read;
    s.host().Type("x" + c.keys + Ext(key::kF4) + Ext(key::kF5));
    EXPECT_EQ(s.Run("DEMO"), 128 + 15) << c.name;
    EXPECT_EQ(s.host().reads, signal_read) << c.name << ": no block read after the signal";
    EXPECT_FALSE(HeldOpen(s.directory() + "/DEMO.GPT")) << c.name;
    EXPECT_FALSE(HeldOpen(s.directory() + "/DEMO.GKB")) << c.name;
    EXPECT_GE(s.host().KeysLeft(), 4u) << c.name << ": the keys typed ahead start nothing";
  }
}

// A print file large enough to be scanned in pieces on several threads:
// the other threads stop reading at the signal too.
TEST(LongWorkTest, ATerminationSignalEndsTheScanOfEveryThread) {
  const std::string line = Activity("03/10/87 08:00", "03/10/87 09:00", "  ", ' ', ' ',
                                    "A long enough description of the work");
  std::string page = "JOB ONE\r\n";
  while (page.size() < 4000) page += line;
  std::string report;
  while (report.size() < 24'000'000) report += page + "\f\r\n";

  const int signal_read = ReadsBeforeTheFirstFrame(report) + 8;

  Scenario s;
  s.WriteFile("DEMO.PRT", report);
  s.host().terminate_at_read = signal_read;
  s.host().Type("x" + Ext(key::kF4));
  EXPECT_EQ(s.Run("DEMO"), 128 + 15);
  // At most the reads that were under way on the other threads.
  EXPECT_LE(s.host().reads - signal_read, 8) << "reads after the signal";
}

TEST(LongWorkTest, ThePageCallbackNeverLeavesTheProgram) {
  Scenario s;
  s.WriteFile("DEMO.PRT", kSmallReport);
  s.host().termination_signal = 15;
  Planx program(s.host());
  EXPECT_NO_THROW(program.print_source.PageSkipped());
  uint8_t block[kBlockSize];
  EXPECT_EQ(program.print_source.ReadBlock(0, block), 0u) << "a signal ends the file";
}

}  // namespace
}  // namespace planx
