// The machine under the program. Everything PLANX needs from the operating
// system, the terminal and the printers goes through this interface, so that
// tests can put a fake machine underneath and batch runs need no terminal.
//
// No method throws. Results that can fail are reported as a HostStatus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/cell.h"

namespace planx {

enum class HostStatus {
  kOk,
  kNotFound,        // the file does not exist
  kRefused,         // the file may not be opened or created here: permission
                    // refused, a symbolic link in the way, or (creating) no
                    // such drive or folder; not critical: the caller says so
  kNotAFile,        // the name stands for a device, a pipe or the like, not a
                    // regular file; not critical
  kWriteProtected,  // a read or write refused on an open file: read-only
                    // medium, or permission refused
  kNotReady,        // the drive letter is not mapped, or its directory is gone
  kReadFault,       // an input/output error while reading
  kWriteFault,      // an input/output error while writing
  kGeneralFailure,  // any other failure of the operating system
  kDiskFull,        // no space left; not critical: the write just fails
};

// Date and time to the second, as the clock reports it.
struct HostTime {
  int year = 1987;  // full year
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

using FileHandle = int;

// What an open file is for.
enum class OpenMode {
  kRead,         // reading alone; a symbolic link is followed
  kReadRegular,  // as kRead, for a regular file only: anything else (a device,
                 // a pipe) is kNotAFile, and opening it neither blocks nor
                 // touches it
  kReadWrite,    // reading and writing; never through a symbolic link
};

// How the program of a print job ended (Host::PrinterJobEnd).
struct PrintJobEnd {
  bool running = false;  // the program has not ended yet: ask again later
  int exit_status = 0;   // the failing exit status it ended with, or 0
  int signal = 0;        // the signal that ended it, or 0
  bool Failed() const { return exit_status != 0 || signal != 0; }
};

// Printer status bits, as the PC printer service reports them.
namespace printer_status {
constexpr uint8_t kTimeOut = 0x01;
constexpr uint8_t kIoError = 0x08;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kOutOfPaper = 0x20;
constexpr uint8_t kAcknowledge = 0x40;
constexpr uint8_t kNotBusy = 0x80;
// What an unconnected or unreachable port reads as: not selected, time-out.
constexpr uint8_t kPoweredOff = kTimeOut;
}  // namespace printer_status

class Host {
 public:
  virtual ~Host() = default;

  // ---- Files -------------------------------------------------------------
  // A drive is 0 for the default drive or 1 to 26 for the letters A to Z.
  // Names are DOS names, "NAME.EXT" in capitals; existing host files are
  // found whatever the case of their names.

  // The drive letter (0 = A) that the default drive stands for.
  virtual int DefaultDriveLetter() const = 0;

  // New files created after this call take the case of the existing file
  // `name` on `drive` (all small letters when its host name has no capitals).
  virtual void FollowNameCaseOf(int drive, std::string_view name) = 0;

  // Opens an existing file for `mode`. kNotFound when it does not exist (a
  // directory counts as missing); kNotReady when the drive is not mapped or
  // its directory is missing; kRefused when permission is refused or, for
  // kReadWrite, when the name is a symbolic link; kNotAFile as said above.
  virtual HostStatus OpenFile(int drive, std::string_view name, OpenMode mode,
                              FileHandle* file) = 0;

  // Creates the file for reading and writing, emptying an existing one.
  // kRefused when permission is refused, when the name is a symbolic link
  // (whose target is then left alone) or a directory, and when the drive is
  // not mapped or its directory is missing.
  virtual HostStatus CreateFile(int drive, std::string_view name, FileHandle* file) = 0;

  // Reads up to `count` bytes at `offset`. `*got` receives the number read;
  // 0 at the end of the file. kReadFault on an input/output error.
  virtual HostStatus ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                              size_t* got) = 0;

  // Writes all `count` bytes at `offset`. kDiskFull when there is no room
  // (what was written before stays); kWriteProtected when the file was
  // opened for reading alone.
  virtual HostStatus WriteFile(FileHandle file, uint64_t offset, const void* buffer,
                               size_t count) = 0;

  // Closes the file; everything written is in the file afterwards.
  virtual HostStatus CloseFile(FileHandle file) = 0;

  // Asks to be told when the file open for reading as `file` changes on
  // disk: written in place, or replaced by another file of its name. Hosts
  // that do not watch files (the default) ignore it.
  virtual void WatchFile(FileHandle file) {}

  // True once for the changes of the watched file noticed since the last
  // call; `file` then reads the file as it is on disk now, also when it has
  // been replaced. WaitForInput returns early when a change is noticed.
  virtual bool TakeFileChange() { return false; }

  // ---- Keyboard ----------------------------------------------------------

  // One key byte, or -1 when none is waiting. An extended key arrives as the
  // byte 0 followed, on the next call, by its PC scan code.
  virtual int ReadKeyByte() = 0;

  // Discards every key typed ahead.
  virtual void DiscardTypeAhead() = 0;

  // Blocks until input may be waiting or `max_ms` milliseconds have passed.
  // Uses no CPU while it waits.
  virtual void WaitForInput(int max_ms) = 0;

  // Sleeps `ms` milliseconds whether or not keys are waiting (the printer
  // waits, which read no key).
  virtual void Pause(int ms) = 0;

  // True when no key will ever come again (a batch run has used up its keys).
  virtual bool InputExhausted() const { return false; }

  // Called once when the program notices InputExhausted(), after it has shown
  // its final screen, before it takes the exit path.
  virtual void InputEnded() {}

  // ---- Mouse ---------------------------------------------------------------
  // Hosts with a mouse turn the wheel into the Up and Down keys. A click of
  // the left button is the extended key that the click map gives for its
  // screen cell, or nothing when the map gives 0 or no map is set.
  using ClickMap = int (*)(int row, int column);
  // Sets the click map (nullptr: clicks are nothing) for the clicks read
  // from now on.
  virtual void SetClickMap(ClickMap map) {}

  // ---- Display -----------------------------------------------------------

  // Shows rows 0 to 24 (kVisibleCells cells) and the cursor.
  virtual void Show(const Cell* cells, const CursorState& cursor) = 0;

  // Sounds the bell.
  virtual void Bell() = 0;

  // ---- Clock ---------------------------------------------------------------
  virtual HostTime Now() = 0;

  // Milliseconds from an arbitrary start; never goes back, whatever the
  // date and time do. Paces the showing of the screen during long work.
  virtual uint64_t Milliseconds() = 0;

  // ---- Printer ports 0 to 2 ------------------------------------------------
  // Both return the PC status byte (printer_status bits) and never block: a
  // printer that cannot take a byte yet reads busy (not-busy bit clear).
  // PrinterWrite takes the byte only when PrinterStatus has just read ready;
  // otherwise it answers with the time-out bit and takes nothing.
  virtual uint8_t PrinterStatus(int port) = 0;
  virtual uint8_t PrinterWrite(int port, uint8_t byte) = 0;
  // The print job on `port` has ended: a spooler or command job gets the end
  // of its input. Never blocks: while the job's program still runs the
  // answer is `running`, and the caller asks again; the last answer tells
  // whether the program failed. Ports without a program end at once.
  virtual PrintJobEnd PrinterJobEnd(int port) { return {}; }

  // ---- Process -------------------------------------------------------------

  // Reserves the program's working data area. False when it cannot be had.
  virtual bool ReserveWorkArea(size_t bytes) = 0;

  // The number of a termination signal (SIGTERM, SIGHUP) that has arrived,
  // or 0. The program then takes its exit path.
  virtual int TerminationSignal() const { return 0; }
};

}  // namespace planx
