// Entering a chart again on an unchanged print file reuses what its span scan
// found; any change of the file makes the chart read it afresh, also a
// rewrite that leaves the file's size and modification time as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/keys.h"
#include "host/system_host.h"
#include "report/piece_scan.h"
#include "report_builder.h"
#include "scenario.h"
#include "temp_dir.h"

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
  bool settled;          // the file is old enough when a scan reads it
  bool rewrite;          // rewritten (same size, same modification time) between the entries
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
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out)
        << Project("03/12/87 09:30");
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
      std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out)
          << project("JOB A", "JOB B");
      std::filesystem::last_write_time(path, modified);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    host.SetFileSettleMs(50);
    host.Type("x" + entry + entry);
    Planx program(host);
    program.Run("DEMO");
    EXPECT_TRUE(program.job.kept_search.valid);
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
        scenario.program().chart.span_scans[static_cast<int>(SpanScan::kLines)];
    EXPECT_EQ(kept.valid, settled);
    if (settled) {
      EXPECT_EQ(kept.version.size, Project("03/10/87 08:00").size());
      EXPECT_TRUE(kept.rest.found);
    }
  }
}

// A program writing through a shared memory map gives the file a new time
// only at its first write to a page after the page was written back; later
// writes to the still dirty page leave the times as they are. A version the
// host calls settled must still change with every such write.
TEST(ScanCache, AWriteThroughASharedMapAfterASettledVersionChangesIt) {
  TempDir dir("planx-settle");
  struct statfs where;
  constexpr long kTmpfs = 0x01021994;  // in memory: a write through a map never changes a time
  if (statfs(dir.path().c_str(), &where) == 0 && where.f_type == kTmpfs) {
    GTEST_SKIP() << "the temporary folder is on tmpfs";
  }
  const std::string path = dir / "DEMO.PRT";
  std::ofstream(path) << std::string(8192, ' ');
  const int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  auto* map = static_cast<char*>(mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  ASSERT_NE(map, MAP_FAILED);
  map[0] = 'A';  // the page is dirty and the file has its time of this write
  SystemHostOptions options;
  options.default_directory = dir.path();
  SystemHost host(options);
  host.SetFileSettleMs(100);
  FileHandle file;
  ASSERT_EQ(host.OpenFile(0, "DEMO.PRT", OpenMode::kRead, &file), HostStatus::kOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  FileVersion settled;
  ASSERT_TRUE(host.SettledVersion(file, &settled));
  map[1] = 'B';  // the same page again
  FileVersion after;
  (void)host.SettledVersion(file, &after);
  EXPECT_FALSE(after == settled) << "a write through the map left the settled version as it was";
  munmap(map, 8192);
  close(fd);
  EXPECT_EQ(host.CloseFile(file), HostStatus::kOk);
}

}  // namespace
}  // namespace planx
