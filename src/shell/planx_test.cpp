#include "shell/planx.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/fake_host.h"
#include "shell/startup.h"
#include "shell/transfers.h"
#include "temp_dir.h"

namespace planx {
namespace {

class PrintSourceTest : public ::testing::Test {
 protected:
  PrintSourceTest() {
    host_ = std::make_unique<FakeHost>(directory_.path() + "/");
    planx_ = std::make_unique<Planx>(*host_);
  }
  void WriteReport(const std::string& bytes) {
    std::ofstream(directory_ / "DEMO.PRT", std::ios::binary) << bytes;
  }
  void Open() {
    planx_->files.print.name = "DEMO.PRT";
    planx_->files.print.record_size = kBlockSize;
    ASSERT_EQ(planx_->dos.Open(&planx_->files.print, OpenMode::kReadRegular), DosResult::kOk);
  }
  size_t Block(uint32_t number, uint8_t* buffer) {
    return planx_->print_source.ReadBlock(number, buffer);
  }

  TempDir directory_{"planx-source"};
  std::unique_ptr<FakeHost> host_;
  std::unique_ptr<Planx> planx_;
};

TEST_F(PrintSourceTest, ServesBlocksInSequenceAndTheShortLastBlock) {
  std::string report;
  for (int i = 0; i < 40 * kBlockSize + 100; ++i) report.push_back(static_cast<char>('A' + i % 23));
  WriteReport(report);
  Open();
  uint8_t buffer[kBlockSize];
  for (uint32_t block = 0; block < 40; ++block) {
    ASSERT_EQ(Block(block, buffer), static_cast<size_t>(kBlockSize)) << block;
    ASSERT_EQ(std::string(reinterpret_cast<char*>(buffer), kBlockSize),
              report.substr(block * kBlockSize, kBlockSize))
        << block;
  }
  EXPECT_EQ(Block(40, buffer), 100u);
  EXPECT_EQ(Block(41, buffer), 0u);
  EXPECT_EQ(Block(7, buffer), static_cast<size_t>(kBlockSize));  // a jump back
  EXPECT_EQ(buffer[0], static_cast<uint8_t>(report[7 * kBlockSize]));
}

TEST_F(PrintSourceTest, StartingAgainSeesTheFileAsItIsNow) {
  WriteReport("OLD PAGE\r\n\f");
  Open();
  uint8_t buffer[kBlockSize];
  EXPECT_EQ(Block(0, buffer), 11u);
  WriteReport("NEW PAGE AND MORE\r\n\f");
  EXPECT_EQ(Block(0, buffer), 20u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "NEW PAGE");
}

// End answered to a read error in the middle of a scan: the reader sees the
// end of the file and returns, no more is read, and the exit path, taken at
// the next key wait, starts from the screen as it stood at the answer.
TEST_F(PrintSourceTest, EndAnsweredToAReadErrorEndsTheScanAndTheProgramLater) {
  WriteReport("PAGE\r\n\f");
  Open();
  host_->InjectFault("DEMO.PRT", FileOperation::kRead, HostStatus::kReadFault);
  host_->Type("E");
  uint8_t buffer[kBlockSize];
  EXPECT_EQ(Block(0, buffer), 0u);  // returns: no exception through the reader
  EXPECT_TRUE(planx_->ends.pending());
  const int reads = host_->reads;
  EXPECT_EQ(Block(0, buffer), 0u);
  EXPECT_EQ(host_->reads, reads);
  WriteText(planx_->screen, 0x07, "DRAWN LATER", 5, 0);  // the frame goes on drawing
  try {
    LeaveIfEndRequested(*planx_);
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_EQ(ReadCell(planx_->screen, CellNumber(5, 0)).ch, ' ');
  EXPECT_TRUE(planx_->shell.terminating);
}

}  // namespace
}  // namespace planx
