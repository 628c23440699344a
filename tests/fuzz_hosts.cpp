/*
 * Runs the program against files held in memory and a printer port driven by the fuzz input. The
 * folder outlives the hosts: Hold sets it up for a run, and a host then opens files through
 * handles that point straight into the folder's map. Hold replaces that map, so handles opened
 * before it must not be used afterwards. For the printer, every driver call first goes through
 * Call, which counts it, checks for a missing sleep and raises the signal, and then through
 * Answer, which picks the reply. The first broken rule stays in `error` for the caller.
 */
#include "fuzz_hosts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace planx::fuzz {

namespace {

// A time-out or an I/O error does not count as busy, so after one the driver may ask again without
// a sleep. The 10h that Answer gives after the signal is busy, the 90h of a ready printer is not.
bool Busy(uint8_t status) {
  const uint8_t refused = printer_status::kTimeOut | printer_status::kIoError;
  return (status & refused) == 0 && (status & printer_status::kSelected) != 0 &&
         (status & printer_status::kNotBusy) == 0;
}

// The status lets the driver print: not busy, selected, no time-out, no
// I/O error, no acknowledge.
bool Printable(uint8_t status) {
  const uint8_t refused =
      printer_status::kTimeOut | printer_status::kIoError | printer_status::kAcknowledge;
  return (status & refused) == 0 && (status & printer_status::kSelected) != 0 &&
         (status & printer_status::kNotBusy) != 0;
}

}  // namespace

void MemoryFolder::Hold(std::initializer_list<WorkspaceFile> wanted) {
  std::map<std::string, File> held;
  for (const auto& [name, bytes] : wanted) {
    File& file = held[name];
    const auto was = files.find(name);
    // The bytes alone decide. The whole entry is moved, so the id and the change count survive and
    // SettledVersion reports the same version as long as nothing wrote to the file.
    if (was != files.end() && was->second.bytes == bytes) {
      file = std::move(was->second);
      file.settled = true;
    } else {
      file.bytes.assign(bytes);
      // A fresh id keeps new contents from passing for the old file, even under the same name and
      // with the same size.
      file.id = next_id_++;
    }
  }
  // Files of the last run that were not asked for go away here with the old map.
  files = std::move(held);
}

MemoryFolder::File& MemoryFolder::Create(const std::string& name) {
  File& file = files[name];
  // Ids start at 1, so 0 means that the lookup above has just made the entry. An existing file
  // keeps its id, and the higher change count tells its versions apart.
  if (file.id == 0) file.id = next_id_++;
  file.bytes.clear();
  file.settled = false;
  ++file.changes;
  return file;
}

LastScreenHost::LastScreenHost(const std::string& directory, MemoryFolder* folder)
    : FakeHost(directory), folder_(folder) {
  last_screen_only = true;
}

namespace {

// The default drive, and C:, which it stands for.
bool DefaultDrive(int drive) { return drive == 0 || drive == 3; }

// Only a to z change; every other byte stays as it is, whatever the locale.
std::string Capitals(std::string_view name) {
  std::string capitals(name);
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return capitals;
}

}  // namespace

HostStatus LastScreenHost::OpenFile(int drive, std::string_view name, OpenMode mode,
                                    FileHandle* file) {
  if (!DefaultDrive(drive)) return HostStatus::kNotReady;
  const auto found = folder_->files.find(Capitals(name));
  if (found == folder_->files.end()) return HostStatus::kNotFound;
  *file = static_cast<FileHandle>(open_.size());
  // The handle is the index of this entry. Entries are never removed, so a closed handle is not
  // given out again within a run.
  open_.push_back({&found->second, mode != OpenMode::kReadWrite});
  return HostStatus::kOk;
}

HostStatus LastScreenHost::CreateFile(int drive, std::string_view name, FileHandle* file) {
  if (!DefaultDrive(drive)) return HostStatus::kRefused;
  MemoryFolder::File& made = folder_->Create(Capitals(name));
  *file = static_cast<FileHandle>(open_.size());
  open_.push_back({&made, false});
  return HostStatus::kOk;
}

// Gives nullptr for a handle out of range, a closed one, or a read-only one when `writing` is set.
MemoryFolder::File* LastScreenHost::Opened(FileHandle file, bool writing) {
  if (file < 0 || static_cast<size_t>(file) >= open_.size()) return nullptr;
  const Open& open = open_[static_cast<size_t>(file)];
  return writing && open.read_only ? nullptr : open.file;
}

HostStatus LastScreenHost::ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                                    size_t* got) {
  // Counted before the handle is checked, so a failed read counts too.
  CountRead();
  *got = 0;
  const MemoryFolder::File* opened = Opened(file, false);
  if (opened == nullptr) return HostStatus::kGeneralFailure;
  // A read at or past the end succeeds with 0 bytes, and one across the end is cut short: 20 bytes
  // asked for at offset 90 of a 100-byte file give 10.
  if (offset < opened->bytes.size()) {
    *got = std::min<size_t>(count, opened->bytes.size() - offset);
    std::memcpy(buffer, opened->bytes.data() + offset, *got);
  }
  return HostStatus::kOk;
}

HostStatus LastScreenHost::WriteFileCounted(FileHandle file, uint64_t offset, const void* buffer,
                                            size_t count, size_t* written) {
  *written = 0;
  // Asked twice to tell the two failures apart: a bad or closed handle first, then one that is
  // open but read-only.
  if (Opened(file, false) == nullptr) return HostStatus::kGeneralFailure;
  MemoryFolder::File* opened = Opened(file, true);
  if (opened == nullptr) return HostStatus::kWriteProtected;
  // As a file on disk: bytes past the end that were never written read as 0.
  if (opened->bytes.size() < offset + count) opened->bytes.resize(offset + count, '\0');
  std::memcpy(opened->bytes.data() + offset, buffer, count);
  opened->settled = false;
  ++opened->changes;
  *written = count;
  return HostStatus::kOk;
}

HostStatus LastScreenHost::CloseFile(FileHandle file) {
  if (Opened(file, false) == nullptr) return HostStatus::kGeneralFailure;
  open_[static_cast<size_t>(file)].file = nullptr;
  return HostStatus::kOk;
}

// The version is filled in even when the result is false; only a bad handle leaves it untouched.
bool LastScreenHost::SettledVersion(FileHandle file, FileVersion* version) {
  const MemoryFolder::File* opened = Opened(file, false);
  if (opened == nullptr) return false;
  *version =
      FileVersion{1, opened->id, opened->bytes.size(), static_cast<int64_t>(opened->changes), 0};
  return opened->settled;
}

PrinterHost::PrinterHost(const std::string& directory, MemoryFolder* folder, const uint8_t* data,
                         size_t size)
    : LastScreenHost(directory, folder), data_(data), size_(size) {
  if (size_ > 1 && data_[1] != 0) {
    // A byte of 3 brings signal 15 at call 12, a byte of 2 signal 1 at call 8.
    signal_at_ = 4 * data_[1];
    signal = data_[1] % 2 ? 15 : 1;
  }
  // The answers start after the script byte and the signal byte; a shorter input has none, so the
  // printer is ready from the start.
  next_ = size_ < 2 ? size_ : 2;
}

uint8_t PrinterHost::PrinterStatus(int port) {
  // Call comes before Answer, since it checks the previous answer and may raise the signal that
  // this answer must already reflect.
  Call("a status");
  last_status_ = Answer(0x90, 0x10);
  status_asked_ = true;
  busy_ = Busy(last_status_);
  return last_status_;
}

uint8_t PrinterHost::PrinterWrite(int port, uint8_t byte) {
  if (!status_asked_ || !Printable(last_status_)) {
    char text[80];
    std::snprintf(text, sizeof text, "a byte printed after the status %02X", last_status_);
    Fail(text);
  }
  Call("a print");
  // One status allows one byte; the next print needs a new status.
  status_asked_ = false;
  const uint8_t status = Answer(0x90, 0x10);
  busy_ = false;
  return status;
}

PrintJobEnd PrinterHost::PrinterJobEnd(int port) {
  Call("the end of a job");
  status_asked_ = false;
  const uint8_t answer = Answer(0x00, 0x80);
  PrintJobEnd end;
  // 85h is still running, 49h ended by signal 9, 03h ended with exit status 3.
  if (answer & 0x80) {
    end.running = true;
  } else if (answer & 0x40) {
    end.signal = answer & 0x3F;
  } else {
    end.exit_status = answer & 0x3F;
  }
  busy_ = end.running;
  if (end.Failed()) {
    std::snprintf(failed_job_, sizeof failed_job_, "PRINTER JOB FAILED (%s %d)",
                  end.signal ? "SIGNAL" : "EXIT", end.signal ? end.signal : end.exit_status);
  }
  return end;
}

void PrinterHost::Pause(int ms) {
  // A sleep of any length counts, and Call uses it up, so each busy answer needs its own.
  paused_ = true;
  LastScreenHost::Pause(ms);
}

int PrinterHost::ReadKeyByte() {
  if (failed_job_[0] != '\0' && screen != nullptr) {
    std::string row;
    // The longest message, with SIGNAL and two digits, has 30 characters and fits in these 34
    // cells.
    for (int i = 0; i < 34; ++i) row.push_back(static_cast<char>(screen->cells[24 * 80 + i].ch));
    if (row.compare(0, std::strlen(failed_job_), failed_job_) != 0)
      Fail(std::string("a key is read with row 24 \"") + row + "\" after " + failed_job_);
    // Each message is checked once, at the first key read after the failure.
    failed_job_[0] = '\0';
  }
  return LastScreenHost::ReadKeyByte();
}

void PrinterHost::Fail(const std::string& what) {
  if (error.empty()) error = what;
}

// Every printer call: no question again after a busy answer without a
// sleep in between; the signal arrives at its call.
void PrinterHost::Call(const char* what) {
  if (busy_ && !paused_) Fail(std::string(what) + " asked for again at once after a busy answer");
  paused_ = false;
  ++calls_;
  if (signal != 0 && calls_ >= signal_at_) signalled_ = true;
  // With the signal at call 12, call 20013 is the first to fail.
  if (signalled_ && calls_ - signal_at_ > kCallsAfterSignal) Fail("the signal is not noticed");
}

// The next byte of the input, `ready` once it is used up, `busy` after
// the signal (ready again when the signal is not noticed, so the run ends).
uint8_t PrinterHost::Answer(uint8_t ready, uint8_t busy) {
  // Any recorded error ends the busy answers, not just an unnoticed signal.
  if (signalled_ && error.empty()) return busy;
  if (next_ < size_) return data_[next_++];
  return ready;
}

}  // namespace planx::fuzz
