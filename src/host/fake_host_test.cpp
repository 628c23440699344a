/*
 * Checks the fake host itself, since other tests rely on its clock, its screen record and its
 * leaving the process alone. The clock and signal tests reach the fake through a Scenario, while
 * the screen test builds one directly on a temporary folder. Each case or loop pass gets a new
 * host, so counts and times start from zero.
 */
#include "host/fake_host.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <string>
#include <tuple>

#include "scenario.h"
#include "temp_dir.h"

namespace planx {
namespace {

// Makes a tuple of the time's parts, so that one comparison covers the whole date and time.
auto Fields(const HostTime& t) {
  return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

TEST(FakeHostClockTest, MovesOnThroughDaysMonthsAndYears) {
  struct Case {
    const char* name;
    HostTime from;
    int advance_seconds;  // AdvanceSeconds, then
    int wait_ms;          // WaitForInput
    HostTime to;
  };
  // The last case waits 2500 ms from 23:59:59: two whole seconds reach the clock, giving 00:00:01,
  // and 500 ms stay uncounted there. The check on Milliseconds still sees all 2500.
  const Case cases[] = {
      {"over midnight", {1987, 6, 15, 23, 59, 50}, 15, 0, {1987, 6, 16, 0, 0, 5}},
      {"over a 31-day month end", {1987, 3, 31, 23, 59, 59}, 1, 0, {1987, 4, 1, 0, 0, 0}},
      {"over a 30-day month end", {1987, 4, 30, 23, 0, 0}, 3600, 0, {1987, 5, 1, 0, 0, 0}},
      {"over February's end", {1987, 2, 28, 23, 59, 59}, 1, 0, {1987, 3, 1, 0, 0, 0}},
      {"into a leap day", {1988, 2, 28, 23, 59, 59}, 1, 0, {1988, 2, 29, 0, 0, 0}},
      {"over the year end", {1987, 12, 31, 23, 59, 30}, 40, 0, {1988, 1, 1, 0, 0, 10}},
      {"waiting over the month end", {1987, 3, 31, 23, 59, 59}, 0, 2500, {1987, 4, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Scenario s;
    FakeHost& host = s.host();
    host.clock = c.from;
    host.AdvanceSeconds(c.advance_seconds);
    host.WaitForInput(c.wait_ms);
    EXPECT_EQ(Fields(host.Now()), Fields(c.to)) << c.name;
    EXPECT_EQ(host.Milliseconds(), c.advance_seconds * 1000u + c.wait_ms) << c.name;
  }
}

// Tests build fake hosts by the hundred in one process; none of them may
// change how the process treats a broken pipe.
TEST(FakeHostTest, BuildingOneAndRunningTheProgramLeaveSigpipeAsItWas) {
  struct sigaction saved;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &saved), 0);
  // Both settings are tried because a host that set one of them itself would go unnoticed if the
  // process already had it.
  for (const auto disposition : {SIG_DFL, SIG_IGN}) {
    signal(SIGPIPE, disposition);
    {
      // The inner block destroys the scenario before the signal is looked at, so its teardown is
      // covered as well.
      Scenario s;
      s.WriteFile("DEMO.PRT", "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f");
      s.Run();
      // Shows that the program really ran and read the file, without which the signal check would
      // prove little.
      EXPECT_EQ(s.Text(19, 5, 36), "Project \"DEMO    \" has been selected");
    }
    struct sigaction now;
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, disposition)
        << (disposition == SIG_DFL ? "default" : "ignored") << " SIGPIPE was changed";
  }
  sigaction(SIGPIPE, &saved, nullptr);
}

// Screens shown A, A, B, A, then C once the keys ran out: every change is
// kept, or only the last screen; C comes too late for either.
TEST(FakeHostTest, KeepsEachChangedScreenOrOnlyTheLast) {
  // Every cell holds the same character, so any one row tells which screen was kept.
  auto screen_of = [](char ch) {
    std::array<Cell, kVisibleCells> cells;
    cells.fill(Cell{static_cast<uint8_t>(ch), 7});
    return cells;
  };
  for (const bool last_only : {false, true}) {
    TempDir folder;
    FakeHost host(folder.path() + "/");
    host.last_screen_only = last_only;
    int row = 0;
    for (const char ch : {'A', 'A', 'B', 'A'})
      host.Show(screen_of(ch).data(), CursorState{row++, 3});
    host.InputEnded();
    host.Show(screen_of('C').data(), CursorState{9, 9});
    EXPECT_EQ(host.shows, 4) << last_only;
    // A, A, B, A leaves three screens, as only the second A equals the one before it.
    EXPECT_EQ(host.screens.size(), last_only ? 1u : 3u) << last_only;
    EXPECT_EQ(host.Row(24), std::string(kScreenColumns, 'A')) << last_only;
    EXPECT_EQ(host.last_cursor, (CursorState{3, 3})) << last_only;
  }
}

}  // namespace
}  // namespace planx
