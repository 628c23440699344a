// Entering a chart again on an unchanged print file reuses what its span scan
// found; any change of the file makes the chart read it afresh, also a
// rewrite that leaves the file's size and modification time as they were.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "report_builder.h"
#include "scenario.h"
#include "temp_dir.h"
#include "host/keys.h"
#include "host/system_host.h"
#include "report/piece_scan.h"

namespace planx {
namespace {

using namespace report_builder;

// A title page, then one resource page whose activity line a rewrite changes;
// both versions have the same size.
std::string Project(const char* start) {
  return Pages({Page("TITLE PAGE", {"nothing to chart\r\n"}),
                Page("ACTIVITIES FOR CRANE", {Activity(start, "03/20/87 17:00")})});
}

// The fake host that rewrites the print file once, when the keys left come
// down to `keys_left`.
class RewritingHost : public FakeHost {
 public:
  RewritingHost(std::string directory, size_t keys_left, std::function<void()> rewrite)
      : FakeHost(std::move(directory)), keys_left_(keys_left), rewrite_(std::move(rewrite)) {}
  int ReadKeyByte() override {
    if (rewrite_ && KeysLeft() == keys_left_) {
      rewrite_();
      rewrite_ = nullptr;
    }
    return FakeHost::ReadKeyByte();
  }

 private:
  size_t keys_left_;
  std::function<void()> rewrite_;
};

struct Case {
  const char* name;
  int chart_key;
  bool settled;         // the file is old enough when a scan reads it
  bool rewrite;         // rewritten (same size, same modification time) between the entries
  const char* expected;  // the GRAPH START shown after the second entry
};

class ScanCacheTest : public testing::TestWithParam<Case> {};

TEST_P(ScanCacheTest, SecondEntryShowsTheFileAsItIsThen) {
  const Case& c = GetParam();
  Scenario scenario;  // only for its temporary folder
  const std::string path = scenario.directory() + "/DEMO.PRT";
  scenario.WriteFile("DEMO.PRT", Project("03/10/87 08:00"));
  const auto modified = std::filesystem::last_write_time(path);
  constexpr int kSettleMs = 50;
  if (c.settled) std::this_thread::sleep_for(std::chrono::milliseconds(3 * kSettleMs));

  const std::string second_entry = Ext(c.chart_key);
  RewritingHost host(scenario.directory() + "/", second_entry.size(), [&] {
    if (!c.rewrite) return;
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << Project("03/12/87 09:30");
    std::filesystem::last_write_time(path, modified);
    // Settled again: only the file's identity can tell the change.
    if (c.settled) std::this_thread::sleep_for(std::chrono::milliseconds(3 * kSettleMs));
  });
  host.SetFileSettleMs(kSettleMs);
  host.Type("x" + Ext(c.chart_key) + second_entry);
  Planx program(host);
  program.Run("DEMO");
  ASSERT_EQ(std::filesystem::file_size(path), Project("03/10/87 08:00").size());
  EXPECT_EQ(host.Row(2).substr(0, 27), std::string("GRAPH START: ") + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Charts, ScanCacheTest,
    testing::Values(Case{"SummaryUnchanged", key::kF4, true, false, "03/10/87 08:00"},
                    Case{"SummaryRewritten", key::kF4, true, true, "03/12/87 09:30"},
                    Case{"SummaryRewrittenWhileFresh", key::kF4, false, true, "03/12/87 09:30"},
                    Case{"AllocationUnchanged", key::kF5, true, false, "03/10/87 08:00"},
                    Case{"AllocationRewritten", key::kF5, true, true, "03/12/87 09:30"},
                    Case{"LevelRewritten", key::kF6, true, true, "03/12/87 09:30"}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The job search past its list page is kept too: a rewrite of the same
// size and time that swaps two job pages makes the second search find the
// job where it is now.
TEST(ScanCache, JobSearchFindsTheJobWhereTheRewriteMovedIt) {
  auto project = [](const char* first, const char* second) {
    std::vector<std::string> pages;
    // Past the second list page, which the search after the first entry's
    // empty one asks for.
    for (int i = 1; i <= 80; ++i) pages.push_back(Page(PageName(i), {}));
    pages.push_back(Page(first, {Activity("03/10/87 08:00", "03/11/87 17:00")}));
    pages.push_back(Page(second, {Activity("04/10/87 08:00", "04/11/87 17:00")}));
    return Pages(pages);
  };
  for (const bool rewrite : {false, true}) {
    SCOPED_TRACE(rewrite ? "rewritten" : "unchanged");
    Scenario scenario;
    const std::string path = scenario.directory() + "/DEMO.PRT";
    scenario.WriteFile("DEMO.PRT", project("JOB B", "JOB A"));
    const auto modified = std::filesystem::last_write_time(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::string entry = Ext(key::kF7) + "JOB A\r";
    RewritingHost host(scenario.directory() + "/", entry.size(), [&] {
      if (!rewrite) return;
      std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << project("JOB A", "JOB B");
      std::filesystem::last_write_time(path, modified);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    host.SetFileSettleMs(50);
    host.Type("x" + entry + entry);
    Planx program(host);
    program.Run("DEMO");
    EXPECT_TRUE(program.job.KeptSearch.valid);
    EXPECT_EQ(host.Row(1).substr(13, 5), "JOB A");
    EXPECT_EQ(host.Row(2).substr(0, 27),
              std::string("GRAPH START: ") + (rewrite ? "03/10/87 08:00" : "04/10/87 08:00"));
  }
}

// The second entry took the scan of the rest of the file from the first: the
// kept result belongs to the version that was read.
TEST(ScanCache, KeepsTheScanOfASettledFileAndNotOfAFreshOne) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "fresh");
    Scenario scenario;
    scenario.WriteFile("DEMO.PRT", Project("03/10/87 08:00"));
    if (settled) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    scenario.host().SetFileSettleMs(50);
    scenario.host().Type("x" + Ext(key::kF4));
    scenario.Run();
    const SpanScanResult& kept =
        scenario.program().chart.SpanScans[static_cast<int>(SpanScan::kLines)];
    EXPECT_EQ(kept.valid, settled);
    if (settled) {
      EXPECT_EQ(kept.version.size, Project("03/10/87 08:00").size());
      EXPECT_TRUE(kept.rest.found);
    }
  }
}

// A program writing through a shared memory map changes the file's times
// only when the kernel has written the page back (after the expiry of dirty
// pages, at the next wake of the flusher): a file counts as settled only
// after that, or never while the periodic write-back is off.
TEST(ScanCache, TheSettleTimeCoversTheKernelsWriteBack) {
  const struct {
    const char* name;
    const char* expire;     // dirty_expire_centisecs, or null for none
    const char* writeback;  // dirty_writeback_centisecs
    int64_t settle_ms;
  } cases[] = {
      {"the kernel's defaults", "3000\n", "500\n", 37500},
      {"longer ones", "6000\n", "1500\n", 77500},
      {"write-back every second", "100", "100", 4500},
      {"periodic write-back off", "3000\n", "0\n", kNeverSettled},
      {"no settings to read", nullptr, nullptr, kUnknownWriteBackSettleMs},
      {"a setting that is no number", "soon\n", "500\n", kUnknownWriteBackSettleMs},
  };
  for (const auto& c : cases) {
    TempDir vm("planx-vm");
    if (c.expire != nullptr) std::ofstream(vm / "dirty_expire_centisecs") << c.expire;
    if (c.writeback != nullptr) std::ofstream(vm / "dirty_writeback_centisecs") << c.writeback;
    EXPECT_EQ(FileSettleMs(vm.path()), c.settle_ms) << c.name;
  }
}

// The host's own settle time is the kernel's: a file changed a few seconds
// ago is not trusted yet.
TEST(ScanCache, AFileChangedSecondsAgoIsNotSettledYet) {
  if (FileSettleMs("/proc/sys/vm") < 4000) GTEST_SKIP() << "the kernel writes back that soon";
  TempDir dir("planx-settle");
  std::ofstream(dir / "DEMO.PRT") << "JOB ONE\r\n";
  SystemHostOptions options;
  options.default_directory = dir.path();
  SystemHost host(options);
  FileHandle file;
  ASSERT_EQ(host.OpenFile(0, "DEMO.PRT", OpenMode::kRead, &file), HostStatus::kOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(2700));
  FileVersion version;
  EXPECT_FALSE(host.SettledVersion(file, &version));
  EXPECT_EQ(version.size, 9u);
  host.CloseFile(file);
}

// Pages of activity lines, some 4 MB: the span scans read them in pieces.
std::string ManyPages() {
  std::vector<std::string> pages;
  for (int i = 0; pages.size() < 400; ++i) {
    std::vector<std::string> lines;
    for (int j = 0; j < 160; ++j) {
      const std::string day = std::to_string(10 + (i + j) % 9);
      lines.push_back(Activity("03/" + day + "/87 08:00", "03/" + day + "/87 17:00", "  ", ' ',
                               ' ', "work " + std::to_string(i) + " " + std::to_string(j) + std::string(60, '.')));
    }
    pages.push_back(Page("JOB " + std::to_string(i), lines));
  }
  return Pages(pages);
}

// What a run shows and prints: F4, and a print that runs through the whole
// summary with its rows read ahead in small pieces.
std::string ChartAndPrint(const std::string& report) {
  Scenario s;
  s.WriteFile("DEMO.PRT", report);
  s.host().Type("x" + Ext(key::kF4) + "+" + Ext(key::kF2) + Ext(key::kHome));
  s.Run("DEMO", [](Planx& planx) { planx.chart.RowsAhead.SetPieces(64 * 1024, 0); });
  std::string shown;
  for (int row = 0; row < 25; ++row) shown += s.Row(row) + "\n";
  return shown + s.host().printed[0];
}

void* Nothing(void*) { return nullptr; }

// Whether a thread can be started now.
bool ThreadsCanStart() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, Nothing, nullptr) != 0) return false;
  pthread_join(thread, nullptr);
  return true;
}

// Where the system gives no thread (here: the user may run no more
// processes), the scans read on the program's own thread and the chart and
// the print are the same; they do not abort the program.
TEST(ScanCache, ScansWithoutThreadsChartAndPrintTheSame) {
  if (PieceThreadCount() < 2) GTEST_SKIP() << "one processor: the scans start no thread";
  const std::string report = ManyPages();
  ASSERT_GT(PieceCount(report.size()), 2);
  const std::string expected = ChartAndPrint(report);
  ASSERT_NE(expected.find("JOB 399"), std::string::npos);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root is not held to the limit of processes: the run is nobody's.
    constexpr uid_t kNobody = 65534;
    if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
    const struct rlimit no_processes{0, 0};
    if (setrlimit(RLIMIT_NPROC, &no_processes) != 0 || ThreadsCanStart()) _exit(3);
    // The child never goes back to the tests, whatever the run throws.
    try {
      _exit(ChartAndPrint(report) == expected ? 0 : 1);
    } catch (...) {
      _exit(4);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no limit stops threads";
  ASSERT_TRUE(WIFEXITED(status)) << "the run ended by signal " << WTERMSIG(status);
  EXPECT_NE(WEXITSTATUS(status), 4) << "the run threw for want of a thread";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the chart or the print differs";
}

}  // namespace
}  // namespace planx
