// The writes of the POSIX host: small writes are gathered in memory while
// their disk space is reserved, and every other call sees them all the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/system_host.h"
#include "scenario.h"
#include "temp_dir.h"

namespace planx {
namespace {

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

uint64_t AllocatedBytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : 0;
}

class SystemHostWritesTest : public ::testing::Test {
 protected:
  SystemHostWritesTest() : host_(Options()) {}

  SystemHostOptions Options() const {
    SystemHostOptions options;
    options.default_directory = dir_.path();
    return options;
  }

  // The whole file as the host reads it through `file`.
  std::string ReadThrough(FileHandle file, size_t length) {
    std::string content(length + 1, '?');
    size_t got = 0;
    EXPECT_EQ(host_.ReadFile(file, 0, content.data(), content.size(), &got), HostStatus::kOk);
    content.resize(got);
    return content;
  }

  TempDir dir_;
  SystemHost host_;
};

struct Write {
  uint64_t offset;
  std::string bytes;
};

// What the writes make of an empty file, one after another.
std::string Applied(const std::vector<Write>& writes) {
  std::string content;
  for (const Write& w : writes) {
    if (content.size() < w.offset + w.bytes.size()) content.resize(w.offset + w.bytes.size(), '\0');
    content.replace(w.offset, w.bytes.size(), w.bytes);
  }
  return content;
}

TEST_F(SystemHostWritesTest, ReadsAndTheClosedFileHoldEveryWriteInItsPlace) {
  const std::string row(81, 'r');
  const std::string big(70000, 'B');
  // Rows 82 bytes apart, from 82 bytes long on: from the tenth on each
  // writes over the end of the one before.
  std::vector<Write> rows;
  for (uint64_t i = 0; i < 1000; ++i)
    rows.push_back({i * (row.size() + 1), row + std::to_string(i)});
  struct Case {
    const char* name;
    std::vector<Write> writes;
  };
  const Case cases[] = {
      {"rows past several 64 KB", rows},
      {"back over gathered bytes", {{0, "abcdef"}, {2, "XY"}, {6, "gh"}}},
      {"a gap, then before it", {{0, "ab"}, {10, "kl"}, {4, "ef"}}},
      {"a write larger than the gathering", {{0, "head"}, {4, big}, {4 + big.size(), "tail"}}},
      {"over the start of a large write", {{0, big}, {100, "in"}, {70000, "end"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle file = -1;
    ASSERT_EQ(host_.CreateFile(0, "DEMO.GPT", &file), HostStatus::kOk);
    const std::string expected = Applied(c.writes);
    for (const Write& w : c.writes) {
      size_t written = 0;
      ASSERT_EQ(host_.WriteFileCounted(file, w.offset, w.bytes.data(), w.bytes.size(), &written),
                HostStatus::kOk);
      EXPECT_EQ(written, w.bytes.size());
    }
    EXPECT_EQ(ReadThrough(file, expected.size()), expected);
    // Writes after a read go on from what the read saw.
    ASSERT_EQ(host_.WriteFile(file, expected.size(), "!", 1), HostStatus::kOk);
    FileVersion version;
    (void)host_.SettledVersion(file, &version);
    EXPECT_EQ(version.size, expected.size() + 1);
    ASSERT_EQ(host_.CloseFile(file), HostStatus::kOk);
    EXPECT_EQ(ReadHostFile(dir_ / "DEMO.GPT"), expected + "!");
  }
}

TEST_F(SystemHostWritesTest, AWaitPutsTheWrittenBytesInTheFile) {
  FileHandle file = -1;
  ASSERT_EQ(host_.CreateFile(0, "DEMO.GPT", &file), HostStatus::kOk);
  ASSERT_EQ(host_.WriteFile(file, 0, "row 1\r\n", 7), HostStatus::kOk);
  host_.WaitForInput(0);
  EXPECT_EQ(ReadHostFile(dir_ / "DEMO.GPT"), "row 1\r\n");
  ASSERT_EQ(host_.WriteFile(file, 7, "row 2\r\n", 7), HostStatus::kOk);
  host_.CloseAll();
  EXPECT_EQ(ReadHostFile(dir_ / "DEMO.GPT"), "row 1\r\nrow 2\r\n");
}

TEST_F(SystemHostWritesTest, CloseGivesBackTheSpaceReservedAhead) {
  const std::string path = dir_ / "DEMO.GPT";
  for (bool close_all : {false, true}) {
    SCOPED_TRACE(close_all);
    FileHandle file = -1;
    ASSERT_EQ(host_.CreateFile(0, "DEMO.GPT", &file), HostStatus::kOk);
    ASSERT_EQ(host_.WriteFile(file, 0, "one row\r\n", 9), HostStatus::kOk);
    if (AllocatedBytes(path) < 256 * 1024) GTEST_SKIP() << "no space reserved ahead here";
    if (close_all) {
      host_.CloseAll();
    } else {
      ASSERT_EQ(host_.CloseFile(file), HostStatus::kOk);
    }
    EXPECT_LT(AllocatedBytes(path), 64 * 1024u);
    EXPECT_EQ(ReadHostFile(path), "one row\r\n");
  }
}

// Under a file-size limit the write that crosses it fails with the bytes
// that fit, as it would have with every write going to the file at once.
TEST_F(SystemHostWritesTest, TheSizeLimitIsMetAtTheWriteThatCrossesIt) {
  const std::string row(81, 'x');
  for (uint64_t limit : {uint64_t{100000}, uint64_t{81 * 1000}, uint64_t{300000}}) {
    SCOPED_TRACE(limit);
    FileHandle file = -1;
    ASSERT_EQ(host_.CreateFile(0, "DEMO.GPT", &file), HostStatus::kOk);
    uint64_t offset = 0;
    size_t written = 0;
    HostStatus status = HostStatus::kOk;
    {
      FileSizeLimit fsize(limit);
      while (status == HostStatus::kOk && offset < 2 * limit) {
        status = host_.WriteFileCounted(file, offset, row.data(), row.size(), &written);
        offset += written;
      }
    }
    EXPECT_EQ(status, HostStatus::kDiskFull);
    EXPECT_EQ(offset, limit);
    EXPECT_EQ(written, limit % row.size());
    ASSERT_EQ(host_.CloseFile(file), HostStatus::kOk);
    EXPECT_EQ(ReadHostFile(dir_ / "DEMO.GPT").size(), limit);
  }
}

}  // namespace
}  // namespace planx
