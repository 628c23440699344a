// The real POSIX host: POSIX files standing for the DOS drives, the clock,
// the printer ports and the work area. Alone it has no keyboard (no key
// comes, and the input never ends: the hosts built on it know their keys)
// and no display (what is shown is dropped); the terminal host and the batch
// host add those on top, and the fake host of the tests wraps one for its
// files.
//
// It changes no process-wide setting: a printer program that stops reading
// makes its port fail, without SIGPIPE, whatever that signal is set to.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace planx {

class CairoLibrary;

struct SystemHostOptions {
  // Directory of the default drive (the current directory when empty).
  std::string default_directory;
  // Other drive letters (0 = A) mapped to directories.
  std::map<int, std::string> drives;
  // When set, the clock starts at this moment and runs on from there.
  std::optional<HostTime> clock_start;
  // Printer port targets, index 0 to 2: a path, "lp:", "lp:QUEUE",
  // "|COMMAND" or "none". An empty string takes the default.
  std::string printers[3];
  // A busy printer that takes no byte for this many seconds gives up its
  // print (PrinterPort::SetTimeout); 0: never.
  int printer_timeout_seconds = 0;
};

class SystemHost : public Host {
 public:
  explicit SystemHost(SystemHostOptions options);
  ~SystemHost() override;

  int DefaultDriveLetter() const override;
  void FollowNameCaseOf(int drive, std::string_view name) override;
  HostStatus OpenFile(int drive, std::string_view name, OpenMode mode, FileHandle* file) override;
  HostStatus CreateFile(int drive, std::string_view name, FileHandle* file) override;
  HostStatus ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t* got) override;
  HostStatus WriteFileCounted(FileHandle file, uint64_t offset, const void* buffer, size_t count,
                              size_t* written) override;
  HostStatus CloseFile(FileHandle file) override;
  int LastFileError() const override;
  [[nodiscard]] bool SettledVersion(FileHandle file, FileVersion* version) override;
  // Files are not watched here; the terminal host watches with --watch.
  void WatchFile(FileHandle file) override {}
  bool TakeFileChange() override { return false; }

  HostTime Now() override;
  uint64_t Milliseconds() override;
  // How long until the second of Now() changes, and a little more, so that
  // a wait that ends then finds the new second: the coarse clock behind
  // time() may run a tick behind.
  std::chrono::milliseconds UntilClockTicks();

  uint8_t PrinterStatus(int port) override;
  uint8_t PrinterWrite(int port, uint8_t byte) override;
  size_t PrinterWriteReady(int port, const uint8_t* bytes, size_t count) override;
  PrintJobEnd PrinterJobEnd(int port) override;

  [[nodiscard]] bool ReserveWorkArea(size_t bytes) override;
  int TerminationSignal() const override { return 0; }

  int ReadKeyByte() override { return -1; }
  bool DiscardTypeAhead() override { return false; }
  // Sleeps `max_ms` or until the clock's second changes, closing idle
  // printer jobs; no key can come.
  void WaitForInput(int max_ms) override;
  void Pause(int ms) override;
  void WaitForPrinter(int port, int max_ms) override;
  bool InputExhausted() const override { return false; }
  bool KeysFollowReplay() const override { return false; }
  void InputEnded() override {}
  void SetClickMap(ClickMap map) override {}
  void Show(const Cell* cells, const CursorState& cursor) override {}
  void Bell() override {}

  // Closes every file and printer job; used on the way out.
  void CloseAll();
  // Writes to the files what their writes have gathered in memory (a
  // failure is kept for the next call on its file). The host does it before
  // it waits; the fake host of the tests lets them ask for it.
  void WriteOutFiles();

  // Writes to `fd` what the programs of the print jobs (the spooler, a
  // printer command) said on their standard error, which the screen cannot
  // show: for after the terminal has been given back.
  // Also writes a line for each print that a printer gave up.
  void CopyPrinterMessages(int fd) const;
  // True when a printer gave up a print because it took no byte in time.
  bool PrinterTimedOut() const;

  // How long after its last change a file counts as settled
  // (SettledVersion); tests shorten it.
  void SetFileSettleMs(int ms) { file_settle_ms_ = ms; }

  // The directory and host name of an open file; false for no open file.
  bool FileLocation(FileHandle file, std::string* directory, std::string* name) const;
  // Opens the file of a handle opened for reading again by its name, for
  // when another file has taken its place, as a regular file only; the
  // handle then reads the new file. False, with the handle as it was, when
  // that is not possible (no such file now, not a regular file).
  [[nodiscard]] bool ReopenFile(FileHandle file);

 protected:
  // Lets a waiting host write out what the files have gathered
  // (WriteOutFiles) and close spooler jobs that have been idle for a while.
  void PrintersIdle();
  // The cairo library the host's documents are made with.
  CairoLibrary& Cairo();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  // More than the coarsest grain of file times in use (FAT keeps two
  // seconds).
  int file_settle_ms_ = 2500;
};

}  // namespace planx
