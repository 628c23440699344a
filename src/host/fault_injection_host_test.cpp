/*
 * Runs scripted file calls against a host that injects faults, stacked on a real system host
 * working in the scenario's folder. Each test queues faults first, then makes calls and checks
 * their status, so the order of calls decides which of them a fault takes. The folder is also
 * filled and read directly through the scenario, past both hosts, to show what really reached the
 * disk.
 */
#include "host/fault_injection_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/system_host.h"
#include "scenario.h"

namespace planx {
namespace {

// The fault-injecting host over the real POSIX host in a temporary folder.
class FaultInjectionHostTest : public ::testing::Test {
 protected:
  FaultInjectionHostTest() : files_(Options(scenario_.directory())), host_(&files_) {}

  static SystemHostOptions Options(const std::string& directory) {
    SystemHostOptions options;
    options.default_directory = directory;
    for (std::string& printer : options.printers) printer = "none";
    return options;
  }

  // WriteFile is not virtual: it calls the virtual WriteFileCounted, and there a kWrite fault can
  // take the call.
  HostStatus Write(FileHandle file, uint64_t offset, const std::string& bytes) {
    return host_.WriteFile(file, offset, bytes.data(), bytes.size());
  }

  // The order of these members matters: the folder must exist before files_ takes its path, and
  // files_ must outlive host_, which keeps a pointer to it.
  Scenario scenario_;
  SystemHost files_;
  FaultInjectionHost host_;
};

TEST_F(FaultInjectionHostTest, AFaultTakesItsCallsOnItsFileAndThenTheFilesAnswer) {
  FileHandle printer;
  FileHandle recording;
  ASSERT_EQ(host_.CreateFile(0, "DEMO.GPT", &printer), HostStatus::kOk);
  ASSERT_EQ(host_.CreateFile(0, "DEMO.GKB", &recording), HostStatus::kOk);
  host_.InjectFault("demo.gpt", FileOperation::kWrite, HostStatus::kDiskFull, 2);
  EXPECT_EQ(Write(printer, 0, "A"), HostStatus::kDiskFull);
  EXPECT_EQ(Write(recording, 0, "K"), HostStatus::kOk) << "another file is not touched";
  // Offset 1 makes a leak visible: had this B reached the file, the C written at 0 would leave
  // "CB" instead of "C".
  EXPECT_EQ(Write(printer, 1, "B"), HostStatus::kDiskFull);
  EXPECT_EQ(Write(printer, 0, "C"), HostStatus::kOk) << "the fault is used up";

  host_.InjectFault("DEMO.GPT", FileOperation::kClose, HostStatus::kWriteProtected);
  EXPECT_EQ(host_.CloseFile(printer), HostStatus::kWriteProtected);
  EXPECT_EQ(host_.CloseFile(printer), HostStatus::kOk) << "a failed close left it open";
  EXPECT_EQ(host_.CloseFile(recording), HostStatus::kOk);
  // Read only after the closes, since a host may keep written bytes in memory until then.
  EXPECT_EQ(scenario_.ReadFile("DEMO.GPT"), "C") << "a failing write wrote nothing";
  EXPECT_EQ(scenario_.ReadFile("DEMO.GKB"), "K");
}

TEST_F(FaultInjectionHostTest, AFaultWithoutANameTakesTheNextCallOnAnyFile) {
  scenario_.WriteFile("DEMO.PRT", "report");
  host_.InjectFault("", FileOperation::kOpen, HostStatus::kNotReady);
  host_.InjectFault("", FileOperation::kRead, HostStatus::kReadFault);
  FileHandle file;
  EXPECT_EQ(host_.OpenFile(0, "DEMO.PRT", OpenMode::kRead, &file), HostStatus::kNotReady);
  ASSERT_EQ(host_.OpenFile(0, "DEMO.PRT", OpenMode::kRead, &file), HostStatus::kOk);
  char buffer[16];
  // A value no read here can give, so that the 0 below proves the failing read set it.
  size_t got = 99;
  EXPECT_EQ(host_.ReadFile(file, 0, buffer, sizeof buffer, &got), HostStatus::kReadFault);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(host_.ReadFile(file, 0, buffer, sizeof buffer, &got), HostStatus::kOk);
  EXPECT_EQ(std::string(buffer, got), "report");
  EXPECT_EQ(host_.CloseFile(file), HostStatus::kOk);
}

// An injected fault gives the errno it was injected with; a call that
// reaches the files underneath gives theirs.
TEST_F(FaultInjectionHostTest, AFaultGivesItsErrnoAndTheFilesGiveTheirs) {
  scenario_.WriteFile("DEMO.PRT", "report");
  // A folder under the name makes CreateFile fail in the real system, with no fault involved.
  scenario_.MakeDirectory("DEMO.GPT");
  host_.InjectFault("DEMO.PRT", FileOperation::kRead, HostStatus::kReadFault, 1, EIO);
  host_.InjectFault("DEMO.PRT", FileOperation::kRead, HostStatus::kReadFault);
  FileHandle file;
  ASSERT_EQ(host_.OpenFile(0, "DEMO.PRT", OpenMode::kRead, &file), HostStatus::kOk);
  char buffer[16];
  size_t got = 0;
  EXPECT_EQ(host_.ReadFile(file, 0, buffer, sizeof buffer, &got), HostStatus::kReadFault);
  EXPECT_EQ(host_.LastFileError(), EIO);
  EXPECT_EQ(host_.ReadFile(file, 0, buffer, sizeof buffer, &got), HostStatus::kReadFault);
  EXPECT_EQ(host_.LastFileError(), 0) << "injected without an errno";
  FileHandle folder;
  EXPECT_EQ(host_.CreateFile(0, "DEMO.GPT", &folder), HostStatus::kRefused);
  EXPECT_EQ(host_.LastFileError(), EISDIR) << "from the files underneath";
  EXPECT_EQ(host_.ReadFile(file, 0, buffer, sizeof buffer, &got), HostStatus::kOk);
  // The successful read clears the EISDIR of the failed create.
  EXPECT_EQ(host_.LastFileError(), 0);
  EXPECT_EQ(host_.CloseFile(file), HostStatus::kOk);
}

}  // namespace
}  // namespace planx
