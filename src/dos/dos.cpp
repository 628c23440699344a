/*
 * Carries out file operations on the host and turns its answers into DosResult. Each host call
 * runs as a small function inside WithRetry, which repeats it as long as a critical error is
 * answered with Retry. When the program is to end, WithRetry gives false and the operation returns
 * kEnded, which callers must pass up. Sequential reads and writes share current_record, which Open
 * and Create set to 0.
 */
#include "dos/dos.h"

#include <cstring>

#include "dos/end_request.h"

namespace planx {

namespace {

// The handler's error code for a host failure, or -1 when the failure is not
// critical (a missing file, a refused open or create, a full disk).
int CriticalCode(HostStatus status) {
  switch (status) {
    case HostStatus::kWriteProtected: return disk_error::kWriteProtected;
    case HostStatus::kNotReady: return disk_error::kNotReady;
    case HostStatus::kReadFault: return disk_error::kReadFault;
    case HostStatus::kWriteFault: return disk_error::kWriteFault;
    case HostStatus::kGeneralFailure: return disk_error::kGeneralFailure;
    default: return -1;
  }
}

// The result of an open or create that the host answered with `status`.
DosResult OpenResult(HostStatus status) {
  switch (status) {
    case HostStatus::kOk: return DosResult::kOk;
    case HostStatus::kNotFound: return DosResult::kNotFound;
    case HostStatus::kNotAFile: return DosResult::kNotAFile;
    // Critical failures do not get here, because WithRetry either repeats them or gives false.
    default: return DosResult::kRefused;
  }
}

}  // namespace

// True means the host gave a final answer, which may still be a failure that is not critical, so
// callers look at the status next. False means the program is to end; the status then says
// nothing, as it may still hold the caller's initial kOk.
template <typename Operation>
bool Dos::WithRetry(DosFile& file, bool write, DiskArea area, Operation operation,
                    HostStatus* status) {
  for (;;) {
    // Checked before every attempt, so no host call starts once an end is requested.
    if (ends_.pending()) return false;
    *status = operation();
    // Fetched right after the operation, before another host call can replace it.
    file.error = *status == HostStatus::kOk ? 0 : host_.LastFileError();
    int code = CriticalCode(*status);
    if (code < 0) return true;
    // The file counts drives from 1, with 0 for the default drive, while the handler counts from 0
    // for A. Drive 3 becomes 2, shown as C.
    int letter = file.drive == 0 ? host_.DefaultDriveLetter() : file.drive - 1;
    if (!handler_.Retry(CriticalError{letter, write, area, code, file.name, file.error})) {
      return false;
    }
  }
}

DosResult Dos::Open(DosFile* file, OpenMode mode) {
  // A file that is still open is closed first, so its old handle is not lost when the new one is
  // stored.
  if (file->IsOpen() && Close(file) == DosResult::kEnded) return DosResult::kEnded;
  FileHandle handle = -1;
  HostStatus status = HostStatus::kOk;
  if (!WithRetry(
          *file, false, DiskArea::kDirectory,
          [&] { return host_.OpenFile(file->drive, file->name, mode, &handle); }, &status))
    return DosResult::kEnded;
  if (status != HostStatus::kOk) return OpenResult(status);
  // The file changes only after success; a failed open leaves it closed.
  file->handle = handle;
  file->writable = mode == OpenMode::kReadWrite;
  file->current_record = 0;
  return DosResult::kOk;
}

DosResult Dos::Create(DosFile* file) {
  if (file->IsOpen() && Close(file) == DosResult::kEnded) return DosResult::kEnded;
  FileHandle handle = -1;
  HostStatus status = HostStatus::kOk;
  if (!WithRetry(
          *file, true, DiskArea::kDirectory,
          [&] { return host_.CreateFile(file->drive, file->name, &handle); }, &status))
    return DosResult::kEnded;
  // Unlike Open, this does not tell the reasons of a failure apart.
  if (status != HostStatus::kOk) return DosResult::kRefused;
  file->handle = handle;
  file->writable = true;
  file->current_record = 0;
  return DosResult::kOk;
}

DosResult Dos::Close(DosFile* file) {
  if (!file->IsOpen()) return DosResult::kOk;
  if (ends_.pending()) return DosResult::kEnded;
  FileHandle handle = file->handle;
  // The file gives up its handle before the host call, so a retry works with the local copy.
  file->handle = -1;
  HostStatus status = HostStatus::kOk;
  if (!WithRetry(
          *file, true, DiskArea::kDirectory, [&] { return host_.CloseFile(handle); }, &status))
    return DosResult::kEnded;
  return DosResult::kOk;
}

DosResult Dos::ReadBytes(DosFile* file, uint64_t offset, uint8_t* buffer, size_t count,
                         size_t* got) {
  *got = 0;
  if (!file->IsOpen()) return DosResult::kEndOfFile;
  // Counted locally, so that *got stays 0 when the program is to end.
  size_t read = 0;
  HostStatus status = HostStatus::kOk;
  if (!WithRetry(
          *file, false, DiskArea::kData,
          [&] { return host_.ReadFile(file->handle, offset, buffer, count, &read); }, &status))
    return DosResult::kEnded;
  *got = read;
  // A short read still counts as kOk; the caller learns its length from *got.
  return read == 0 ? DosResult::kEndOfFile : DosResult::kOk;
}

DosResult Dos::ReadRecord(DosFile* file, uint32_t record, uint8_t* buffer, size_t* got) {
  // Widened before the multiplication, which would overflow 32 bits in a large file: record
  // 40,000,000 of 128 bytes starts at 5,120,000,000.
  const uint64_t offset = static_cast<uint64_t>(record) * file->record_size;
  DosResult result = ReadBytes(file, offset, buffer, file->record_size, got);
  if (result != DosResult::kOk) return result;
  // The last record of a file may be short. With 50 of 128 bytes read, the other 78 are set to
  // zero, so no old buffer contents pass for data.
  if (*got < file->record_size) {
    std::memset(buffer + *got, 0, file->record_size - *got);
    return DosResult::kPartial;
  }
  return DosResult::kOk;
}

DosResult Dos::ReadNext(DosFile* file, uint8_t* buffer) {
  size_t got = 0;
  DosResult result = ReadRecord(file, file->current_record, buffer, &got);
  // A partial record counts as read; at the end of the file the position stays.
  if (result == DosResult::kOk || result == DosResult::kPartial) ++file->current_record;
  return result;
}

DosResult Dos::WriteRecords(DosFile* file, const uint8_t* data, size_t records) {
  if (!file->IsOpen()) return DosResult::kFull;
  const size_t size = file->record_size;
  size_t done = 0;  // records written
  HostStatus status = HostStatus::kOk;
  // A retry goes on at the record that failed; a record written in part is
  // written again whole, as WriteNext would.
  const auto write_rest = [&] {
    const uint64_t offset = static_cast<uint64_t>(file->current_record + done) * size;
    size_t written = 0;
    const HostStatus result = host_.WriteFileCounted(file->handle, offset, data + done * size,
                                                     (records - done) * size, &written);
    // Only whole records count, so record_size must not be 0. If 600 bytes of 128-byte records
    // were written, done grows by 4, and a retry starts at the fifth record, writing its first 88
    // bytes again.
    done += written / size;
    return result;
  };
  bool going_on = WithRetry(*file, true, DiskArea::kData, write_rest, &status);
  // Advances before the result is judged, so the position follows the whole records written even
  // when the disk is full or the program ends.
  file->current_record += static_cast<uint32_t>(done);
  if (!going_on) return DosResult::kEnded;
  return status == HostStatus::kOk ? DosResult::kOk : DosResult::kFull;
}

DosResult Dos::WriteNext(DosFile* file, const uint8_t* data) {
  if (!file->IsOpen()) return DosResult::kFull;
  const uint64_t offset = static_cast<uint64_t>(file->current_record) * file->record_size;
  HostStatus status = HostStatus::kOk;
  if (!WithRetry(
          *file, true, DiskArea::kData,
          [&] { return host_.WriteFile(file->handle, offset, data, file->record_size); }, &status))
    return DosResult::kEnded;
  if (status != HostStatus::kOk) return DosResult::kFull;
  // Moves on only after success, so a call after a failure writes to the same record again.
  ++file->current_record;
  return DosResult::kOk;
}

}  // namespace planx
