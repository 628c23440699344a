#include "host/system_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "host/document_cairo.h"
#include "host/posix_files.h"
#include "host/printer_port.h"

namespace planx {
namespace {

constexpr int kDriveC = 2;  // the letter the default drive stands for

struct OpenFileEntry {
  int fd = -1;  // -1: the slot is free
  bool read_only = false;
  std::string directory;  // where the file was found, and its host name
  std::string name;
  // The version at which the file's pages were last written back
  // (SettledVersion), if any.
  bool synced = false;
  FileVersion synced_version = {};
  GatheredWrites gathered;
  // The failure of writing out gathered bytes at a wait, which the next
  // call on the file reports, with its errno; kOk when there is none.
  HostStatus deferred = HostStatus::kOk;
  int deferred_error = 0;
};

OpenFileEntry NewEntry(int fd, bool read_only, std::string directory, std::string name) {
  OpenFileEntry entry;
  entry.fd = fd;
  entry.read_only = read_only;
  entry.directory = std::move(directory);
  entry.name = std::move(name);
  return entry;
}

}  // namespace

struct SystemHost::Impl {
  explicit Impl(SystemHostOptions host_options) : options(std::move(host_options)) {
    if (options.default_directory.empty()) options.default_directory = std::string(1, '.');
    const char* path = std::getenv("PATH");
    const bool lp_found = options.printers[0].empty() && ExecutableOnPath("lp", path ? path : "");
    for (int port = 0; port < 3; ++port) {
      printers[port] = std::make_unique<PrinterPort>(
          ParsePrinterTarget(options.printers[port], port, lp_found), &cairo);
      printers[port]->SetTimeout(std::chrono::seconds(options.printer_timeout_seconds));
    }
  }

  ~Impl() {
    if (work_area != nullptr) munmap(work_area, work_area_size);
  }

  // The directory of `drive`, or nullptr when the drive is not mapped.
  const std::string* DriveDirectory(int drive) const {
    if (drive == 0) return &options.default_directory;
    if (drive < 1 || drive > 26) return nullptr;
    const int letter = drive - 1;
    const auto mapped = options.drives.find(letter);
    if (mapped != options.drives.end()) return &mapped->second;
    return letter == kDriveC ? &options.default_directory : nullptr;
  }

  // Sets `*directory` to the existing directory of `drive`; kNotReady when
  // the drive is not mapped or its directory is missing.
  HostStatus ReadyDirectory(int drive, std::string* directory) const {
    const std::string* dir = DriveDirectory(drive);
    if (dir == nullptr || !IsDirectory(*dir)) return HostStatus::kNotReady;
    *directory = *dir;
    return HostStatus::kOk;
  }

  FileHandle AddFile(OpenFileEntry entry) {
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].fd < 0) {
        files[i] = std::move(entry);
        return static_cast<FileHandle>(i + 1);
      }
    }
    files.push_back(std::move(entry));
    return static_cast<FileHandle>(files.size());
  }

  // The entry of an open handle, or nullptr.
  OpenFileEntry* Entry(FileHandle file) {
    if (file < 1 || static_cast<size_t>(file) > files.size()) return nullptr;
    OpenFileEntry* entry = &files[file - 1];
    return entry->fd < 0 ? nullptr : entry;
  }

  // The status of a file call that failed with `error`, which
  // LastFileError reports from now on.
  HostStatus Failed(int error, FileOperation operation) {
    last_file_error = error;
    return StatusFromErrno(error, operation);
  }

  // Writes out the bytes gathered for `entry`; kOk, or the failure of that
  // write, after which the file's writes go through at once.
  HostStatus WriteOut(OpenFileEntry* entry) {
    GatheredWrites& gathered = entry->gathered;
    if (gathered.bytes.empty()) return HostStatus::kOk;
    size_t done = 0;
    int error = 0;
    const HostStatus status = WriteAll(entry->fd, gathered.offset, gathered.bytes.data(),
                                       gathered.bytes.size(), &done, &error);
    gathered.bytes.clear();
    if (status == HostStatus::kOk) return status;
    gathered.through = true;
    last_file_error = error;
    return status;
  }

  // The failure kept from writing out at a wait, once; kOk when none.
  HostStatus TakeDeferred(OpenFileEntry* entry) {
    const HostStatus status = entry->deferred;
    if (status == HostStatus::kOk) return status;
    last_file_error = entry->deferred_error;
    entry->deferred = HostStatus::kOk;
    entry->deferred_error = 0;
    return status;
  }

  // Writes out what `entry` has gathered, keeping a failure for the next
  // call on the file to report.
  void WriteOutKeepingFailure(OpenFileEntry* entry) {
    if (entry->gathered.bytes.empty()) return;
    const int before = last_file_error;
    const HostStatus status = WriteOut(entry);
    if (status == HostStatus::kOk) return;
    if (entry->deferred == HostStatus::kOk) {
      entry->deferred = status;
      entry->deferred_error = last_file_error;
    }
    last_file_error = before;
  }

  // Writes out what every file has gathered: for before the program waits.
  void WriteOutAll() {
    for (OpenFileEntry& entry : files) {
      if (entry.fd >= 0) WriteOutKeepingFailure(&entry);
    }
  }

  // Takes `count` bytes at `offset` into what `entry` gathers; false, with
  // nothing taken, when they do not follow what was gathered or would not
  // fit, and where they cannot be gathered at all (then `through` is set).
  bool Gather(OpenFileEntry* entry, uint64_t offset, const char* bytes, size_t count) {
    GatheredWrites& gathered = entry->gathered;
    if (gathered.through || count >= kGatherBytes) return false;
    const bool follows = offset == gathered.offset + gathered.bytes.size();
    if (!gathered.bytes.empty() && (!follows || gathered.bytes.size() + count > kGatherBytes)) {
      return false;
    }
    if (!ReserveUpTo(entry->fd, &gathered, offset, offset + count)) {
      gathered.through = true;
      return false;
    }
    if (gathered.bytes.empty()) {
      gathered.offset = offset;
      gathered.bytes.reserve(kGatherBytes);
    }
    gathered.bytes.insert(gathered.bytes.end(), bytes, bytes + count);
    return true;
  }

  // What another call on `entry` must do first: report a kept failure, or
  // write out what was gathered.
  HostStatus WriteOutFirst(OpenFileEntry* entry) {
    if (const HostStatus status = TakeDeferred(entry); status != HostStatus::kOk) return status;
    return WriteOut(entry);
  }

  // Gives back the space reserved past the end of the file.
  static void ReleaseReserved(const OpenFileEntry& entry) {
    if (entry.gathered.reserved_end == 0) return;
    struct stat st;
    if (fstat(entry.fd, &st) == 0 && S_ISREG(st.st_mode)) {
      (void)!ftruncate(entry.fd, st.st_size);
    }
  }

  PrinterPort* Printer(int port) { return port >= 0 && port < 3 ? printers[port].get() : nullptr; }

  // Constant after construction.
  SystemHostOptions options;
  const std::chrono::steady_clock::time_point clock_origin = std::chrono::steady_clock::now();
  // The last answer of Now and the second it was made for.
  HostTime last_now;
  int64_t last_now_second = 0;
  bool last_now_valid = false;

  NameCase new_name_case = NameCase::kAsGiven;
  std::vector<OpenFileEntry> files;  // handle n is files[n - 1]
  // The errno behind the last file call, 0 when it had none (LastFileError).
  // Atomic: reads may run on several threads at once.
  std::atomic<int> last_file_error{0};
  void* work_area = nullptr;
  size_t work_area_size = 0;
  // Before the printers, which make their documents through it: it ends
  // after them.
  CairoLibrary cairo;
  std::array<std::unique_ptr<PrinterPort>, 3> printers;
};

namespace {

int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens `path` for `mode` with the checks of OpenFile. `*error` receives the
// errno of a failed system call, and stays as it was otherwise.
HostStatus OpenChecked(const std::string& path, OpenMode mode, int* opened, int* error) {
  const bool writing = mode == OpenMode::kReadWrite;
  // O_NONBLOCK: opening a pipe or a device must not wait for the other end;
  // it is cleared again for the reads and writes of what is kept open.
  const int fd = OpenRetrying(path, (writing ? O_RDWR | O_NOFOLLOW : O_RDONLY) | O_NONBLOCK);
  if (fd < 0) {
    *error = errno;
    return StatusFromErrno(*error, FileOperation::kOpen);
  }
  struct stat st;
  HostStatus status = HostStatus::kOk;
  if (fstat(fd, &st) != 0) {
    *error = errno;
    status = StatusFromErrno(*error, FileOperation::kOpen);
  } else if (S_ISDIR(st.st_mode)) {
    status = HostStatus::kNotFound;
  } else if (mode == OpenMode::kReadRegular && !S_ISREG(st.st_mode)) {
    status = HostStatus::kNotAFile;
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    *error = errno;
    status = StatusFromErrno(*error, FileOperation::kOpen);
  }
  if (status != HostStatus::kOk) {
    close(fd);
    return status;
  }
  *opened = fd;
  return HostStatus::kOk;
}

// The version of the open file `fd`: false when it cannot be asked.
bool VersionOf(int fd, FileVersion* version) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  auto nanoseconds = [](const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  *version = FileVersion{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                         static_cast<uint64_t>(st.st_size), nanoseconds(st.st_mtim),
                         nanoseconds(st.st_ctim)};
  return true;
}

}  // namespace

SystemHost::SystemHost(SystemHostOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

SystemHost::~SystemHost() { CloseAll(); }

int SystemHost::DefaultDriveLetter() const { return kDriveC; }

void SystemHost::FollowNameCaseOf(int drive, std::string_view name) {
  std::string dir;
  if (impl_->ReadyDirectory(drive, &dir) != HostStatus::kOk || !IsPlainFileName(name)) return;
  const std::string host_name = FindHostName(dir, name);
  if (!host_name.empty()) impl_->new_name_case = NameCaseOf(host_name);
}

HostStatus SystemHost::OpenFile(int drive, std::string_view name, OpenMode mode, FileHandle* file) {
  impl_->last_file_error = 0;
  std::string dir;
  if (const HostStatus status = impl_->ReadyDirectory(drive, &dir); status != HostStatus::kOk) {
    return status;
  }
  if (!IsPlainFileName(name)) return HostStatus::kNotFound;
  const std::string host_name = FindHostName(dir, name);
  if (host_name.empty()) return HostStatus::kNotFound;
  const bool writing = mode == OpenMode::kReadWrite;
  int fd;
  int error = 0;
  if (const HostStatus status = OpenChecked(dir + "/" + host_name, mode, &fd, &error);
      status != HostStatus::kOk) {
    impl_->last_file_error = error;
    return status;
  }
  *file = impl_->AddFile(NewEntry(fd, !writing, dir, host_name));
  return HostStatus::kOk;
}

bool SystemHost::FileLocation(FileHandle file, std::string* directory, std::string* name) const {
  const OpenFileEntry* entry = impl_->Entry(file);
  if (entry == nullptr) return false;
  *directory = entry->directory;
  *name = entry->name;
  return true;
}

bool SystemHost::ReopenFile(FileHandle file) {
  OpenFileEntry* entry = impl_->Entry(file);
  if (entry == nullptr || !entry->read_only) return false;
  int fd;
  int error = 0;  // not reported: the handle simply stays on its file
  if (OpenChecked(entry->directory + "/" + entry->name, OpenMode::kReadRegular, &fd, &error) !=
      HostStatus::kOk) {
    return false;
  }
  // The handle keeps its descriptor number and now reads the new file.
  const bool moved = dup3(fd, entry->fd, O_CLOEXEC) >= 0;
  close(fd);
  return moved;
}

HostStatus SystemHost::CreateFile(int drive, std::string_view name, FileHandle* file) {
  impl_->last_file_error = 0;
  std::string dir;
  // No drive or no folder: the file cannot be made there, which is the
  // caller's to report, not a disk fault.
  if (impl_->ReadyDirectory(drive, &dir) != HostStatus::kOk) return HostStatus::kRefused;
  if (!IsPlainFileName(name)) return HostStatus::kGeneralFailure;
  // An existing file of any case is emptied; O_NOFOLLOW makes a symbolic
  // link of that name (found by the lookup, or put there since) a refusal
  // instead of a way to empty or make a file elsewhere.
  std::string host_name = FindHostName(dir, name);
  if (host_name.empty()) host_name = SpellName(name, impl_->new_name_case);
  const int fd = OpenRetrying(dir + "/" + host_name, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (fd < 0) return impl_->Failed(errno, FileOperation::kCreate);
  *file = impl_->AddFile(NewEntry(fd, false, dir, host_name));
  return HostStatus::kOk;
}

HostStatus SystemHost::ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                                size_t* got) {
  *got = 0;
  impl_->last_file_error = 0;
  OpenFileEntry* entry = impl_->Entry(file);
  if (entry == nullptr) return HostStatus::kGeneralFailure;
  // Only a file that is written has bytes to write out first; the reads of
  // several threads at once are of files opened for reading.
  if (const HostStatus status = impl_->WriteOutFirst(entry); status != HostStatus::kOk) {
    return status;
  }
  char* bytes = static_cast<char*>(buffer);
  while (*got < count) {
    const off_t at = static_cast<off_t>(offset + *got);
    const ssize_t n = pread(entry->fd, bytes + *got, count - *got, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return impl_->Failed(errno, FileOperation::kRead);
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return HostStatus::kOk;
}

bool SystemHost::SettledVersion(FileHandle file, FileVersion* version) {
  OpenFileEntry* entry = impl_->Entry(file);
  if (entry == nullptr) return false;
  // A failure to write out stays for the next write or close to report.
  impl_->WriteOutKeepingFailure(entry);
  if (!VersionOf(entry->fd, version)) return false;
  // File times come from the real-time clock, whatever the program's clock says.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t now_ns = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  const int64_t last_change = std::max(version->modified_ns, version->changed_ns);
  if (now_ns - last_change <= int64_t{file_settle_ms_} * 1000000) return false;
  if (entry->synced && entry->synced_version == *version) return true;
  // A page that a program changed through a shared memory map takes further
  // writes without a new file time until the kernel has written it back.
  // Writing the pages back now makes the next write through any map give
  // the file a new time, so this version stays true of the contents.
  if (fdatasync(entry->fd) != 0) return false;
  FileVersion after;
  if (!VersionOf(entry->fd, &after) || !(after == *version)) return false;
  entry->synced = true;
  entry->synced_version = *version;
  return true;
}

HostStatus SystemHost::WriteFileCounted(FileHandle file, uint64_t offset, const void* buffer,
                                        size_t count, size_t* written) {
  *written = 0;
  impl_->last_file_error = 0;
  OpenFileEntry* entry = impl_->Entry(file);
  if (entry == nullptr) return HostStatus::kGeneralFailure;
  if (entry->read_only) return HostStatus::kWriteProtected;
  if (const HostStatus status = impl_->TakeDeferred(entry); status != HostStatus::kOk) {
    return status;
  }
  const char* bytes = static_cast<const char*>(buffer);
  // Bytes that do not follow what was gathered, or do not fit, wait for it
  // to be written out first.
  bool gathered = impl_->Gather(entry, offset, bytes, count);
  if (!gathered) {
    if (const HostStatus status = impl_->WriteOut(entry); status != HostStatus::kOk) return status;
    gathered = impl_->Gather(entry, offset, bytes, count);
  }
  if (gathered) {
    *written = count;
    return HostStatus::kOk;
  }
  int error = 0;
  const HostStatus status = WriteAll(entry->fd, offset, bytes, count, written, &error);
  if (status != HostStatus::kOk) impl_->last_file_error = error;
  return status;
}

HostStatus SystemHost::CloseFile(FileHandle file) {
  impl_->last_file_error = 0;
  OpenFileEntry* entry = impl_->Entry(file);
  if (entry == nullptr) return HostStatus::kGeneralFailure;
  const HostStatus written = impl_->WriteOutFirst(entry);
  Impl::ReleaseReserved(*entry);
  const int fd = entry->fd;
  const int write_error = impl_->last_file_error;
  *entry = OpenFileEntry{};
  // The descriptor is gone after close() whatever it returns, even EINTR.
  if (close(fd) != 0 && errno != EINTR && written == HostStatus::kOk) {
    return impl_->Failed(errno, FileOperation::kClose);
  }
  impl_->last_file_error = write_error;
  return written;
}

int SystemHost::LastFileError() const { return impl_->last_file_error; }

HostTime SystemHost::Now() {
  // Long work asks for the time often: a second is turned into a date once.
  if (impl_->options.clock_start) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - impl_->clock_origin);
    if (!impl_->last_now_valid || impl_->last_now_second != elapsed.count()) {
      impl_->last_now = AddSeconds(*impl_->options.clock_start, elapsed.count());
      impl_->last_now_second = elapsed.count();
      impl_->last_now_valid = true;
    }
    return impl_->last_now;
  }
  const time_t now = time(nullptr);
  if (impl_->last_now_valid && impl_->last_now_second == now) return impl_->last_now;
  struct tm local;
  localtime_r(&now, &local);
  HostTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
  impl_->last_now = t;
  impl_->last_now_second = now;
  impl_->last_now_valid = true;
  return t;
}

std::chrono::milliseconds SystemHost::UntilClockTicks() {
  using std::chrono::nanoseconds;
  constexpr nanoseconds kSecond = std::chrono::seconds(1);
  constexpr auto kMargin = std::chrono::milliseconds(20);
  nanoseconds into_second;
  if (impl_->options.clock_start) {
    into_second = (std::chrono::steady_clock::now() - impl_->clock_origin) % kSecond;
  } else {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    into_second = nanoseconds(now.tv_nsec);
  }
  return std::chrono::ceil<std::chrono::milliseconds>(kSecond - into_second) + kMargin;
}

void SystemHost::WaitForInput(int max_ms) {
  Pause(static_cast<int>(std::min<int64_t>(max_ms, UntilClockTicks().count())));
}

uint64_t SystemHost::Milliseconds() {
  const auto elapsed = std::chrono::steady_clock::now() - impl_->clock_origin;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

uint8_t SystemHost::PrinterStatus(int port) {
  PrinterPort* printer = impl_->Printer(port);
  return printer ? printer->Status() : printer_status::kPoweredOff;
}

uint8_t SystemHost::PrinterWrite(int port, uint8_t byte) {
  PrinterPort* printer = impl_->Printer(port);
  return printer ? printer->Write(byte) : printer_status::kPoweredOff;
}

size_t SystemHost::PrinterWriteReady(int port, const uint8_t* bytes, size_t count) {
  PrinterPort* printer = impl_->Printer(port);
  return printer ? printer->WriteReady(bytes, count) : 0;
}

PrintJobEnd SystemHost::PrinterJobEnd(int port) {
  PrinterPort* printer = impl_->Printer(port);
  return printer ? printer->JobEnd() : PrintJobEnd{};
}

bool SystemHost::ReserveWorkArea(size_t bytes) {
  if (impl_->work_area != nullptr) {
    munmap(impl_->work_area, impl_->work_area_size);
    impl_->work_area = nullptr;
    impl_->work_area_size = 0;
  }
  if (bytes == 0) return true;
  void* area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return false;
  impl_->work_area = area;
  impl_->work_area_size = bytes;
  return true;
}

void SystemHost::CloseAll() {
  for (OpenFileEntry& entry : impl_->files) {
    if (entry.fd < 0) continue;
    // Nobody is left to be told of a failure here: the file keeps what
    // could be written.
    (void)impl_->WriteOut(&entry);
    Impl::ReleaseReserved(entry);
    close(entry.fd);
    entry = OpenFileEntry{};
  }
  for (auto& printer : impl_->printers) printer->Close();
}

void SystemHost::CopyPrinterMessages(int fd) const {
  for (const auto& printer : impl_->printers) printer->CopyMessages(fd);
  for (int port = 0; port < 3; ++port) {
    const int given_up = impl_->printers[port]->timeouts();
    if (given_up == 0) continue;
    const std::string line =
        "planx: printer " + std::to_string(port) + " took no byte for " +
        std::to_string(impl_->options.printer_timeout_seconds) + " s, so its print was aborted" +
        (given_up > 1 ? " (" + std::to_string(given_up) + " times)" : "") + "\n";
    if (write(fd, line.data(), line.size()) < 0) return;
  }
}

bool SystemHost::PrinterTimedOut() const {
  for (const auto& printer : impl_->printers) {
    if (printer->timeouts() > 0) return true;
  }
  return false;
}

CairoLibrary& SystemHost::Cairo() { return impl_->cairo; }

void SystemHost::WriteOutFiles() { impl_->WriteOutAll(); }

void SystemHost::PrintersIdle() {
  WriteOutFiles();
  const auto now = std::chrono::steady_clock::now();
  for (auto& printer : impl_->printers) printer->Idle(now);
}

void SystemHost::Pause(int ms) {
  PrintersIdle();
  poll(nullptr, 0, ms);
}

void SystemHost::WaitForPrinter(int port, int max_ms) {
  PrintersIdle();
  PrinterPort* printer = impl_->Printer(port);
  struct pollfd fds[PrinterPort::kWakeFds];
  const int count = printer ? printer->WakeFds(fds) : 0;
  poll(fds, static_cast<nfds_t>(count), max_ms);
}

}  // namespace planx
