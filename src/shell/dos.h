// Record files on drives, as the rest of the program uses them. Every call
// goes to the host; a failure that DOS would have treated as critical (a
// write-protected or missing drive, an input/output error) is offered to the
// critical-error handler, whose Retry repeats the operation and whose End
// leaves the program.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

namespace planx {

class Planx;

struct DosFile {
  int drive = 0;  // 0 = the default drive, 1 to 26 = A to Z
  std::string name;  // "NAME.EXT"
  uint32_t record_size = 1;
  uint32_t current_record = 0;
  FileHandle handle = -1;
  bool writable = false;  // open for writing as well as reading

  bool IsOpen() const { return handle >= 0; }
};

enum class ReadResult { kRead = 0, kEndOfFile = 1, kPartial = 3 };

// Opens an existing file for `mode` at record 0. kOk when it is open;
// otherwise why not (kNotFound, kRefused, kNotAFile), the failures that are
// not critical errors.
HostStatus DosOpen(Planx& planx, DosFile* file, OpenMode mode);
// Creates the file (an existing one is emptied) at record 0, for writing.
// False when it cannot be made there (no permission, a symbolic link in the
// way, no such drive or folder).
bool DosCreate(Planx& planx, DosFile* file);
// Closes the file if it is open; what was written stays.
void DosClose(Planx& planx, DosFile* file);
// Reads the current record and advances. A partial last record has its
// missing bytes set to 0.
ReadResult DosReadNext(Planx& planx, DosFile* file, uint8_t* buffer);
// Reads record `record` without moving the current record. `*got` receives
// the number of bytes that came from the file.
ReadResult DosReadRecord(Planx& planx, DosFile* file, uint32_t record, uint8_t* buffer,
                         size_t* got);
// Reads up to `count` bytes at byte `offset` without moving the current
// record; `*got` receives the number read (0 at the end of the file).
void DosReadBytes(Planx& planx, DosFile* file, uint64_t offset, uint8_t* buffer, size_t count,
                  size_t* got);
// Writes the current record and advances. False when it was not written
// (a full disk).
bool DosWriteNext(Planx& planx, DosFile* file, const uint8_t* data);

}  // namespace planx
