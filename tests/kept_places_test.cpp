// Redraws deep in a long chart go on from the places that the chart kept
// as it passed its rows: they show exactly what a reading from the start of
// the file shows, and they read about as much as a redraw near the top.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/fake_host.h"
#include "host/keys.h"
#include "report_builder.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"
#include "temp_dir.h"
#include "test_helpers.h"

namespace planx {
namespace {

using namespace report_builder;

// ---- The print file

class ReportMaker {
 public:
  explicit ReportMaker(unsigned seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::string Date() {
    char text[48];  // room for any int the compiler cannot rule out
    std::snprintf(text, sizeof text, "%02d/%02d/87 %02d:%02d", 3 + Below(3), 1 + Below(28),
                  Below(24), Below(4) * 15);
    return text;
  }

  // An activity line with random dates (the finish not before the start
  // in most), markers, colour and flag; an amount in columns 76 to 79.
  std::string Line() {
    static const char* const kMarkers[] = {"  ", "* ", "**", " *"};
    std::string start = Date();
    std::string finish = Date();
    if (Below(8) != 0 && CompareSpanTexts(reinterpret_cast<const uint8_t*>(finish.data()),
                                          reinterpret_cast<const uint8_t*>(start.data())) < 0)
      std::swap(start, finish);
    const char colour = Below(6) == 0 ? static_cast<char>('1' + Below(9)) : ' ';
    const char flag = Below(7) == 0 ? '*' : ' ';
    char amount[8];
    std::snprintf(amount, sizeof amount, "%4d", Below(5) == 0 ? 0 : Below(3000));
    std::string text = "Task " + std::to_string(Below(1000));
    text.resize(46, ' ');
    if (Below(10) == 0) amount[0] = '-';
    return Activity(start, finish, kMarkers[Below(4)], colour, flag, text + amount);
  }

  std::vector<std::string> Lines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
      lines.push_back(Below(5) == 0 ? "  a remark of " + std::to_string(Below(99)) + "\r\n"
                                    : Line());
    return lines;
  }

  std::string JobHeading(int job) {
    char heading[40];
    std::snprintf(heading, sizeof heading, "J%06d JOB %d", job, Below(100));
    return heading;
  }

  // Job pages with a resource block after every tenth: resource pages,
  // a subtotal, and a clear or total page now and then; a long job page
  // (J000040) in the middle.
  std::string Report(int jobs) {
    std::vector<std::string> pages{Page("TITLE PAGE", {"  a project\r\n"})};
    for (int job = 1; job <= jobs; ++job) {
      pages.push_back(Page(JobHeading(job), Lines(job == kLongJob ? 4000 : 2 + Below(12))));
      if (job % 10 != 0) continue;
      pages.push_back(Page("ACTIVITIES DRW GROUP " + std::to_string(job), {}));
      for (int r = Below(4); r < 5; ++r)
        pages.push_back(Page("ACTIVITIES FOR CREW " + std::to_string(r), Lines(1 + Below(8))));
      pages.push_back(Page("ACTIVITIES SUB GROUP", {}));
      if (Below(3) == 0) pages.push_back(Page("ACTIVITIES CLR", {}));
      if (Below(3) == 0) pages.push_back(Page("ACTIVITIES TOT SO FAR", {}));
    }
    return Pages(pages);
  }

  static constexpr int kLongJob = 40;

 private:
  std::mt19937 random_;
};

// ---- Runs

// The fake host that counts the bytes read from files before each key is
// taken, and may rewrite the print file once when a given number of keys
// is left.
class CountingHost : public FakeHost {
 public:
  using FakeHost::FakeHost;

  HostStatus ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t* got) override {
    const HostStatus status = FakeHost::ReadFile(file, offset, buffer, count, got);
    bytes_read += *got;
    return status;
  }
  int ReadKeyByte() override {
    read_before_key.push_back(bytes_read);
    if (screen != nullptr) {
      std::array<Cell, kVisibleCells> cells;
      std::copy(screen->cells, screen->cells + kVisibleCells, cells.begin());
      if (screens_at_keys.empty() || screens_at_keys.back() != cells)
        screens_at_keys.push_back(cells);
    }
    if (rewrite && KeysLeft() == rewrite_at) {
      rewrite();
      rewrite = nullptr;
    }
    return FakeHost::ReadKeyByte();
  }

  // The program's screen: its cells as they stand when a key is taken are
  // noted whenever they differ from the last noted.
  const Screen* screen = nullptr;
  std::vector<std::array<Cell, kVisibleCells>> screens_at_keys;
  std::atomic<uint64_t> bytes_read{0};
  std::vector<uint64_t> read_before_key;
  std::function<void()> rewrite;
  size_t rewrite_at = 0;
};

struct KeyRun {
  std::vector<std::array<Cell, kVisibleCells>> screens;
  std::vector<uint64_t> read_before_key;
};

KeyRun RunKeys(const std::string& directory, const std::string& keys, bool keep_places,
               std::function<void()> rewrite = nullptr, size_t rewrite_at = 0) {
  CountingHost host(directory + "/");
  host.SetFileSettleMs(0);
  host.rewrite = std::move(rewrite);
  host.rewrite_at = rewrite_at;
  host.Type(keys);
  Planx program(host);
  program.chart.keep_places = keep_places;
  host.screen = &program.screen;
  program.Run("DEMO");
  return KeyRun{host.screens_at_keys, host.read_before_key};
}

struct Chart {
  const char* name;
  std::string entry;  // after the sign-on key
};

const Chart kCharts[] = {
    {"F4 summary", Ext(key::kF4)},
    {"F5 allocation", Ext(key::kF5)},
    {"F6 level", Ext(key::kF6)},
    {"F7 job", Ext(key::kF7) + "J000040\r"},
};

// A random command of the key loop: mostly runs of Down, then the keys
// that redraw.
std::string RandomCommand(ReportMaker& random) {
  switch (random.Below(10)) {
    case 0:
    case 1:
    case 2: {
      std::string downs;
      for (int i = 1 + random.Below(60); i > 0; --i) downs += Ext(key::kDown);
      return downs;
    }
    case 3: return Ext(key::kUp);
    case 4: return Ext(key::kPgUp);
    case 5: return random.Below(4) == 0 ? Ext(key::kHome) : Ext(key::kUp) + Ext(key::kUp);
    case 6: return random.Below(2) == 0 ? Ext(key::kLeft) : Ext(key::kRight);
    case 7:
      return random.Below(2) == 0 ? std::string("\t") + Ext(key::kShiftTab) + Ext(key::kLeft)
                                  : Ext(key::kShiftTab) + std::string("\t");
    case 8: return "+";
    default: return "-";
  }
}

class KeptPlacesTest : public testing::Test {
 protected:
  void SetUp() override {
    ReportMaker maker(7);
    report_ = maker.Report(2000);
    std::ofstream(directory_.path() + "/DEMO.PRT", std::ios::binary) << report_;
  }

  TempDir directory_;
  std::string report_;
};

// Random commands from random depths give the screens of the plain
// reading, key by key.
TEST_F(KeptPlacesTest, RedrawsShowWhatReadingFromTheStartShows) {
  ReportMaker random(11);
  for (const Chart& chart : kCharts) {
    for (int round = 0; round < 4; ++round) {
      std::string keys = "x" + chart.entry;
      for (int i = 0; i < 60; ++i) keys += RandomCommand(random);
      const KeyRun kept = RunKeys(directory_.path(), keys, true);
      const KeyRun plain = RunKeys(directory_.path(), keys, false);
      ASSERT_GT(plain.screens.size(), 40u) << chart.name;
      ASSERT_EQ(kept.screens.size(), plain.screens.size()) << chart.name << ", round " << round;
      for (size_t s = 0; s < plain.screens.size(); ++s)
        ASSERT_TRUE(kept.screens[s] == plain.screens[s])
            << chart.name << ", round " << round << ", screen " << s;
    }
  }
}

// A rewrite of the file while the chart stands deep in it (another version
// of the same size, its pages of other lengths) leaves nothing of the
// places kept before it.
TEST_F(KeptPlacesTest, ARewrittenFileIsReadAfresh) {
  ReportMaker maker(23);
  std::string rewritten = maker.Report(2300);
  rewritten.resize(report_.size());
  const std::string path = directory_.path() + "/DEMO.PRT";
  for (const Chart& chart : kCharts) {
    std::string deep;
    for (int i = 0; i < 150; ++i) deep += Ext(key::kDown);
    const std::string after = Ext(key::kUp) + Ext(key::kUp) + "+" + Ext(key::kHome);
    const std::string keys = "x" + chart.entry + deep + after;
    std::ofstream(path, std::ios::binary) << report_;
    const auto rewrite = [&] { std::ofstream(path, std::ios::binary) << rewritten; };
    const KeyRun kept = RunKeys(directory_.path(), keys, true, rewrite, after.size());
    std::ofstream(path, std::ios::binary) << report_;
    const KeyRun plain = RunKeys(directory_.path(), keys, false, rewrite, after.size());
    ASSERT_EQ(kept.screens.size(), plain.screens.size()) << chart.name;
    for (size_t s = 0; s < plain.screens.size(); ++s)
      ASSERT_TRUE(kept.screens[s] == plain.screens[s]) << chart.name << ", screen " << s;
  }
  std::ofstream(path, std::ios::binary) << report_;
}

// Up deep in the chart reads no more than Up near the top and a few blocks
// more, while reading from the start would take most of the file.
TEST_F(KeptPlacesTest, ARedrawDeepDownReadsAsMuchAsOneNearTheTop) {
  for (const Chart& chart : kCharts) {
    const int depth = std::string(chart.name) == "F7 job" ? 3500 : 1500;
    std::string keys = "x" + chart.entry + Ext(key::kDown) + Ext(key::kUp);
    const size_t near_top = keys.size() - 2;  // the key byte before Up's scan code
    for (int i = 0; i < depth; ++i) keys += Ext(key::kDown);
    keys += Ext(key::kUp);
    const size_t deep = keys.size() - 2;
    keys += Ext(key::kUp);
    const KeyRun run = RunKeys(directory_.path(), keys, true);
    ASSERT_GT(run.read_before_key.size(), deep + 3) << chart.name;
    // Key byte i is taken after read_before_key[i]: Up's work lies between
    // its scan code and the next key.
    const auto cost = [&run](size_t at) {
      return run.read_before_key[at + 2] - run.read_before_key[at + 1];
    };
    SCOPED_TRACE(chart.name);
    const uint64_t top = cost(near_top);
    const uint64_t deep_cost = cost(deep);
    EXPECT_LE(deep_cost, top + 2 * 64 * 1024) << "near the top: " << top;
  }
}

}  // namespace
}  // namespace planx
