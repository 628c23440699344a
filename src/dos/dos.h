// Record files on drives, as the rest of the program uses them. Every call
// goes to the host; a failure that DOS would have treated as critical (a
// write-protected or missing drive, an input/output error) is offered to the
// critical-error handler, whose Retry repeats the operation and whose End
// makes it fail with kEnded. While an end of the program is pending no
// operation is tried: each returns kEnded at once.
#pragma once

#include <cstdint>
#include <string>

#include "dos/critical_error.h"
#include "host/host.h"

namespace planx {

class EndRequest;

struct DosFile {
  int drive = 0;     // 0 = the default drive, 1 to 26 = A to Z
  std::string name;  // "NAME.EXT"
  uint32_t record_size = 1;
  uint32_t current_record = 0;
  FileHandle handle = -1;
  bool writable = false;  // open for writing as well as reading
  // The errno behind the last failed operation on the file, for the
  // messages on standard error; 0 after a success or a failure without one.
  int error = 0;

  bool IsOpen() const { return handle >= 0; }
};

// The result of every DOS operation.
enum class [[nodiscard]] DosResult{
    kOk,         // done: opened, created, closed, written, a whole record read
    kPartial,    // a read that met the end of the file inside its record
    kEndOfFile,  // a read at the end of the file, or of a file that is not open
    kNotFound,   // open: there is no such file
    kRefused,    // open: not permitted here; create: cannot be made here (no
                 // permission, a symbolic link in the way, no such drive or folder)
    kNotAFile,   // open for kReadRegular: a device, a pipe or the like
    kFull,       // write: not written (a full disk, or the file is not open)
    kEnded,      // the program is to end (the critical-error handler's End, or
                 // an end already requested): nothing more was done
};

class Dos {
 public:
  Dos(Host& host, CriticalErrorHandler& handler, const EndRequest& ends)
      : host_(host), handler_(handler), ends_(ends) {}

  // Opens an existing file for `mode` at record 0: kOk, kNotFound, kRefused,
  // kNotAFile or kEnded.
  DosResult Open(DosFile* file, OpenMode mode);
  // Creates the file (an existing one is emptied) at record 0, for writing:
  // kOk, kRefused or kEnded.
  DosResult Create(DosFile* file);
  // Closes the file if it is open; what was written stays. kOk or kEnded.
  DosResult Close(DosFile* file);
  // Reads the current record and advances (except at the end of the file).
  // A partial last record has its missing bytes set to 0. kOk, kPartial,
  // kEndOfFile or kEnded.
  DosResult ReadNext(DosFile* file, uint8_t* buffer);
  // Reads record `record` without moving the current record. `*got`
  // receives the number of bytes that came from the file. As ReadNext.
  DosResult ReadRecord(DosFile* file, uint32_t record, uint8_t* buffer, size_t* got);
  // Reads up to `count` bytes at byte `offset` without moving the current
  // record; `*got` receives the number read. kOk (kEndOfFile when none was
  // there) or kEnded.
  DosResult ReadBytes(DosFile* file, uint64_t offset, uint8_t* buffer, size_t count, size_t* got);
  // Writes the current record and advances. kOk, kFull or kEnded.
  DosResult WriteNext(DosFile* file, const uint8_t* data);
  // Writes `records` records from the current one on and advances past
  // them, as WriteNext for each would, in as few host writes as the faults
  // allow: a record that fails gets the critical-error handling or ends the
  // writing with kFull, after the records before it. kOk, kFull or kEnded.
  DosResult WriteRecords(DosFile* file, const uint8_t* data, size_t records);

 private:
  // Runs `operation` until it succeeds or fails without a critical error;
  // a critical error goes to the handler, whose Retry runs it again. False
  // (nothing tried, or End) when the program is to end.
  template <typename Operation>
  // `file.error` receives the errno of the last failure.
  [[nodiscard]] bool WithRetry(DosFile& file, bool write, DiskArea area, Operation operation,
                               HostStatus* status);

  Host& host_;
  CriticalErrorHandler& handler_;
  const EndRequest& ends_;
};

}  // namespace planx
