#include "report/piece_scan.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace planx {
namespace {

// A print file in memory for the reader of the calling thread and for the
// readers of the other threads; reads of the other threads that reach
// `failing_from` fail.
class MemoryPrintFile : public PrintFileSource, public SharedPrintFile {
 public:
  explicit MemoryPrintFile(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t ReadBlock(uint32_t number, uint8_t* buffer) override {
    return Copy(uint64_t{number} * kBlockSize, buffer, kBlockSize);
  }
  void PageSkipped() override {}
  bool SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds) override {
    *size = bytes_.size();
    *line_feeds = static_cast<uint64_t>(std::count(bytes_.begin(), bytes_.end(), '\n'));
    return true;
  }
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count, size_t* got) override {
    if (offset + count > failing_from) return false;
    *got = Copy(offset, buffer, count);
    return true;
  }
  uint64_t size() const { return bytes_.size(); }
  uint64_t failing_from = kToTheEnd;

 private:
  size_t Copy(uint64_t offset, uint8_t* buffer, size_t count) const {
    if (offset >= bytes_.size()) return 0;
    const size_t got = std::min<uint64_t>(count, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, got);
    return got;
  }
  std::string bytes_;
};

// Pages of lines of every length up to two report lines, each page ended by
// a short line and a form feed, so that a piece can begin after any page.
std::string Pages(std::mt19937& rng, int pages) {
  std::string data;
  for (int page = 0; page < pages; ++page) {
    data += "PAGE " + std::to_string(page) + "\r\n";
    for (int line = rng() % 12; line > 0; --line)
      data += std::string(rng() % 320, static_cast<char>('a' + rng() % 26)) + "\r\n";
    data += "\f";
  }
  return data;
}

// A scan of lines that notes every line it reads: its first columns and
// what ended it.
void NoteLines(PrintFileReader& reader, uint64_t end, std::vector<std::string>* lines) {
  do {
    const int line_end = reader.ReadLine();
    lines->push_back(std::string(reinterpret_cast<const char*>(reader.ReportLine()), 12) + "|" +
                     std::to_string(line_end));
  } while (reader.SkipLine() && reader.Place().offset < end);
}

struct Reading {
  std::vector<std::string> lines;  // of all pieces, in the order of the file
  ReaderPlace end;
  size_t scanned = 0;
  std::vector<int> times_scanned;  // for each piece
};

Reading ScanInPieces(MemoryPrintFile& file, const std::vector<uint64_t>& starts,
                     PieceThreads threads) {
  PrintFileReader reader(&file);
  std::vector<std::vector<std::string>> lines(starts.size());
  std::vector<std::atomic<int>> scans(starts.size());
  Reading reading;
  reading.scanned = ScanPieces(
      reader, file, starts, false,
      [&](PrintFileReader& piece, uint64_t end, size_t index) {
        ++scans[index];
        lines[index].clear();
        NoteLines(piece, end, &lines[index]);
      },
      threads);
  for (size_t index = 0; index < reading.scanned; ++index)
    reading.lines.insert(reading.lines.end(), lines[index].begin(), lines[index].end());
  reading.end = reader.Place();
  for (const std::atomic<int>& n : scans) reading.times_scanned.push_back(n.load());
  return reading;
}

Reading OneReading(MemoryPrintFile& file) {
  PrintFileReader reader(&file);
  Reading reading;
  NoteLines(reader, kToTheEnd, &reading.lines);
  reading.end = reader.Place();
  return reading;
}

// Many more pieces than threads: each piece is scanned once, by whichever
// thread takes it, and together they read what one reading reads.
TEST(PieceScan, EveryPieceIsScannedOnceAndTogetherTheyReadTheFile) {
  std::mt19937 rng(1203);
  for (int file_number = 0; file_number < 20; ++file_number) {
    SCOPED_TRACE("file " + std::to_string(file_number));
    MemoryPrintFile file(Pages(rng, 400));
    const Reading expected = OneReading(file);
    const std::vector<uint64_t> starts = PieceStarts(file, file.size(), 50);
    ASSERT_GT(starts.size(), 40u);
    for (const PieceThreads threads : {PieceThreads::kMany, PieceThreads::kNone}) {
      const Reading reading = ScanInPieces(file, starts, threads);
      EXPECT_EQ(reading.scanned, starts.size());
      EXPECT_EQ(reading.times_scanned, std::vector<int>(starts.size(), 1));
      EXPECT_EQ(reading.lines, expected.lines);
      EXPECT_EQ(reading.end, expected.end);
    }
  }
}

// A read of another reader fails: the pieces count for nothing, and the
// reader of this thread reads the whole file again.
TEST(PieceScan, AFailedReadOfAnotherReaderReadsTheWholeFileOnThisOne) {
  std::mt19937 rng(77);
  MemoryPrintFile file(Pages(rng, 400));
  const Reading expected = OneReading(file);
  const std::vector<uint64_t> starts = PieceStarts(file, file.size(), 50);
  ASSERT_GT(starts.size(), 40u);
  file.failing_from = file.size() / 2;
  for (const PieceThreads threads : {PieceThreads::kMany, PieceThreads::kNone}) {
    const Reading reading = ScanInPieces(file, starts, threads);
    EXPECT_EQ(reading.scanned, 1u);
    EXPECT_EQ(reading.lines, expected.lines);
    EXPECT_EQ(reading.end, expected.end);
  }
}

// In a child, so that the test's own processors stay as they were.
TEST(PieceScan, ProcessorsAreThoseThisProcessMayRunOn) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int allowed_count = CPU_COUNT(&allowed);
  ASSERT_GT(allowed_count, 0);
  EXPECT_EQ(ProcessorsOfThisProcess(), static_cast<unsigned>(allowed_count));
  for (const int wanted : {1, 2}) {
    if (wanted > allowed_count) continue;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &some);
        ++taken;
      }
      if (sched_setaffinity(0, sizeof some, &some) != 0) _exit(2);
      _exit(ProcessorsOfThisProcess() == static_cast<unsigned>(wanted) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << wanted << " processor(s) allowed";
  }
}

}  // namespace
}  // namespace planx
