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

enum class [[nodiscard]] HostStatus{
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
  // The printer status the port reads as when the last bytes of the job
  // could not be written (a full disk, a program that stopped reading), or
  // 0 when they went out.
  uint8_t lost_status = 0;
  // kOk, or why the document that the job makes (a PDF file) could not be
  // written: the file it would have replaced is left as it was.
  HostStatus document_status = HostStatus::kOk;
  bool Failed() const { return exit_status != 0 || signal != 0; }
};

// What tells one state of a file's contents from another, as far as the file
// system keeps track: the file itself (device and inode), its size and the
// times of its last modification and last change, in nanoseconds.
struct FileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  bool operator==(const FileVersion&) const = default;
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
// A printer that takes the next byte: not busy, selected, nothing else.
constexpr uint8_t kReady = kNotBusy | kSelected;
}  // namespace printer_status

// True when the key bytes from `first` to `last` hold the character key
// `character`: a byte of that value that is not the scan code after the 0
// of an extended key.
template <class Iterator>
bool HoldsKey(Iterator first, Iterator last, uint8_t character) {
  for (Iterator key = first; key != last; ++key) {
    if (*key == character) return true;
    if (*key == 0 && ++key == last) break;
  }
  return false;
}

// True when the key bytes from `first` to `last` hold an Esc (1Bh).
template <class Iterator>
bool HoldsEsc(Iterator first, Iterator last) {
  return HoldsKey(first, last, 0x1B);
}

// Every method says what it does on success, on failure and when the thing
// it names does not exist. A host that changes one behaviour of another
// derives from HostWrapper (host/host_wrapper.h) and overrides only that.
class Host {
 public:
  virtual ~Host() = default;

  // ---- Files -------------------------------------------------------------
  // A drive is 0 for the default drive or 1 to 26 for the letters A to Z.
  // Names are DOS names, "NAME.EXT" in capitals; existing host files are
  // found whatever the case of their names. A handle names a file from the
  // OpenFile or CreateFile that gave it until its CloseFile. A failure of
  // the operating system that a method does not name is kGeneralFailure.
  // A host may keep written bytes in memory for a while, but only where they
  // are sure to fit on the disk: every call on the file (a read, its
  // version, a write elsewhere, the close) sees them, and they are in the
  // file before the host waits (WaitForInput, Pause, WaitForPrinter).
  // Where writing them out then fails (an input/output error), the call
  // that wrote them out reports it, or, for a wait, the next call on the
  // file: kWriteFault, or what else the write's failure is.

  // The drive letter (0 = A) that the default drive stands for. Cannot fail.
  virtual int DefaultDriveLetter() const = 0;

  // New files created after this call take the case of the existing file
  // `name` on `drive` (all small letters when its host name has no capitals).
  // When the drive is not ready or the file does not exist, nothing changes.
  virtual void FollowNameCaseOf(int drive, std::string_view name) = 0;

  // Opens an existing file for `mode` and sets `*file`; kOk. When it does
  // not exist (a directory counts as missing): kNotFound. When the drive is
  // not mapped or its directory is missing: kNotReady. When permission is
  // refused or, for kReadWrite, the name is a symbolic link: kRefused. Not a
  // regular file for kReadRegular: kNotAFile; kReadFault on an input/output
  // error. `*file` is set only on kOk.
  virtual HostStatus OpenFile(int drive, std::string_view name, OpenMode mode,
                              FileHandle* file) = 0;

  // Creates the file for reading and writing, emptying an existing one, and
  // sets `*file`; kOk. kRefused when permission is refused, when the name is
  // a symbolic link (whose target is then left alone) or a directory, and
  // when the drive is not mapped or its directory is missing; kDiskFull when
  // there is no room for it; kGeneralFailure for a name that cannot stand
  // for a file in a folder. `*file` is set only on kOk.
  virtual HostStatus CreateFile(int drive, std::string_view name, FileHandle* file) = 0;

  // Reads up to `count` bytes at `offset`; kOk with `*got` the number read,
  // fewer than `count` only at the end of the file (0 at or past it).
  // kReadFault on an input/output error; kGeneralFailure for a handle that
  // is not open. On a failure `*got` counts the bytes read before it.
  // Several threads may read at the same time while no other file call runs.
  virtual HostStatus ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                              size_t* got) = 0;

  // The version of the open file's contents. True only when it is settled:
  // any later change of the file is sure to give another version. File times
  // have a grain (a clock tick, a second or two on some file systems), so a
  // file changed within the last grain may change again without showing it;
  // such a file, a handle that is not open and a host that cannot tell give
  // false. A program that writes the file through a shared memory map gives
  // it a new time only at the first write to a page after the page was
  // written back, so a settled version is one whose pages the host has had
  // written back (once a version): every later write then shows. A file
  // whose pages cannot be written back is not settled. `*version` is filled
  // in whenever the host can tell it, settled or not.
  [[nodiscard]] virtual bool SettledVersion(FileHandle file, FileVersion* version) = 0;

  // Writes all `count` bytes at `offset`; kOk. kDiskFull when there is no
  // room (what was written before stays); kWriteProtected when the file was
  // opened for reading alone or the medium refuses; kWriteFault on an
  // input/output error; kGeneralFailure for a handle that is not open.
  // `*written` receives how many of the bytes went to the file, from the
  // first on: all of them with kOk. A full disk and the file-size limit are
  // met by the write that runs into them, never later; a write kept in
  // memory counts as gone to the file.
  virtual HostStatus WriteFileCounted(FileHandle file, uint64_t offset, const void* buffer,
                                      size_t count, size_t* written) = 0;
  HostStatus WriteFile(FileHandle file, uint64_t offset, const void* buffer, size_t count) {
    size_t written = 0;
    return WriteFileCounted(file, offset, buffer, count, &written);
  }

  // Closes the file; kOk, and everything written is in the file. On a
  // failure (also one of writing out kept bytes) the handle is closed all
  // the same. kGeneralFailure for a handle
  // that is not open.
  virtual HostStatus CloseFile(FileHandle file) = 0;

  // The errno of the operating system's failure behind the last file call
  // (OpenFile, CreateFile, ReadFile, WriteFileCounted, CloseFile) when that
  // call failed, so that a message can give the system's reason; 0 when it
  // succeeded, when it failed without a system error (a drive that is not
  // mapped, a name that is not there, a handle that is not open) and for a
  // host that cannot tell. Valid until the next file call: the reads of
  // other threads running at the same time may take its place.
  virtual int LastFileError() const { return 0; }

  // Asks to be told when the file open for reading as `file` changes on
  // disk: written in place, or replaced by another file of its name. A host
  // that does not watch files (not asked to, or the system cannot) ignores
  // it; so it does a handle that is not open.
  virtual void WatchFile(FileHandle file) = 0;

  // True once for the changes of the watched file noticed since the last
  // call, false when there was none or nothing is watched. After true the
  // handle reads the file as it is on disk now, also when another file has
  // taken its name (while the name stands for no regular file, the handle
  // reads the file it had). WaitForInput returns early when it notices a
  // change.
  virtual bool TakeFileChange() = 0;

  // ---- Keyboard ----------------------------------------------------------

  // One key byte, or -1 when none is waiting (never waits). An extended key
  // arrives as the byte 0 followed, on the next call, by its PC scan code.
  virtual int ReadKeyByte() = 0;

  // Discards every key typed ahead. True when an Esc was among them, so
  // that a caller that must not miss one (a replay loop) can notice it;
  // false when none was, or no key was waiting.
  virtual bool DiscardTypeAhead() = 0;

  // Blocks until input may be waiting, a termination signal has arrived or
  // `max_ms` milliseconds have passed; a host whose clock runs by itself
  // also returns when the second of Now() changes, so that a caller waiting
  // to show the clock wakes once a second. Uses no CPU while it waits.
  virtual void WaitForInput(int max_ms) = 0;

  // Sleeps `ms` milliseconds whether or not keys are waiting (the printer
  // waits, which read no key).
  virtual void Pause(int ms) = 0;

  // A printer wait: as Pause(max_ms), but it ends as soon as the printer on
  // `port` may have changed (its job's program has ended, its pipe or
  // device can take bytes again) or a signal arrives.
  virtual void WaitForPrinter(int port, int max_ms) { Pause(max_ms); }

  // True when no key will ever come again (a batch run has used up its
  // keys); false while keys may still come.
  virtual bool InputExhausted() const = 0;

  // True when the keys come after the replay of the command file, as the
  // keys of a batch run do: a replay reads none of them except to end a
  // wait for a keystroke, so nothing but the file itself ends its loops.
  virtual bool KeysFollowReplay() const = 0;

  // Called once when the program notices InputExhausted(), after it has shown
  // its final screen, before it takes the exit path.
  virtual void InputEnded() = 0;

  // ---- Mouse ---------------------------------------------------------------
  // Hosts with a mouse turn the wheel into the Up and Down keys. A click of
  // the left button is the extended key that the click map gives for its
  // screen cell, or nothing when the map gives 0 or no map is set.
  using ClickMap = int (*)(int row, int column);
  // Sets the click map (nullptr: clicks are nothing) for the clicks read
  // from now on. A host without a mouse ignores it.
  virtual void SetClickMap(ClickMap map) = 0;

  // ---- Display -----------------------------------------------------------

  // Shows rows 0 to 24 (kVisibleCells cells) and the cursor. A display that
  // cannot show them (a window too small) shows what it can; no failure
  // reaches the program.
  virtual void Show(const Cell* cells, const CursorState& cursor) = 0;

  // Sounds the bell, where there is one.
  virtual void Bell() = 0;

  // ---- Clock ---------------------------------------------------------------

  // The date and time to the second. Cannot fail.
  virtual HostTime Now() = 0;

  // Milliseconds from an arbitrary start; never goes back, whatever the
  // date and time do. Paces the showing of the screen during long work.
  virtual uint64_t Milliseconds() = 0;

  // ---- Printer ports 0 to 2 ------------------------------------------------
  // Both return the PC status byte (printer_status bits) and never block: a
  // printer that cannot take a byte yet reads busy (not-busy bit clear).
  // PrinterWrite takes the byte only when PrinterStatus has just read ready;
  // otherwise it answers with the time-out bit and takes nothing. A port
  // outside 0 to 2, unconnected or unreachable reads kPoweredOff.
  virtual uint8_t PrinterStatus(int port) = 0;
  virtual uint8_t PrinterWrite(int port, uint8_t byte) = 0;
  // Sends the first of `count` bytes as PrinterStatus and PrinterWrite
  // would one by one, for as long as both would answer kReady for each, and
  // returns how many were sent; the caller sends the rest one by one. Never
  // blocks. Sends none where a status must be read first (a device whose
  // last status did not read ready), where
  // the next byte does more than taking a place (it starts a job's program
  // or fills the buffer), or where the answers are not kReady.
  virtual size_t PrinterWriteReady(int port, const uint8_t* bytes, size_t count) = 0;

  // The print job on `port` has ended: a spooler or command job gets the end
  // of its input. Never blocks: while the job's program still runs the
  // answer is `running`, and the caller asks again; the last answer tells
  // whether the program failed. Ports without a program, and ports outside
  // 0 to 2, end at once and well.
  virtual PrintJobEnd PrinterJobEnd(int port) = 0;

  // ---- Process -------------------------------------------------------------

  // Reserves the program's working data area (0 bytes gives back what was
  // reserved); true. False when it cannot be had, and nothing is reserved.
  [[nodiscard]] virtual bool ReserveWorkArea(size_t bytes) = 0;

  // The number of a termination signal (SIGTERM, SIGHUP) that has arrived,
  // or 0 when none has. The program then takes its exit path.
  virtual int TerminationSignal() const = 0;

  // True once the user has asked to end where no key reaches the program
  // (Esc or Ctrl-C in a terminal window too small for the screen). The
  // program then takes its exit path as after Esc.
  virtual bool EndAsked() const { return false; }
};

}  // namespace planx
