// The machines the fuzz targets run the program on: the fake host keeping
// only the last screen and its files in memory, and a printer port that
// answers as the input says.
// They stand for the machine, so the fuzz build compiles them without
// coverage instrumentation (fuzz/CMakeLists.txt): a printer call for every
// byte printed would otherwise trace comparisons that say nothing about the
// program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/fake_host.h"
#include "screen/screen_writer.h"

namespace planx::fuzz {

// A file that a run finds in its folder.
struct WorkspaceFile {
  const char* name;
  std::string_view bytes;
};

// The project folder of the fuzz targets, in memory, kept from run to run:
// a run's files cost no system call. Names are kept in capitals, as the
// program asks for them.
class MemoryFolder {
 public:
  struct File {
    std::string bytes;
    uint64_t id = 0;       // stands for the inode
    uint64_t changes = 0;  // stands for the modification time
    bool settled = false;  // unchanged since the run before
  };

  // Makes the folder hold exactly `files`. A file with the bytes it held
  // stays settled, as a file on disk that was not written again would be;
  // a new or changed one is not (SettledVersion).
  void Hold(std::initializer_list<WorkspaceFile> files);
  // The file `name` (in capitals), made or emptied.
  File& Create(const std::string& name);

  std::map<std::string, File> files;

 private:
  uint64_t next_id_ = 1;
};

// The fake host of the tests, keeping only the last screen shown (long key
// scripts would otherwise hold thousands of screens a run), with the files
// of the default drive in `folder`; other drives are not ready. Faults are
// not injected.
class LastScreenHost : public FakeHost {
 public:
  LastScreenHost(const std::string& directory, MemoryFolder* folder);

  void FollowNameCaseOf(int drive, std::string_view name) override {}
  HostStatus OpenFile(int drive, std::string_view name, OpenMode mode, FileHandle* file) override;
  HostStatus CreateFile(int drive, std::string_view name, FileHandle* file) override;
  HostStatus ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t* got) override;
  HostStatus WriteFileCounted(FileHandle file, uint64_t offset, const void* buffer, size_t count,
                              size_t* written) override;
  HostStatus CloseFile(FileHandle file) override;
  bool SettledVersion(FileHandle file, FileVersion* version) override;

 private:
  struct Open {
    MemoryFolder::File* file = nullptr;  // nullptr once closed
    bool read_only = true;
  };
  MemoryFolder::File* Opened(FileHandle file, bool writing);

  MemoryFolder* folder_;
  std::vector<Open> open_;  // by handle
};

// Printer port 0 as the input of CheckPrinter says, watching how the
// driver uses it; the first broken rule is kept in `error`.
class PrinterHost : public LastScreenHost {
 public:
  // Printer calls answered after a signal before the run counts as stuck:
  // more than a page of heading rows takes.
  static constexpr int kCallsAfterSignal = 20000;

  PrinterHost(const std::string& directory, MemoryFolder* folder, const uint8_t* data, size_t size);

  std::string error;
  const Screen* screen = nullptr;  // the program's screen buffer
  int signal = 0;                  // the signal that arrives, or 0

  uint8_t PrinterStatus(int port) override;
  uint8_t PrinterWrite(int port, uint8_t byte) override;
  // Every byte goes one by one, to meet the answers of the input.
  size_t PrinterWriteReady(int, const uint8_t*, size_t) override { return 0; }
  PrintJobEnd PrinterJobEnd(int port) override;
  void Pause(int ms) override;
  int ReadKeyByte() override;
  int TerminationSignal() const override { return signalled_ ? signal : 0; }

 private:
  void Fail(const std::string& what);
  void Call(const char* what);
  uint8_t Answer(uint8_t ready, uint8_t busy);

  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
  int signal_at_ = 0;
  int calls_ = 0;
  bool signalled_ = false;
  uint8_t last_status_ = 0;
  bool status_asked_ = false;  // the last call was a status
  bool busy_ = false;          // the last answer was busy or a running job
  bool paused_ = false;        // a sleep since the last call
  char failed_job_[40] = "";   // the message a failed job must show, or empty
};

}  // namespace planx::fuzz
