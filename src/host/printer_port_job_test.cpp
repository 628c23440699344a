// Printer ports under a program's job and on devices, and the kinds of
// target: what the programs say, where a job breaks, how soon its end is
// seen, how devices take their blocks, which kinds a target may name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/host.h"
#include "host/printer_messages.h"
#include "host/printer_port.h"
#include "host/system_host.h"
#include "printer_port_fixture.h"

namespace planx {
namespace {

constexpr uint8_t kReady = 0x90;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

class PrinterJobTest : public PrinterPortFixture {
 protected:
  PrinterJobTest() : PrinterPortFixture("planx-job") {}

  // Sends `bytes` as the output unit does, waiting while the port is busy
  // (five seconds at most); the first answer that is neither ready nor
  // busy, or ready.
  static uint8_t SendAll(PrinterPort& port, const std::string& bytes) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = 0; at < bytes.size();) {
      at += port.WriteReady(data + at, bytes.size() - at);
      if (at == bytes.size()) break;
      uint8_t status = port.Status();
      while (status == printer_status::kSelected && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(1));
        port.Idle(steady_clock::now());
        status = port.Status();
      }
      if (status != kReady) return status;
      status = port.Write(data[at++]);
      if (status != kReady) return status;
    }
    return kReady;
  }

  // Ends the job and asks until its program has ended (five seconds at most).
  static PrintJobEnd FinishJob(PrinterPort& port) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    PrintJobEnd end = port.JobEnd();
    while (end.running && steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(1));
      end = port.JobEnd();
    }
    return end;
  }

  static std::string Messages(PrinterPort& port) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    std::thread writer([&] {
      port.CopyMessages(fds[1]);
      close(fds[1]);
    });
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    writer.join();
    close(fds[0]);
    return text;
  }
};

// However much the programs say, the end of it is kept, safe for a
// terminal; the jobs go on while they say it.
TEST_F(PrinterJobTest, ProgramsMessagesAreBoundedAndMadeVisible) {
  const struct {
    const char* command;
    const char* ends_with;
  } cases[] = {
      {"cat >/dev/null; printf 'queue \\033[2Jgone\\n' >&2; exit 1", "queue ^[[2Jgone\n"},
      {"cat >/dev/null; head -c 3000000 /dev/zero | tr '\\0' 'y' | fold -w 79 >&2; "
       "printf '\\nlast\\007\\n' >&2",
       "y\nlast^G\n"},
  };
  for (const auto& c : cases) {
    PrinterPort port(Command(c.command));
    EXPECT_EQ(SendAll(port, "one job"), kReady) << c.command;
    FinishJob(port);
    EXPECT_EQ(SendAll(port, "and one more"), kReady) << c.command;
    FinishJob(port);
    port.Close();
    const std::string text = Messages(port);
    const std::string end = c.ends_with;
    EXPECT_LE(text.size(), PrinterMessages::kKeptBytes + 200) << c.command;
    ASSERT_GE(text.size(), end.size()) << c.command;
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << c.command;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << c.command;
    EXPECT_EQ(text.find('\x07'), std::string::npos) << c.command;
  }
}

// A reader that closes its input after the first blocks of a job: the last
// block, written at the end of the job, fails it as a printer that is off,
// however the program itself ends.
TEST_F(PrinterJobTest, PipeThatBreaksAtTheLastBlockFailsTheJob) {
  const size_t block = PrinterPort::kBufferBytes;
  const struct {
    const char* command;
    size_t taken;  // bytes the reader takes before it closes its input
    int exit_status;
  } cases[] = {
      {"exec <&-; sleep 0.3", 0, 0},
      {"head -c 65536 >/dev/null; exec <&-; sleep 0.3", block, 0},
      {"head -c 131072 >/dev/null; exec <&-; sleep 0.3; exit 4", 2 * block, 4},
  };
  for (const auto& c : cases) {
    PrinterPort port(Command(c.command));
    // What the reader takes, then most of a block more.
    EXPECT_EQ(SendAll(port, std::string(c.taken + block - 100, 'x')), kReady) << c.command;
    std::this_thread::sleep_for(milliseconds(150));  // the reader has closed its input
    const PrintJobEnd end = FinishJob(port);
    EXPECT_FALSE(end.running) << c.command;
    EXPECT_EQ(end.exit_status, c.exit_status) << c.command;
    EXPECT_EQ(end.lost_status, printer_status::kPoweredOff) << c.command;
    EXPECT_EQ(port.Status(), kReady) << c.command << ": the next job starts afresh";
  }
}

// A printer wait ends when the job's program ends, not a poll period
// later; with nothing to wait for it lasts its time.
TEST_F(PrinterJobTest, PrinterWaitEndsWithTheJobsProgram) {
  SystemHostOptions options;
  options.printers[1] = "|cat >/dev/null; sleep 0.2";
  SystemHost host(options);
  ASSERT_EQ(host.PrinterWrite(1, 'x'), kReady);
  ASSERT_TRUE(host.PrinterJobEnd(1).running);
  const auto start = steady_clock::now();
  host.WaitForPrinter(1, 3000);
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, milliseconds(100));
  EXPECT_LT(waited, milliseconds(1500)) << "the wait missed the end of the program";
  const PrintJobEnd end = host.PrinterJobEnd(1);
  EXPECT_FALSE(end.running);
  EXPECT_FALSE(end.Failed());
  const auto idle = steady_clock::now();
  host.WaitForPrinter(1, 100);
  EXPECT_GE(steady_clock::now() - idle, milliseconds(90)) << "nothing to wait for";
}

// With a time-out, a port that stays busy without taking a byte gives its
// job up: the program is killed and the next job starts afresh. One that
// takes bytes, however slowly, is waited for.
TEST_F(PrinterJobTest, BusyPortGivesUpItsJobAfterTheTimeOut) {
  const struct {
    const char* command;
    size_t bytes;
    bool at_job_end;  // the time-out comes while the job ends
    bool times_out;
  } cases[] = {
      {"sleep 1234", 3 * PrinterPort::kBufferBytes, false, true},
      {"cat >/dev/null; sleep 1234", 100, true, true},
      {"while head -c 16384 >/dev/null; do sleep 0.05; done", 8 * PrinterPort::kBufferBytes, false,
       false},
  };
  for (const auto& c : cases) {
    PrinterPort port(Command(c.command));
    port.SetTimeout(milliseconds(300));
    const auto start = steady_clock::now();
    const uint8_t sent = SendAll(port, std::string(c.bytes, 'x'));
    const PrintJobEnd end = c.at_job_end ? FinishJob(port) : PrintJobEnd{};
    const auto took = steady_clock::now() - start;
    if (!c.times_out) {
      EXPECT_EQ(sent, kReady) << c.command;
      EXPECT_GE(took, milliseconds(500)) << c.command << ": the reader is slow";
      EXPECT_EQ(port.timeouts(), 0) << c.command;
      port.Close();
      continue;
    }
    EXPECT_EQ(c.at_job_end ? end.lost_status : sent, PrinterPort::kTimedOut) << c.command;
    EXPECT_FALSE(end.running) << c.command;
    EXPECT_EQ(end.exit_status | end.signal, 0) << c.command;
    EXPECT_GE(took, milliseconds(300)) << c.command;
    EXPECT_LT(took, milliseconds(3000)) << c.command;
    EXPECT_EQ(port.timeouts(), 1) << c.command;
    EXPECT_TRUE(waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD) << c.command;
    EXPECT_EQ(port.Status(), kReady) << c.command;
    EXPECT_EQ(port.Write('x'), kReady) << c.command << ": a new job";
    port.Close();
  }
}

// ---- Devices

TEST_F(PrinterJobTest, CharacterDevicesThatAreNoPrinters) {
  if (access("/dev/null", W_OK) != 0 || access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "this machine lacks a writable /dev/null or /dev/full";
  }
  PrinterPort null_port(ParsePrinterTarget("/dev/null", 0, false));
  EXPECT_EQ(null_port.Status(), kReady);
  EXPECT_EQ(null_port.Write('x'), kReady);
  // A device that fails does so at the byte that ends its block, or at the
  // end of the job.
  PrinterPort full_port(ParsePrinterTarget("/dev/full", 0, false));
  EXPECT_EQ(full_port.Status(), kReady);
  for (size_t i = 1; i < PrinterPort::kDeviceBlockBytes; ++i) {
    ASSERT_EQ(full_port.Write('x'), kReady) << i;
  }
  EXPECT_EQ(full_port.Write('x'), printer_status::kPoweredOff);
  EXPECT_EQ(full_port.Status(), kReady);
  EXPECT_EQ(full_port.Write('x'), kReady);
  EXPECT_EQ(full_port.JobEnd().lost_status, printer_status::kPoweredOff);
}

// A device that stops taking bytes (here a terminal whose other side reads
// nothing) reads busy; the byte it could not take goes out once it reads
// again.
TEST_F(PrinterJobTest, DeviceThatStopsTakingBytesIsBusy) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  {
    // Raw, so that the terminal passes the bytes through unchanged.
    const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    struct termios raw;
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    close(fd);
  }
  alarm(20);
  PrinterPort port(ParsePrinterTarget(slave, 0, false));
  long taken = 0;
  while (port.Status() == kReady && taken < (1 << 22)) {
    ASSERT_EQ(port.Write('x'), kReady);
    ++taken;
  }
  ASSERT_EQ(port.Status(), printer_status::kSelected) << "after " << taken << " bytes";
  EXPECT_EQ(port.Write('y'), PrinterPort::kNotTaken);
  // The other side reads: the kept byte and the rest go out.
  long received = 0;
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (received < taken && std::chrono::steady_clock::now() < deadline) {
    struct pollfd input = {master, POLLIN, 0};
    if (poll(&input, 1, 50) > 0) {
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got > 0) received += got;
    }
    port.Status();
  }
  EXPECT_EQ(received, taken);
  EXPECT_EQ(port.Status(), kReady);
  alarm(0);
  close(master);
}

// A text "WORD:..." must name a kind; anything else is a path, a command
// or none.
TEST(PrinterTargetKindTest, MistypedKindsAreRefused) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"", true},
      {"none", true},
      {"lp:", true},
      {"LP:office", true},
      {"pdf-letter:a.pdf", true},
      {"|lp-leter:", true},
      {"./pfd:x", true},
      {"/tmp/pfd:x", true},
      {"out.prn", true},
      {"pfd:out.pdf", false},
      {"lp-leter:", false},
      {"pdf_a4:x", false},
      {"C:OUT.PRN", false},
      {"lp2:", false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(CheckPrinterTarget(c.text, 1, &error), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(error, "") << c.text;
    } else {
      EXPECT_EQ(error.rfind(std::string("planx: --printer 1=") + c.text + ": ", 0), 0u) << error;
      EXPECT_NE(error.find("lp:, lp-letter:, pdf: and pdf-letter:"), std::string::npos) << error;
      EXPECT_NE(error.find(std::string("./") + c.text), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace planx
