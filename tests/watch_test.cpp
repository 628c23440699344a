// The print file changing on disk while a chart, the notes or the name
// list is shown (--watch): the frame starts again as its key would, with its
// scale and as far down as it was, and only when it waits for a key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/file_watch.h"
#include "host/keys.h"
#include "report_builder.h"
#include "scenario.h"
#include "temp_dir.h"

namespace planx {
namespace {

using namespace report_builder;

std::string Down(int times = 1) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += Ext(key::kDown);
  return keys;
}

// `count` pages named `prefix` 01, 02, ..., one planned day each.
std::string Jobs(const std::string& prefix, int count) {
  std::vector<std::string> pages;
  for (int i = 1; i <= count; ++i) {
    const std::string day =
        std::string(1, static_cast<char>('0' + i / 10)) + static_cast<char>('0' + i % 10);
    pages.push_back(
        Page(prefix + " " + day, {Activity("03/" + day + "/87 08:00", "03/" + day + "/87 17:00")}));
  }
  return Pages(pages);
}

// One job whose page holds `count` flagged activities named TASK 01 to ...
std::string OneJob(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    const std::string number =
        std::string(1, static_cast<char>('0' + i / 10)) + static_cast<char>('0' + i % 10);
    lines.push_back(Activity("03/" + number + "/87 08:00", "03/" + number + "/87 17:00", "  ", ' ',
                             '*', prefix + " " + number));
  }
  return Pages({Page("ROOF", lines), Page("WALLS", {Note('*', "Studs")})});
}

// The text of rows 0 to 23 of the last screen.
std::vector<std::string> Rows(const Scenario& s) {
  std::vector<std::string> rows;
  for (int row = 0; row < 24; ++row) rows.push_back(s.Row(row));
  return rows;
}

// Runs `keys`, then the change of DEMO.PRT to `changed`, then `after`.
std::vector<std::string> RunWithChange(const std::string& original, const std::string& keys,
                                       const std::string& changed, const std::string& after = "") {
  Scenario s;
  s.WriteFile("DEMO.PRT", original);
  s.host().Type(keys);
  s.host().ChangeFile("DEMO.PRT", changed);
  s.host().Type(after);
  s.Run();
  return Rows(s);
}

std::vector<std::string> RunOn(const std::string& file, const std::string& keys) {
  Scenario s;
  s.WriteFile("DEMO.PRT", file);
  s.host().Type(keys);
  s.Run();
  return Rows(s);
}

// After the change the chart shows what its key, its scale key and its
// scrolling would show on the new file: the same rows, whatever the chart.
TEST(WatchTest, AChartStartsAgainWithItsScaleAndScrollPosition) {
  const struct {
    const char* name;
    std::string key;
  } cases[] = {
      {"summary", Ext(key::kF4)},
      {"allocation", Ext(key::kF5)},
      {"level", Ext(key::kF6)},
  };
  const std::string before = Jobs("OLD", 30);
  const std::string after = Jobs("NEW", 28);
  for (const auto& c : cases) {
    const std::string view = "-" + Down(3);
    EXPECT_EQ(RunWithChange(before, "x" + c.key + view, after), RunOn(after, "x" + c.key + view))
        << c.name;
  }
  const std::vector<std::string> rows =
      RunWithChange(before, "x" + Ext(key::kF4) + "-" + Down(3), after);
  EXPECT_EQ(rows[2].substr(68, 8), RunOn(after, "x" + Ext(key::kF4) + "-")[2].substr(68, 8));
  EXPECT_NE(rows[2].substr(68, 8), RunOn(after, "x" + Ext(key::kF4))[2].substr(68, 8))
      << "the scale kept is not the automatic one";
  EXPECT_EQ(rows[7].substr(0, 6), "NEW 04");
}

TEST(WatchTest, TheScrollPositionGoesAsFarAsTheNewRows) {
  const std::vector<std::string> rows =
      RunWithChange(Jobs("OLD", 40), "x" + Ext(key::kF4) + Down(20), Jobs("NEW", 18));
  // 18 rows, 16 on the screen: two rows down is as far as Down goes. The
  // scale kept is two coarser than the automatic one of the new file.
  EXPECT_EQ(rows, RunOn(Jobs("NEW", 18), "x" + Ext(key::kF4) + "--" + Down(2)));
  EXPECT_EQ(rows[22].substr(0, 6), "NEW 18");
}

TEST(WatchTest, TheJobChartAndTheNotesKeepTheirJob) {
  const std::string before = OneJob("OLD", 25);
  const std::string after = OneJob("NEW", 30);
  const struct {
    const char* name;
    std::string keys;
  } cases[] = {
      {"job chart", Ext(key::kF7) + "ROOF\r" + Down(2)},
      {"job chart again", Ext(key::kF7) + "ROOF\r" + Ext(key::kF8) + "+" + Down(4)},
      {"notes", Ext(key::kF7) + "ROOF\r" + Ext(key::kF9) + Down(3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunWithChange(before, "x" + c.keys, after), RunOn(after, "x" + c.keys)) << c.name;
  }
  const std::vector<std::string> notes =
      RunWithChange(before, "x" + Ext(key::kF7) + "ROOF\r" + Ext(key::kF9) + Down(3), after);
  EXPECT_EQ(notes[4].substr(2, 6), "NEW 04");
}

TEST(WatchTest, TheNameListShowsTheNewPages) {
  const std::string before = Jobs("OLD", 3);
  const std::string after = Jobs("NEW", 3);
  const std::vector<std::string> rows = RunWithChange(before, "x" + Ext(key::kF7) + "ZZZ\r", after);
  EXPECT_EQ(rows, RunOn(after, "x" + Ext(key::kF7)));
  EXPECT_EQ(rows[5].substr(5, 6), "NEW 01");
  // The name asked for then is found in the new file.
  EXPECT_EQ(
      RunWithChange(before, "x" + Ext(key::kF7) + "ZZZ\r", after, "NEW 02\r")[1].substr(13, 6),
      "NEW 02");
}

// A change while the frame is busy elsewhere (the help frame, a graph start
// or header edit, the context help) waits for the chart's own wait; a frame
// entered meanwhile reads the new file from the start anyway.
TEST(WatchTest, AChangeWaitsForTheChartsOwnWait) {
  const std::string before = Jobs("OLD", 20);
  const std::string after = Jobs("NEW", 20);
  const struct {
    const char* name;
    std::string keys, then;
  } cases[] = {
      {"help frame, then F4", "x", Ext(key::kF4)},
      {"header edit", "x" + Ext(key::kF4) + Down(2) + "H", Down()},
      {"graph start edit", "x" + Ext(key::kF4) + "G", "\r"},
      {"context help", "x" + Ext(key::kF4) + Down(1) + Ext(key::kF1), ""},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.WriteFile("DEMO.PRT", before);
    s.host().Type(c.keys);
    s.host().ChangeFile("DEMO.PRT", after);
    s.host().Type(c.then);
    s.Run();
    EXPECT_EQ(s.Row(7).substr(0, 3), "NEW") << c.name << "\n" << s.Row(2) << "\n" << s.Row(7);
  }
  // The header line typed before the change stays; the edit was not cut.
  Scenario s;
  s.WriteFile("DEMO.PRT", before);
  s.host().Type("x" + Ext(key::kF4) + "H" + "Hi");
  s.host().ChangeFile("DEMO.PRT", after);
  s.host().Type(" there" + Down());
  s.Run();
  EXPECT_EQ(s.Row(0).substr(1, 8), "Hi there");
  EXPECT_EQ(s.Row(7).substr(0, 3), "NEW");
}

TEST(WatchTest, OtherFramesAreNotRestarted) {
  const std::string before = Jobs("OLD", 3);
  const std::string after = Jobs("NEW", 3);
  const struct {
    const char* name;
    std::string keys;
  } cases[] = {
      {"sign-on", ""},
      {"help frame", "x"},
      {"configuration", "x" + Ext(key::kF10)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunWithChange(before, c.keys, after), RunOn(before, c.keys)) << c.name;
  }
}

// A file changed to one without activity lines (emptied, or only a page
// of text) shows what a fresh run on it shows, whatever the charts found
// in the old file.
TEST(WatchTest, AFileWithoutActivitiesChartsAsAFreshRun) {
  const std::string before = OneJob("OLD", 25);
  const struct {
    const char* name;
    std::string keys, after;  // before and after the change
  } cases[] = {
      {"summary", Ext(key::kF4), ""},
      {"summary after a changed job chart", Ext(key::kF7) + "ROOF\r", Ext(key::kF4)},
      {"allocation", Ext(key::kF5), ""},
      {"level", Ext(key::kF6), ""},
      {"summary after a job chart", Ext(key::kF7) + "ROOF\r" + Ext(key::kF4), ""},
      {"allocation after a job chart", Ext(key::kF7) + "ROOF\r" + Ext(key::kF5), ""},
  };
  for (const std::string& changed : {std::string(), std::string("JUST A NOTE\r\n")}) {
    for (const auto& c : cases) {
      EXPECT_EQ(RunWithChange(before, "x" + c.keys, changed, c.after),
                RunOn(changed, "x" + c.keys + c.after))
          << c.name << " on " << (changed.empty() ? "an empty file" : "a page of text");
    }
  }
}

// A key typed while a chart starts again for a changed file is kept: only
// the user's own commands discard the keys typed ahead. The keys come one
// step at a time, each when the program has used up those before it; the
// key after the change comes as the restarted chart first looks at the
// keyboard.
TEST(WatchTest, AKeyTypedDuringTheRestartIsKept) {
  const std::string change = "<change>";
  const struct {
    const char* name;
    std::vector<std::string> steps;
  } cases[] = {
      {"summary", {"x", Ext(key::kF4), change}},
      {"allocation", {"x", Ext(key::kF5), change}},
      {"level", {"x", Ext(key::kF6), Down(), change}},
      {"job chart", {"x", Ext(key::kF7), "ROOF\r", change}},
      {"notes", {"x", Ext(key::kF7), "ROOF\r", Ext(key::kF9), change}},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.WriteFile("DEMO.PRT", OneJob("OLD", 25));
    s.host().flush_discards_script = true;
    std::vector<std::string> steps = c.steps;
    steps.push_back(Ext(key::kF10));
    size_t next = 0;
    s.host().before_keyboard_use = [&](int) {
      if (s.host().KeysLeft() != 0 || next == steps.size()) return;
      if (steps[next] == change) {
        s.host().ChangeFile("DEMO.PRT", OneJob("NEW", 30));
      } else {
        s.host().Type(steps[next]);
      }
      ++next;
    };
    s.Run();
    EXPECT_EQ(next, steps.size()) << c.name;
    EXPECT_EQ(s.Row(2).substr(2, 6), "P=PLOT") << c.name << ": the configuration is shown";
  }
}

// Writes and closes files of `dir` `times` times: `name`, or in turn two
// neighbours of its name, so that the system queues one event for each
// (it merges an event into the same one just before it).
void WriteAndClose(const TempDir& dir, const std::string& name, long times) {
  for (long i = 0; i < times; ++i) {
    const std::string file = name.empty() ? (i % 2 ? "OTHER.A" : "OTHER.B") : name;
    close(open((dir / file).c_str(), O_WRONLY | O_CREAT, 0644));
  }
}

long QueuedEventsLimit() {
  long limit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  return limit;
}

// The watch tells the file's changes from those of its neighbours; when the
// system's queue of events overflowed, the file's own event may be among
// those it lost, and the watch counts that as a change.
TEST(FileWatchTest, AQueueOverflowCountsAsAChange) {
  const long limit = QueuedEventsLimit();
  if (limit <= 0 || limit > 1 << 20) GTEST_SKIP() << "no usable limit of queued events";
  const struct {
    const char* name;
    long neighbour_writes;
    long file_writes;
    bool changed;
  } cases[] = {
      {"a neighbour's writes", 3, 0, false},
      {"the file's own write", 3, 1, true},
      {"a neighbour's writes past the queue", limit + 10, 0, true},
      {"the file's write lost behind them", limit + 10, 1, true},
  };
  for (const auto& c : cases) {
    TempDir dir("planx-watch");
    FileWatch watch;
    ASSERT_TRUE(watch.Start(dir.path(), "P.PRT")) << c.name;
    WriteAndClose(dir, "", c.neighbour_writes);
    WriteAndClose(dir, "P.PRT", c.file_writes);
    EXPECT_EQ(watch.TakeEvents(), c.changed) << c.name;
    EXPECT_FALSE(watch.TakeEvents()) << c.name << ": the events are taken";
  }
}

}  // namespace
}  // namespace planx
