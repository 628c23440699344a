#include "host/printer_port.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/host.h"

namespace planx {
namespace {

constexpr uint8_t kReady = 0x90;

TEST(PrinterPortStatusTest, ParallelStatusRegisterToPcByte) {
  struct Case {
    int raw;
    uint8_t pc;
    const char* what;
  };
  const Case cases[] = {
      {0xD8, 0x90, "idle, selected: not busy, selected"},
      {0x58, 0x10, "busy"},
      {0xF8, 0xB0, "out of paper"},
      {0xC8, 0x80, "not selected"},
      {0xD0, 0x98, "error line active: I/O error"},
      {0x98, 0xD0, "acknowledge line active"},
      {0xDF, 0x90, "reserved low bits are dropped"},
      {0x00, 0x48, "all lines low"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParallelStatusToPc(c.raw), c.pc) << c.what;
  }
}

TEST(PrinterPortStatusTest, UsbPortStatusToPcByte) {
  struct Case {
    int raw;
    uint8_t pc;
    const char* what;
  };
  const Case cases[] = {
      {0x18, 0x90, "selected, no error"},
      {0x38, 0xB0, "paper empty"},
      {0x08, 0x80, "not selected"},
      {0x10, 0x98, "error"},
      {0x00, 0x88, "not selected, error"},
      {0x58, 0x90, "bit 6 means nothing"},
      {0x1F, 0x90, "bits 0 to 2 mean nothing"},
      {0xFF, 0xB0, "bit 7 means nothing: never busy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsbStatusToPc(c.raw), c.pc) << c.what;
  }
}

// ---- Targets ------------------------------------------------------------------

TEST(PrinterPortTargetTest, OptionTextsNameTargets) {
  using Kind = PrinterTarget::Kind;
  struct Case {
    const char* text;
    int port;
    bool lp_found;
    Kind kind;
    std::string path;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"", 0, true, Kind::kPipe, "", {"lp", "-s"}},
      {"", 0, false, Kind::kNone, "", {}},
      {"", 1, true, Kind::kNone, "", {}},
      {"", 2, true, Kind::kNone, "", {}},
      {"none", 0, true, Kind::kNone, "", {}},
      {"lp:", 1, false, Kind::kPipe, "", {"lp", "-s"}},
      {"lp:office", 0, true, Kind::kPipe, "", {"lp", "-s", "-d", "office"}},
      {"lp:a b;rm x", 0, true, Kind::kPipe, "", {"lp", "-s", "-d", "a b;rm x"}},
      {"|cat > out.txt", 0, true, Kind::kPipe, "", {"/bin/sh", "-c", "cat > out.txt"}},
      {"/dev/usb/lp0", 0, true, Kind::kPath, "/dev/usb/lp0", {}},
      {"out.prn", 2, false, Kind::kPath, "out.prn", {}},
      {"None", 0, true, Kind::kPath, "None", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" on port " + std::to_string(c.port));
    const PrinterTarget target = ParsePrinterTarget(c.text, c.port, c.lp_found);
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.path, c.path);
    EXPECT_EQ(target.argv, c.argv);
  }
}

// ---- Ports on real targets --------------------------------------------------------

class PrinterPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host ignores SIGPIPE for the whole program; these tests use the
    // port without a host.
    signal(SIGPIPE, SIG_IGN);
    std::string pattern = (std::filesystem::temp_directory_path() / "planx-lpt-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  static PrinterTarget Command(const std::string& command) {
    return ParsePrinterTarget("|" + command, 0, false);
  }

  static void Send(PrinterPort& port, const std::string& bytes) {
    for (char c : bytes) ASSERT_EQ(port.Write(static_cast<uint8_t>(c)), kReady) << c;
  }

  // Writes until the port reads powered off (the program at the other end of
  // the pipe may take a moment to go away); gives up after five seconds.
  static uint8_t WriteUntilPoweredOff(PrinterPort& port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint8_t status = port.Write('x');
    while (status != printer_status::kPoweredOff && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      status = port.Write('x');
    }
    return status;
  }

  static bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

  std::string dir_;
};

TEST_F(PrinterPortTest, PlainFileIsAppendedToAcrossJobs) {
  std::ofstream(Path("out.prn")) << "old|";
  PrinterPort port(ParsePrinterTarget(Path("out.prn"), 1, false));
  EXPECT_EQ(port.Status(), kReady);
  Send(port, "job one|");
  port.JobEnd();
  Send(port, "job two");
  EXPECT_EQ(Contents(Path("out.prn")), "old|job one|job two");
  port.Close();
  Send(port, "|reopened");
  EXPECT_EQ(Contents(Path("out.prn")), "old|job one|job two|reopened");
}

TEST_F(PrinterPortTest, PlainFileIsCreatedWhenMissing) {
  PrinterPort port(ParsePrinterTarget(Path("new.prn"), 1, false));
  Send(port, "ab");
  EXPECT_EQ(Contents(Path("new.prn")), "ab");
}

TEST_F(PrinterPortTest, UnreachableTargetsReadPoweredOff) {
  struct Case {
    const char* what;
    PrinterTarget target;
  };
  const Case cases[] = {
      {"none", ParsePrinterTarget("none", 0, true)},
      {"file in a missing directory", ParsePrinterTarget(Path("gone/out.prn"), 0, false)},
      {"a directory", ParsePrinterTarget(dir_, 0, false)},
      {"missing device", ParsePrinterTarget("/dev/planx-no-such-printer", 0, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrinterPort port(c.target);
    EXPECT_EQ(port.Status(), printer_status::kPoweredOff);
    EXPECT_EQ(port.Write('x'), printer_status::kPoweredOff);
  }
  EXPECT_FALSE(std::filesystem::exists("/dev/planx-no-such-printer"));
}

TEST_F(PrinterPortTest, CharacterDevicesThatAreNoPrinters) {
  if (access("/dev/null", W_OK) != 0 || access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "this machine lacks a writable /dev/null or /dev/full";
  }
  PrinterPort null_port(ParsePrinterTarget("/dev/null", 0, false));
  EXPECT_EQ(null_port.Status(), kReady);
  EXPECT_EQ(null_port.Write('x'), kReady);
  PrinterPort full_port(ParsePrinterTarget("/dev/full", 0, false));
  EXPECT_EQ(full_port.Status(), kReady);
  EXPECT_EQ(full_port.Write('x'), printer_status::kPoweredOff);
}

TEST_F(PrinterPortTest, CommandGetsOneJobsBytesPerRun) {
  PrinterPort port(Command("cat > '" + Path("out") + "'"));
  EXPECT_EQ(port.Status(), kReady);
  Send(port, "first job");
  port.JobEnd();
  EXPECT_EQ(Contents(Path("out")), "first job");
  Send(port, "second");
  port.JobEnd();
  EXPECT_EQ(Contents(Path("out")), "second");
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(PrinterPortTest, IdleJobEndsAfterThreeSeconds) {
  // The program writes its full stop only when its input ends.
  PrinterPort port(Command("{ cat; echo .; } >> '" + Path("out") + "'"));
  Send(port, "ab");
  const auto first_bytes = PrinterPort::Clock::now();
  port.Idle(first_bytes + std::chrono::seconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Send(port, "c");  // a new byte starts the idle time afresh
  port.Idle(first_bytes + PrinterPort::kIdleJobEnd);
  EXPECT_EQ(Contents(Path("out")).find('.'), std::string::npos) << "the job ended too soon";
  port.Idle(PrinterPort::Clock::now() + PrinterPort::kIdleJobEnd);
  EXPECT_EQ(Contents(Path("out")), "abc.\n");
  EXPECT_TRUE(NoChildLeft());
  Send(port, "d");
  port.JobEnd();
  EXPECT_EQ(Contents(Path("out")), "abc.\nd.\n");
  port.Idle(PrinterPort::Clock::now() + std::chrono::seconds(10));  // no job: nothing happens
  EXPECT_EQ(Contents(Path("out")), "abc.\nd.\n");
}

TEST_F(PrinterPortTest, ProgramThatStopsReadingReadsPoweredOffUntilTheJobEnds) {
  PrinterPort port(Command("exit 3"));
  EXPECT_EQ(WriteUntilPoweredOff(port), printer_status::kPoweredOff);
  EXPECT_EQ(port.Status(), printer_status::kPoweredOff);
  port.JobEnd();
  EXPECT_TRUE(NoChildLeft());
  EXPECT_EQ(port.Status(), kReady);
}

TEST_F(PrinterPortTest, ProgramThatCannotStartReadsPoweredOff) {
  PrinterTarget target;
  target.kind = PrinterTarget::Kind::kPipe;
  target.argv = {Path("no-such-program")};
  PrinterPort port(target);
  EXPECT_EQ(WriteUntilPoweredOff(port), printer_status::kPoweredOff);
  port.JobEnd();
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(PrinterPortTest, ProgramOutputIsKeptOffTheTerminal) {
  // The shell notes where its own standard output and error lead.
  PrinterPort port(
      Command("cat; r=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$r\" > '" + Path("where") +
              "'"));
  Send(port, "x");
  port.JobEnd();
  EXPECT_EQ(Contents(Path("where")), "/dev/null\n/dev/null\n");
}

TEST_F(PrinterPortTest, CloseEndsTheRunningJob) {
  {
    PrinterPort port(Command("cat > '" + Path("out") + "'"));
    Send(port, "unfinished");
  }
  EXPECT_EQ(Contents(Path("out")), "unfinished");
  EXPECT_TRUE(NoChildLeft());
}

// ---- PATH search ---------------------------------------------------------------------

TEST_F(PrinterPortTest, ExecutableOnPathFindsOnlyExecutableFiles) {
  std::ofstream(Path("tool")) << "#!/bin/sh\n";
  chmod(Path("tool").c_str(), 0755);
  std::ofstream(Path("data")) << "x";
  chmod(Path("data").c_str(), 0644);
  std::filesystem::create_directory(Path("sub"));
  struct Case {
    std::string name;
    std::string path_list;
    bool found;
  };
  const Case cases[] = {
      {"tool", dir_, true},
      {"tool", "/planx-none:" + dir_, true},
      {"tool", dir_ + ":/planx-none", true},
      {"tool", "/planx-none", false},
      {"tool", "", false},
      {"data", dir_, false},
      {"sub", dir_, false},
      {"missing", dir_, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExecutableOnPath(c.name, c.path_list), c.found) << c.name << " in " << c.path_list;
  }
}

}  // namespace
}  // namespace planx
