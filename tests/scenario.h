// Runs the whole program on a fake host in a temporary folder, for scenario
// tests: write the project files, type keys, run, read the screen and files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/fake_host.h"
#include "shell/planx.h"
#include "temp_dir.h"
#include "test_helpers.h"

namespace planx {

class Scenario {
 public:
  Scenario();
  ~Scenario();

  const std::string& directory() const { return directory_.path(); }
  // A directory beside the default drive's, for another drive letter.
  std::string MakeDirectory(const std::string& name);

  void WriteFile(const std::string& name, const std::string& bytes);
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // The fake host; created on first use with the drives mapped so far.
  FakeHost& host();
  void MapDrive(char letter, const std::string& directory);

  // Runs the program on `project` until the keys run out or it ends;
  // `prepare`, when given, sets state of the program before it starts.
  int Run(const std::string& project = "DEMO",
          const std::function<void(Planx&)>& prepare = nullptr);
  // The program of the last run (its state after the end).
  Planx& program() { return *program_; }

  std::string Row(int row) const { return host_->Row(row); }
  // `length` characters of the last screen from `row`, `column`.
  std::string Text(int row, int column, int length) const {
    return Row(row).substr(column, length);
  }

 private:
  TempDir directory_;
  std::map<int, std::string> drives_;
  std::unique_ptr<FakeHost> host_;
  std::unique_ptr<Planx> program_;
};

// Whether this process holds the file `path` open now, as the system sees
// it (through /proc/self/fd).
bool HeldOpen(const std::string& path);

// A shell command run to its end: its exit code (-1 when it did not exit)
// and its standard output.
struct CommandResult {
  int code;
  std::string output;
};
CommandResult RunCommand(const std::string& command);

// Root ignores file permissions, so tests of them run as the user nobody
// (uid and gid 65534, no supplementary groups). The folders and files they
// use must be open to that user as the test intends.
//
// Runs `body` in a child process as nobody and returns what it returned;
// when this process is not root, `body` runs here as it is.
std::string RunAsNobody(const std::function<std::string()>& body);
// The words that run a shell command as nobody ("" when not root).
std::string AsNobody();

// While it lives, regular files cannot grow past `bytes`: a write beyond
// fails as on a full disk (EFBIG, with SIGXFSZ ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();

 private:
  uint64_t saved_limit_;
  void (*saved_handler_)(int);
};

}  // namespace planx
