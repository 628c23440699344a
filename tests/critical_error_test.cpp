// The critical-error handler: its message on row 23, Retry and End, and the
// errors met while the files are closed at the end of the program.
#include "dos/critical_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/keys.h"
#include "scenario.h"
#include "screen/screen_writer.h"
#include "settings/status_file.h"
#include "shell/startup.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";
const char kPrompt[] = " Press R=Retry or E=End ";
const char kTerminating[] = " while terminating PLANX";

// A reason text: `lead` characters, a double quote, the words between the
// blanks, and the closing quote (or the characters after it).
std::string Quoted(const std::string& lead, int before, const std::string& words, int after,
                   const std::string& tail = "") {
  return lead + "\"" + std::string(before, ' ') + words + std::string(after, ' ') + "\"" + tail;
}

std::string Row23(const CriticalError& error, bool terminating) {
  uint8_t row[80];
  CriticalErrorText(error, terminating, row);
  return std::string(reinterpret_cast<const char*>(row), 80);
}

TEST(CriticalErrorTextTest, ReasonTextsByErrorCode) {
  const std::string reasons[] = {
      Quoted("is", 2, "Write Protected", 3),
      Quoted("is an", 2, "Unknown Unit", 3),
      Quoted("is ", 4, "Not Ready", 6),
      Quoted("is an ", 0, "Unknown Command", 1),
      Quoted(" ", 0, "Data Error Detected", 0, "  "),
      Quoted("", 0, "Wrong Structure Length", 0),
      Quoted("", 4, "Seek Failure", 6),
      Quoted("", 2, "Unknown Media Type", 2),
      Quoted("", 3, "Sector Not Found", 3),
      Quoted("", 1, "Printer Out of Paper", 1),
      Quoted("", 1, "Write Fault Detected", 1),
      Quoted("", 1, "Read Fault Detected", 2),
      Quoted("", 3, "General Failure", 4),
      Quoted("", 1, "Invalid Reason Code", 2),
  };
  for (int code = 0; code < 14; ++code) {
    ASSERT_EQ(reasons[code].size(), 24u) << code;
    std::string row = Row23(CriticalError{0, false, DiskArea::kData, code}, false);
    EXPECT_EQ(row.substr(32, 24), reasons[code]) << "code " << code;
  }
  for (int code : {14, 99, 255})
    EXPECT_EQ(Row23(CriticalError{0, false, DiskArea::kData, code}, false).substr(32, 24),
              reasons[13])
        << "code " << code;
}

TEST(CriticalErrorTextTest, DriveOperationAreaAndPrompt) {
  const struct {
    CriticalError error;
    bool terminating;
    std::string row;
  } cases[] = {
      {{0, true, DiskArea::kData, 0},
       false,
       "Disk A: write to the  data area " + Quoted("is", 2, "Write Protected", 3) + kPrompt},
      {{1, false, DiskArea::kDirectory, 2},
       false,
       "Disk B: read from the directory " + Quoted("is ", 4, "Not Ready", 6) + kPrompt},
      {{2, false, DiskArea::kDos, 11},
       true,
       "Disk C: read from the DOS area  " + Quoted("", 1, "Read Fault Detected", 2) + kTerminating},
      {{18, true, DiskArea::kFat, 12},
       false,  // the drive number is taken modulo 16
       "Disk C: write to the  FAT area  " + Quoted("", 3, "General Failure", 4) + kPrompt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Row23(c.error, c.terminating), c.row) << c.row;
    CriticalError with_reason = c.error;
    with_reason.system_error = EIO;
    EXPECT_EQ(Row23(with_reason, c.terminating), c.row) << "the system's reason is not shown";
  }
}

// The texts that row 23 showed, one for each screen shown with a new one.
std::vector<std::string> Row23Shown(const FakeHost& host) {
  std::vector<std::string> rows;
  for (const auto& screen : host.screens) {
    std::string row;
    for (int column = 0; column < 80; ++column)
      row.push_back(static_cast<char>(screen[23 * 80 + column].ch));
    if (row.compare(0, 5, "Disk ") == 0 && (rows.empty() || rows.back() != row))
      rows.push_back(row);
  }
  return rows;
}

const std::string kWriteProtectedPrompt =
    "Disk C: write to the  data area " + Quoted("is", 2, "Write Protected", 3) + kPrompt;

// Recording keys into a write-protected command file: the first write of
// the recording fails, the handler asks, and the keys after `fault_keys`
// go on as usual.
class CriticalErrorTest : public ::testing::Test {
 protected:
  void SetUp() override { s.WriteFile("DEMO.PRT", kReport); }
  int RecordWithFault(const std::string& answer) {
    s.host().InjectFault("DEMO.GKB", FileOperation::kWrite, HostStatus::kWriteProtected);
    s.host().Type("x" + Ext(key::kF10) + "K" + "A" + answer);
    return s.Run("DEMO");
  }
  Scenario s;
};

TEST_F(CriticalErrorTest, WriteProtectedDiskAsksRetryOrEnd) {
  StatusRecord status;
  status.MessageColour() = 0x4F;
  s.WriteFile("DEMO.STA",
              std::string(reinterpret_cast<const char*>(status.bytes), kStatusRecordSize));
  RecordWithFault("R");
  ASSERT_EQ(Row23Shown(s.host()), std::vector<std::string>{kWriteProtectedPrompt});
  // The screen that showed the prompt had it in the message colour.
  bool coloured = false;
  for (const auto& screen : s.host().screens)
    if (screen[23 * 80].ch == 'D' && screen[23 * 80].attr == 0x4F &&
        screen[23 * 80 + 79].attr == 0x4F)
      coloured = true;
  EXPECT_TRUE(coloured);
}

TEST_F(CriticalErrorTest, RetryCompletesTheOperationAndBlanksRow23) {
  EXPECT_EQ(RecordWithFault("R"), 0);
  EXPECT_EQ(s.Row(23), std::string(80, ' '));
  for (int column : {0, 40, 79}) EXPECT_EQ(s.host().Attribute(23, column), 7) << column;
  EXPECT_EQ(s.ReadFile("DEMO.GKB"), "\\;\r\nA");
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");  // the program went on
}

TEST_F(CriticalErrorTest, AnswerKeys) {
  const struct {
    std::string keys;
    int bells;
    bool ended;
    // clang-format off
  } cases[] = {
      {"R", 1, false},
      {"r", 1, false},
      {"E", 1, true},
      {"e", 1, true},
      {"q" + Ext(key::kF1) + "1\x1b" "R", 5, false},  // other keys ring the bell again
      {"x" "E", 2, true},
  };
  // clang-format on
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().InjectFault("DEMO.GKB", FileOperation::kWrite, HostStatus::kWriteProtected);
    fresh.host().Type("x" + Ext(key::kF10) + "K" + "A" + c.keys + "Z");
    EXPECT_EQ(fresh.Run("DEMO"), 0) << c.keys;
    EXPECT_EQ(fresh.host().bells, c.bells) << c.keys;
    // End leaves at once: the Z is never read, nothing more is written.
    EXPECT_EQ(fresh.host().KeysLeft(), c.ended ? 1u : 0u) << c.keys;
    EXPECT_EQ(fresh.ReadFile("DEMO.GKB"), c.ended ? "" : "\\;\r\nAZ") << c.keys;
  }
}

TEST_F(CriticalErrorTest, EndTakesTheExitPath) {
  EXPECT_EQ(RecordWithFault("E"), 0);
  EXPECT_EQ(Row23Shown(s.host()), std::vector<std::string>{kWriteProtectedPrompt});
  // The exit path cleared rows 22 to 24 and closed the files.
  for (int row = 22; row < 25; ++row) EXPECT_EQ(s.Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(s.host().last_cursor.row, 23);
  EXPECT_EQ(s.host().last_cursor.column, 0);
  EXPECT_FALSE(HeldOpen(s.directory() + "/DEMO.GKB"));
}

TEST_F(CriticalErrorTest, ErrorWhileTerminatingEndsWithCodeFive) {
  const std::string expected =
      "Disk C: write to the  directory " + Quoted("is", 2, "Write Protected", 3) + kTerminating;
  const struct {
    const char* name;
    std::string keys;
    size_t keys_left;
  } cases[] = {{"Esc",
                "x\x1b"
                "Q",
                1},
               {"the keys ran out", "x", 0}};
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().InjectFault("DEMO.GPT", FileOperation::kClose, HostStatus::kWriteProtected);
    fresh.host().Type(c.keys);
    EXPECT_EQ(fresh.Run("DEMO"), 5) << c.name;
    // The message is left in the screen buffer, which the fake host is not
    // shown again after the error.
    const Screen& screen = fresh.program().screen;
    std::string row;
    for (int column = 0; column < 80; ++column)
      row.push_back(static_cast<char>(ReadCell(screen, CellNumber(23, column)).ch));
    EXPECT_EQ(row, expected) << c.name;  // the message stays as the program ends
    // Nothing is asked: no bell, no key read.
    EXPECT_EQ(fresh.host().bells, 0) << c.name;
    EXPECT_EQ(fresh.host().KeysLeft(), c.keys_left) << c.name;
  }
}

TEST_F(CriticalErrorTest, UnmappedDriveIsNotReady) {
  const std::string expected =
      "Disk B: read from the directory " + Quoted("is ", 4, "Not Ready", 6) + kPrompt;
  s.host().Type("E");
  EXPECT_EQ(s.Run("B:DEMO"), 0);
  EXPECT_EQ(Row23Shown(s.host()), std::vector<std::string>{expected});

  Scenario retried;
  retried.host().Type(
      "R"
      "E");
  EXPECT_EQ(retried.Run("B:DEMO"), 0);
  EXPECT_EQ(retried.host().bells, 2);  // asked again after the retry failed
  EXPECT_EQ(retried.host().KeysLeft(), 0u);
}

// A batch run whose keys are used up cannot answer: the run fails with the
// prompt on its last screen and the error kept for standard error.
TEST(CriticalErrorBatchTest, NoKeyLeftToAnswerFailsTheRun) {
  const struct {
    const char* name;
    const char* project;
    std::string keys;
    const char* fault_file;
    FileOperation operation;
    HostStatus status;
    int error;  // the errno behind the fault
    std::string row23;
    std::string summary;
  } cases[] = {
      {"drive not ready", "B:DEMO", "", "", FileOperation::kOpen, HostStatus::kOk, 0,
       "Disk B: read from the directory " + Quoted("is ", 4, "Not Ready", 6) + kPrompt,
       "Disk B: read from the directory: Not Ready (DEMO.GKB)"},
      {"unreadable print file", "DEMO", "x" + Ext(key::kF4), "DEMO.PRT", FileOperation::kRead,
       HostStatus::kReadFault, 0,
       "Disk C: read from the data area " + Quoted("", 1, "Read Fault Detected", 2) + kPrompt,
       "Disk C: read from the data area: Read Fault Detected (DEMO.PRT)"},
      {"print file with an I/O error", "DEMO", "x" + Ext(key::kF4), "DEMO.PRT",
       FileOperation::kRead, HostStatus::kReadFault, EIO,
       "Disk C: read from the data area " + Quoted("", 1, "Read Fault Detected", 2) + kPrompt,
       "Disk C: read from the data area: Read Fault Detected: Input/output error (DEMO.PRT)"},
      {"write-protected command file", "DEMO", "x" + Ext(key::kF10) + "KA", "DEMO.GKB",
       FileOperation::kWrite, HostStatus::kWriteProtected, 0, kWriteProtectedPrompt,
       "Disk C: write to the data area: Write Protected (DEMO.GKB)"},
      {"command file on a read-only medium", "DEMO", "x" + Ext(key::kF10) + "KA", "DEMO.GKB",
       FileOperation::kWrite, HostStatus::kWriteProtected, EROFS, kWriteProtectedPrompt,
       "Disk C: write to the data area: Write Protected: Read-only file system (DEMO.GKB)"},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.WriteFile("DEMO.PRT", kReport);
    if (c.status != HostStatus::kOk) {
      s.host().InjectFault(c.fault_file, c.operation, c.status, 99, c.error);
    }
    s.host().Type(c.keys);
    EXPECT_EQ(s.Run(c.project), ReturnCodeOf(ExitFlag::kCriticalError)) << c.name;
    EXPECT_EQ(s.Row(23), c.row23) << c.name;
    EXPECT_EQ(s.host().Attribute(23, 0), 15) << c.name << ": in the message colour";
    EXPECT_EQ(EndNote(s.program(), ""),
              "planx: " + c.summary + "; no key was left to answer Retry or End\n")
        << c.name;
    EXPECT_FALSE(HeldOpen(s.directory() + "/DEMO.GKB")) << c.name << ": the exit path ran";
  }
}

TEST(CriticalErrorBatchTest, AKeyLeftAnswersAsUsual) {
  Scenario s;
  s.host().Type("E");
  EXPECT_EQ(s.Run("B:DEMO"), 0);
  EXPECT_EQ(EndNote(s.program(), ""), "");
}

}  // namespace
}  // namespace planx
