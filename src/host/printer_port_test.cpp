#include "host/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "host/host.h"
#include "printer_port_fixture.h"
#include "temp_dir.h"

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
    Paper paper = Paper::kA4;
  };
  const Case cases[] = {
      {"", 0, true, Kind::kSpooler, "", {"lp", "-s"}},
      {"", 0, false, Kind::kNone, "", {}},
      {"", 1, true, Kind::kNone, "", {}},
      {"", 2, true, Kind::kNone, "", {}},
      {"none", 0, true, Kind::kNone, "", {}},
      {"lp:", 1, false, Kind::kSpooler, "", {"lp", "-s"}},
      {"lp:office", 0, true, Kind::kSpooler, "", {"lp", "-s", "-d", "office"}},
      {"lp:a b;rm x", 0, true, Kind::kSpooler, "", {"lp", "-s", "-d", "a b;rm x"}},
      {"lp-letter:", 0, true, Kind::kSpooler, "", {"lp", "-s"}, Paper::kLetter},
      {"lp-letter:office",
       0,
       true,
       Kind::kSpooler,
       "",
       {"lp", "-s", "-d", "office"},
       Paper::kLetter},
      {"pdf:out.pdf", 0, true, Kind::kDocument, "out.pdf", {}},
      {"pdf-letter:/tmp/a:b.pdf", 1, true, Kind::kDocument, "/tmp/a:b.pdf", {}, Paper::kLetter},
      {"|lp -d office", 0, true, Kind::kPipe, "", {"/bin/sh", "-c", "lp -d office"}},
      {"|cat > out.txt", 0, true, Kind::kPipe, "", {"/bin/sh", "-c", "cat > out.txt"}},
      {"/dev/usb/lp0", 0, true, Kind::kPath, "/dev/usb/lp0", {}},
      {"out.prn", 2, false, Kind::kPath, "out.prn", {}},
      {"None", 0, true, Kind::kPath, "None", {}},
      {"PDF:Out.pdf", 0, true, Kind::kDocument, "Out.pdf", {}},
      {"Lp-Letter:Office",
       0,
       true,
       Kind::kSpooler,
       "",
       {"lp", "-s", "-d", "Office"},
       Paper::kLetter},
      {"./pfd:x", 0, true, Kind::kPath, "./pfd:x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" on port " + std::to_string(c.port));
    const PrinterTarget target = ParsePrinterTarget(c.text, c.port, c.lp_found);
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.path, c.path);
    EXPECT_EQ(target.argv, c.argv);
    EXPECT_EQ(target.paper, c.paper);
    // Documents and the spooler make PDF pages; the other kinds make none.
    const bool paged = c.kind == Kind::kDocument || c.kind == Kind::kSpooler;
    ASSERT_EQ(target.document != nullptr, paged);
    if (paged) {
      EXPECT_STREQ(target.document->word, "pdf");
    }
  }
}

// ---- Ports on real targets --------------------------------------------------------

class PrinterPortTest : public PrinterPortFixture {
 protected:
  PrinterPortTest() : PrinterPortFixture("planx-lpt") {}

  static void Send(PrinterPort& port, const std::string& bytes) {
    for (char c : bytes) ASSERT_EQ(port.Write(static_cast<uint8_t>(c)), kReady) << c;
  }

  // Writes until the port reads powered off (the program at the other end of
  // the pipe may take a moment to go away); gives up after five seconds. A
  // failure shows when the buffer goes out, so each turn fills it.
  static uint8_t WriteUntilPoweredOff(PrinterPort& port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint8_t status = WriteABufferFull(port);
    while (status != printer_status::kPoweredOff && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      status = WriteABufferFull(port);
    }
    return status;
  }

  // Writes until the port has taken kBufferBytes bytes or answers other
  // than ready; the last answer.
  static uint8_t WriteABufferFull(PrinterPort& port) {
    uint8_t status = kReady;
    for (size_t i = 0; i < PrinterPort::kBufferBytes && status == kReady; ++i) {
      status = port.Write('x');
    }
    return status;
  }

  static bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

  // Ends the job and asks until its program has ended (five seconds at most).
  static PrintJobEnd FinishJob(PrinterPort& port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    PrintJobEnd end = port.JobEnd();
    while (end.running && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      end = port.JobEnd();
    }
    return end;
  }

  // Calls Idle at `now` until the job's program has ended (five seconds at most).
  static void IdleUntilNoChild(PrinterPort& port, PrinterPort::Clock::time_point now) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    port.Idle(now);
    while (!NoChildLeft() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      port.Idle(now);
    }
  }

  const std::string& dir_ = temp_.path();
};

TEST_F(PrinterPortTest, PlainFileIsAppendedToAcrossJobs) {
  std::ofstream(Path("out.prn")) << "old|";
  PrinterPort port(ParsePrinterTarget(Path("out.prn"), 1, false));
  EXPECT_EQ(port.Status(), kReady);
  Send(port, "job one|");
  port.JobEnd();
  Send(port, "job two");
  port.JobEnd();
  EXPECT_EQ(Contents(Path("out.prn")), "old|job one|job two");
  port.Close();
  Send(port, "|reopened");
  port.Close();
  EXPECT_EQ(Contents(Path("out.prn")), "old|job one|job two|reopened");
}

TEST_F(PrinterPortTest, PlainFileIsCreatedWhenMissing) {
  PrinterPort port(ParsePrinterTarget(Path("new.prn"), 1, false));
  Send(port, "ab");
  port.JobEnd();
  EXPECT_EQ(Contents(Path("new.prn")), "ab");
}

// A file takes its bytes in blocks: they are in the file at the end of the
// job, and a block that cannot be written (the file may not grow: here a
// file size limit, in a child process of its own) fails the job there or at
// the byte that fills the buffer.
TEST_F(PrinterPortTest, PlainFileThatCannotGrowFailsTheJob) {
  struct Case {
    const char* what;
    size_t bytes;
    int job_end_lost;  // the lost status of the job end, or -1: failed on a byte
  };
  const Case cases[] = {
      {"fits", 100, 0},
      {"too long for the file, shorter than the buffer", 5000, printer_status::kPoweredOff},
      {"longer than the buffer", PrinterPort::kBufferBytes + 10, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path(std::string("limited-") + std::to_string(c.bytes));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      PrinterPort port(ParsePrinterTarget(path, 0, false));
      int failed_at = -1;
      for (size_t i = 0; i < c.bytes && failed_at < 0; ++i) {
        if (port.Status() != kReady || port.Write('x') != kReady) failed_at = static_cast<int>(i);
      }
      const PrintJobEnd end = port.JobEnd();
      const int buffer_full_at = static_cast<int>(PrinterPort::kBufferBytes) - 1;
      if (c.job_end_lost < 0) _exit(failed_at == buffer_full_at ? 0 : 1);
      _exit(failed_at < 0 && end.lost_status == c.job_end_lost ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child said " << status;
    EXPECT_EQ(Contents(path).size(), std::min<size_t>(c.bytes, 4096));
  }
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

TEST_F(PrinterPortTest, CommandGetsOneJobsBytesPerRun) {
  PrinterPort port(Command("cat > '" + Path("out") + "'"));
  EXPECT_EQ(port.Status(), kReady);
  Send(port, "first job");
  EXPECT_FALSE(FinishJob(port).Failed());
  EXPECT_EQ(Contents(Path("out")), "first job");
  Send(port, "second");
  EXPECT_FALSE(FinishJob(port).Failed());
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
  IdleUntilNoChild(port, PrinterPort::Clock::now() + PrinterPort::kIdleJobEnd);
  EXPECT_EQ(Contents(Path("out")), "abc.\n");
  EXPECT_TRUE(NoChildLeft());
  Send(port, "d");
  FinishJob(port);
  EXPECT_EQ(Contents(Path("out")), "abc.\nd.\n");
  port.Idle(PrinterPort::Clock::now() + std::chrono::seconds(10));  // no job: nothing happens
  EXPECT_EQ(Contents(Path("out")), "abc.\nd.\n");
}

TEST_F(PrinterPortTest, ProgramThatStopsReadingReadsPoweredOffUntilTheJobEnds) {
  PrinterPort port(Command("exit 3"));
  EXPECT_EQ(WriteUntilPoweredOff(port), printer_status::kPoweredOff);
  EXPECT_EQ(port.Status(), printer_status::kPoweredOff);
  EXPECT_EQ(FinishJob(port).exit_status, 3);
  EXPECT_TRUE(NoChildLeft());
  EXPECT_EQ(port.Status(), kReady);
}

TEST_F(PrinterPortTest, ProgramThatCannotStartReadsPoweredOff) {
  PrinterTarget target;
  target.kind = PrinterTarget::Kind::kPipe;
  target.argv = {Path("no-such-program")};
  PrinterPort port(target);
  EXPECT_EQ(WriteUntilPoweredOff(port), printer_status::kPoweredOff);
  FinishJob(port);
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(PrinterPortTest, ProgramOutputIsKeptOffTheTerminal) {
  // The shell notes where its own standard output and error lead: output
  // nowhere, error into a pipe that the port reads, not the terminal.
  PrinterPort port(Command("cat; r=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$r\" > '" +
                           Path("where") + "'"));
  Send(port, "x");
  FinishJob(port);
  const std::string where = Contents(Path("where"));
  EXPECT_EQ(where.rfind("/dev/null\npipe:", 0), 0u) << where;
}

TEST_F(PrinterPortTest, ProgramsStandardErrorIsKeptForTheEnd) {
  PrinterPort port(Command("cat >/dev/null; echo \"lp: no such queue $1\" >&2; exit 1"));
  Send(port, "x");
  EXPECT_EQ(FinishJob(port).exit_status, 1);
  Send(port, "y");
  FinishJob(port);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  port.CopyMessages(fds[1]);
  close(fds[1]);
  char text[200] = {};
  const ssize_t got = read(fds[0], text, sizeof text - 1);
  close(fds[0]);
  EXPECT_EQ(std::string(text, got > 0 ? static_cast<size_t>(got) : 0),
            "lp: no such queue \nlp: no such queue \n");
}

// How the program of a job ended, as JobEnd tells it once it has.
TEST_F(PrinterPortTest, JobEndTellsHowTheProgramEnded) {
  struct Case {
    std::string command;
    int exit_status;
    int signal;
  };
  const Case cases[] = {
      {"cat >/dev/null", 0, 0},
      {"exit 3", 3, 0},
      {"cat >/dev/null; exit 1", 1, 0},
      {"cat >/dev/null; sleep 0.3; exit 7", 7, 0},
      {"cat >/dev/null; kill -9 $$", 0, 9},
      {"no-such-command-of-planx", 127, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PrinterPort port(Command(c.command));
    port.Write('x');  // a program that is gone already may not take it
    const PrintJobEnd end = FinishJob(port);
    EXPECT_FALSE(end.running);
    EXPECT_EQ(end.exit_status, c.exit_status);
    EXPECT_EQ(end.signal, c.signal);
    EXPECT_EQ(end.Failed(), c.exit_status != 0 || c.signal != 0);
    EXPECT_TRUE(NoChildLeft());
  }
}

// The waits between two questions for the job's end look after the ports
// too (status, idle time); a program they see ending still fails its job.
TEST_F(PrinterPortTest, AProgramThatEndsDuringTheWaitStillFailsItsJob) {
  struct Case {
    const char* what;
    std::function<void(PrinterPort&)> wait;
  };
  const Case cases[] = {
      {"idle", [](PrinterPort& port) { port.Idle(PrinterPort::Clock::now()); }},
      {"status", [](PrinterPort& port) { port.Status(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrinterPort port(Command("cat >/dev/null; sleep 0.2; exit 4"));
    Send(port, "x");
    ASSERT_TRUE(port.JobEnd().running);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    c.wait(port);
    const PrintJobEnd end = FinishJob(port);
    EXPECT_EQ(end.exit_status, 4);
    EXPECT_TRUE(end.Failed());
    EXPECT_TRUE(NoChildLeft());
  }
}

TEST_F(PrinterPortTest, JobEndDoesNotWaitForTheProgram) {
  PrinterPort port(Command("cat >/dev/null; sleep 5"));
  Send(port, "x");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port.JobEnd().running);
  EXPECT_TRUE(port.JobEnd().running);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(port.Status(), printer_status::kSelected) << "the job before still ends: busy";
  EXPECT_EQ(port.Write('y'), PrinterPort::kNotTaken);
  port.Close();  // killed after the grace time
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(NoChildLeft());
}

// A program that never reads: the port reads busy once the pipe is full,
// and no call blocks. Close kills the program and what it started.
TEST_F(PrinterPortTest, ProgramThatDoesNotReadIsABusyPrinter) {
  alarm(20);  // a call that blocks ends the test binary here
  PrinterPort port(Command("echo $$ > '" + Path("group") + "'; sleep 1000 & sleep 1000"));
  int taken = 0;
  while (port.Status() == kReady && taken < (1 << 22)) {
    ASSERT_EQ(port.Write('x'), kReady);
    ++taken;
  }
  EXPECT_EQ(port.Status(), printer_status::kSelected) << "after " << taken << " bytes";
  EXPECT_GT(taken, 0);
  EXPECT_EQ(port.Write('y'), PrinterPort::kNotTaken);
  EXPECT_TRUE(port.JobEnd().running) << "the byte kept is not out yet";
  const auto start = std::chrono::steady_clock::now();
  port.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(NoChildLeft());
  // The shell's process group, which both sleeps were in, has no process
  // left but zombies (which the init of a container may leave unreaped).
  const std::string group = std::to_string(std::stol(Contents(Path("group"))));
  const std::string alive = "ps -eo pgid=,stat= | awk -v g=" + group +
                            " '$1 == g && $2 !~ /^Z/ {found = 1} END {exit found}'";
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = std::system(alive.c_str()) == 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "a process of the job was left running";
  alarm(0);
}

TEST_F(PrinterPortTest, WriteReadyTakesWhatWritesOneByOneWouldTakeAsReady) {
  const auto bytes = [](size_t count, char first) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text.push_back(static_cast<char>(first + i % 23));
    return text;
  };
  const auto take = [](PrinterPort& port, const std::string& text) {
    return port.WriteReady(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };

  // A file: nothing before it is open; then all but the byte that fills the
  // buffer, which goes by itself and writes the buffer out.
  PrinterPort file(ParsePrinterTarget(Path("out.prn"), 0, false));
  EXPECT_EQ(take(file, "abc"), 0u);
  ASSERT_EQ(file.Status(), kReady);
  const std::string first = bytes(100, 'a');
  EXPECT_EQ(take(file, first), first.size());
  const std::string big = bytes(PrinterPort::kBufferBytes + 50, 'A');
  const size_t taken = take(file, big);
  EXPECT_EQ(taken, PrinterPort::kBufferBytes - 1 - first.size());
  EXPECT_EQ(take(file, big.substr(taken)), 0u);
  Send(file, big.substr(taken, 1));
  EXPECT_EQ(Contents(Path("out.prn")).size(), PrinterPort::kBufferBytes);
  EXPECT_EQ(take(file, big.substr(taken + 1)), big.size() - taken - 1);
  EXPECT_FALSE(file.JobEnd().Failed());
  EXPECT_EQ(Contents(Path("out.prn")), first + big);

  // A program: nothing until its first byte has started it.
  PrinterPort pipe(Command("cat > " + Path("piped.prn")));
  ASSERT_EQ(pipe.Status(), kReady);
  EXPECT_EQ(take(pipe, "xyz"), 0u);
  Send(pipe, "x");
  EXPECT_EQ(take(pipe, "yz"), 2u);
  EXPECT_FALSE(FinishJob(pipe).Failed());
  EXPECT_EQ(Contents(Path("piped.prn")), "xyz");

  // A device: nothing before its status has read ready; then a block at a
  // time, as a file, its status read after each.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  {
    const int fd = open(ptsname(master), O_RDWR | O_NOCTTY);
    struct termios raw;
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    close(fd);
  }
  PrinterPort device(ParsePrinterTarget(ptsname(master), 0, false));
  EXPECT_EQ(take(device, "abc"), 0u) << "no status was read yet";
  ASSERT_EQ(device.Status(), kReady);
  EXPECT_EQ(take(device, "abc"), 3u);
  const std::string block = bytes(PrinterPort::kDeviceBlockBytes, 'a');
  const size_t in_block = take(device, block);
  EXPECT_EQ(in_block, PrinterPort::kDeviceBlockBytes - 4);
  Send(device, block.substr(in_block, 1));
  std::string received;
  char buffer[8192];
  for (struct pollfd input = {master, POLLIN, 0}; poll(&input, 1, 200) > 0;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<size_t>(got));
  }
  EXPECT_EQ(received.size(), in_block + 4);
  EXPECT_TRUE(received == "abc" + block.substr(0, in_block + 1));
  device.Close();
  close(master);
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
