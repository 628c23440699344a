/*
 * Reads and writes fixed-size records by turning record numbers into byte offsets for the host.
 * Host calls on a file run inside WithRetry, so callers see only success or failures that are not
 * critical. A file must be opened or created before its records are used; sequential reads and
 * writes then share current_record.
 */
#include "shell/dos.h"

#include <cstring>

#include "shell/critical_error.h"
#include "shell/planx.h"

namespace planx {

namespace {

// Counts from 0 = A, as CriticalError does: drive 3 (C) gives 2.
int DriveLetter(Planx& planx, const DosFile& file) {
  return file.drive == 0 ? planx.host.DefaultDriveLetter() : file.drive - 1;
}

// The handler's error code for a host failure, or -1 when the failure is not
// critical (a missing file, a refused open or create, a full disk).
int CriticalCode(HostStatus status) {
  switch (status) {
    case HostStatus::kWriteProtected: return disk_error::kWriteProtected;
    case HostStatus::kNotReady: return disk_error::kNotReady;
    case HostStatus::kReadFault: return disk_error::kReadFault;
    case HostStatus::kWriteFault: return disk_error::kWriteFault;
    case HostStatus::kGeneralFailure: return disk_error::kGeneralFailure;
    // Success lands here too, so -1 means only that the handler is not needed.
    default: return -1;
  }
}

// Runs `operation` until it succeeds or fails without a critical error; a
// critical error goes to the handler, whose Retry runs it again.
template <typename Operation>
HostStatus WithRetry(Planx& planx, const DosFile& file, bool write, DiskArea area,
                     Operation operation) {
  // The handler returns only for Retry, so coming back round the loop is the retry. The operation
  // must therefore be repeatable with the same arguments.
  for (;;) {
    HostStatus status = operation();
    int code = CriticalCode(status);
    if (code < 0) return status;
    CriticalErrorHandler(planx,
                         CriticalError{DriveLetter(planx, file), write, area, code, file.name});
  }
}

}  // namespace

HostStatus DosOpen(Planx& planx, DosFile* file, OpenMode mode) {
  if (file->IsOpen()) DosClose(planx, file);
  // The handle goes into the file only after success; a failed open leaves the file closed, with
  // its old record position.
  FileHandle handle = -1;
  HostStatus status = WithRetry(planx, *file, false, DiskArea::kDirectory, [&] {
    return planx.host.OpenFile(file->drive, file->name, mode, &handle);
  });
  if (status != HostStatus::kOk) return status;
  file->handle = handle;
  file->writable = mode == OpenMode::kReadWrite;
  file->current_record = 0;
  return HostStatus::kOk;
}

bool DosCreate(Planx& planx, DosFile* file) {
  if (file->IsOpen()) DosClose(planx, file);
  FileHandle handle = -1;
  HostStatus status = WithRetry(planx, *file, true, DiskArea::kDirectory, [&] {
    return planx.host.CreateFile(file->drive, file->name, &handle);
  });
  if (status != HostStatus::kOk) return false;
  file->handle = handle;
  file->writable = true;
  file->current_record = 0;
  return true;
}

void DosClose(Planx& planx, DosFile* file) {
  if (!file->IsOpen()) return;
  FileHandle handle = file->handle;
  // Cleared before the host is called, since End in the handler does not return: the file already
  // counts as closed by then. The local copy serves the call and its retries.
  file->handle = -1;
  WithRetry(planx, *file, true, DiskArea::kDirectory,
            [&] { return planx.host.CloseFile(handle); });
}

void DosReadBytes(Planx& planx, DosFile* file, uint64_t offset, uint8_t* buffer, size_t count,
                  size_t* got) {
  *got = 0;
  // A closed file gives 0 bytes, which DosReadRecord reports as the end of the file.
  if (!file->IsOpen()) return;
  size_t read = 0;
  WithRetry(planx, *file, false, DiskArea::kData, [&] {
    return planx.host.ReadFile(file->handle, offset, buffer, count, &read);
  });
  *got = read;
}

ReadResult DosReadRecord(Planx& planx, DosFile* file, uint32_t record, uint8_t* buffer,
                         size_t* got) {
  // Widened before multiplying: record 40,000,000 of 128 bytes starts at 5,120,000,000, beyond 32
  // bits.
  const uint64_t offset = static_cast<uint64_t>(record) * file->record_size;
  DosReadBytes(planx, file, offset, buffer, file->record_size, got);
  if (*got == 0) return ReadResult::kEndOfFile;
  // With 128-byte records in a 300-byte file, record 2 starts at 256 and gets 44 bytes; the other
  // 84 are zeroed.
  if (*got < file->record_size) {
    std::memset(buffer + *got, 0, file->record_size - *got);
    return ReadResult::kPartial;
  }
  return ReadResult::kRead;
}

ReadResult DosReadNext(Planx& planx, DosFile* file, uint8_t* buffer) {
  size_t got = 0;
  ReadResult result = DosReadRecord(planx, file, file->current_record, buffer, &got);
  // A partial record advances too, so the next call finds the end; at the end the position stays
  // put.
  if (result != ReadResult::kEndOfFile) ++file->current_record;
  return result;
}

bool DosWriteNext(Planx& planx, DosFile* file, const uint8_t* data) {
  if (!file->IsOpen()) return false;
  const uint64_t offset = static_cast<uint64_t>(file->current_record) * file->record_size;
  HostStatus status = WithRetry(planx, *file, true, DiskArea::kData, [&] {
    return planx.host.WriteFile(file->handle, offset, data, file->record_size);
  });
  if (status != HostStatus::kOk) return false;
  // Reached only after a successful write, so a failed record remains the current one.
  ++file->current_record;
  return true;
}

}  // namespace planx
