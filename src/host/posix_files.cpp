#include "host/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace planx {

HostStatus WriteAll(int fd, uint64_t offset, const char* bytes, size_t count, size_t* done,
                    int* error) {
  *done = 0;
  while (*done < count) {
    const ssize_t n = pwrite(fd, bytes + *done, count - *done, static_cast<off_t>(offset + *done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      return StatusFromErrno(*error, FileOperation::kWrite);
    }
    if (n == 0) return HostStatus::kDiskFull;
    *done += static_cast<size_t>(n);
  }
  return HostStatus::kOk;
}

namespace {

// The largest size a file of this process may grow to (RLIMIT_FSIZE).
uint64_t ProcessFileSizeLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace

bool ReserveUpTo(int fd, GatheredWrites* gathered, uint64_t offset, uint64_t end) {
  if (offset >= gathered->reserved_begin && end <= gathered->reserved_end) return true;
  const uint64_t limit = ProcessFileSizeLimit();
  if (end > limit) return false;
  const uint64_t ahead = std::min(limit, std::max(end, offset + kReserveBytes));
  int result;
  do {
    result = fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                       static_cast<off_t>(ahead - offset));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return false;
  gathered->reserved_begin = offset;
  gathered->reserved_end = ahead;
  return true;
}

HostStatus StatusFromErrno(int error, FileOperation operation) {
  const bool naming = operation == FileOperation::kOpen || operation == FileOperation::kCreate;
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      // An open or a create that is refused is no disk fault: the caller
      // reports it. A read or write refused on an open file is.
      return naming ? HostStatus::kRefused : HostStatus::kWriteProtected;
    case ELOOP:
      // A symbolic link where a file is to be written (O_NOFOLLOW).
      return naming ? HostStatus::kRefused : HostStatus::kGeneralFailure;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return HostStatus::kDiskFull;
    case EIO:
      return operation == FileOperation::kRead || operation == FileOperation::kOpen
                 ? HostStatus::kReadFault
                 : HostStatus::kWriteFault;
    case ENXIO:
    case ENODEV: return HostStatus::kNotReady;
    case ENOENT:
    case ENOTDIR:
      // Opening: the file is not there. Creating: the file itself need not
      // exist, so what is missing is the folder, and the create is refused.
      if (operation == FileOperation::kOpen) return HostStatus::kNotFound;
      if (operation == FileOperation::kCreate) return HostStatus::kRefused;
      return HostStatus::kGeneralFailure;
    case EISDIR:
      // A directory is no record file: to an open it is simply not found, and
      // it stands in the way of a create.
      if (operation == FileOperation::kOpen) return HostStatus::kNotFound;
      if (operation == FileOperation::kCreate) return HostStatus::kRefused;
      return HostStatus::kGeneralFailure;
    default: return HostStatus::kGeneralFailure;
  }
}

std::string SystemReason(int error) {
  if (error == 0) return {};
  char words[256];
  // The GNU strerror_r: the words may be its own, not those in `words`.
  return strerror_r(error, words, sizeof words);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string FindHostName(const std::string& directory, std::string_view name) {
  const std::string wanted(name);
  // The exact spelling wins whenever it is there, so when it is, no listing
  // is needed: only whether the directory could be listed at all, since a
  // directory that cannot be read has no entries to find.
  struct stat st;
  if (fstatat(AT_FDCWD, (directory + "/" + wanted).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (faccessat(AT_FDCWD, directory.c_str(), R_OK, AT_EACCESS) == 0) return wanted;
  }
  // The entries as the kernel gives them, into a buffer on the stack: a
  // directory stream would allocate one of 32 KB for every lookup.
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return {};
  std::string best;
  alignas(8) char entries[4096];
  for (ssize_t got; (got = getdents64(dir, entries, sizeof entries)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      const char* candidate = entry->d_name;
      if (strcasecmp(candidate, wanted.c_str()) != 0) continue;
      if (wanted == candidate) {
        close(dir);
        return wanted;
      }
      if (best.empty() || best > candidate) best = candidate;
    }
  }
  close(dir);
  return best;
}

NameCase NameCaseOf(std::string_view host_name) {
  for (char c : host_name) {
    if (c >= 'A' && c <= 'Z') return NameCase::kAsGiven;
  }
  return NameCase::kLower;
}

std::string SpellName(std::string_view dos_name, NameCase name_case) {
  std::string name(dos_name);
  if (name_case == NameCase::kLower) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

HostTime AddSeconds(const HostTime& time, int64_t seconds) {
  using namespace std::chrono;
  const sys_days start_day =
      year_month_day{year{time.year}, month{static_cast<unsigned>(time.month)},
                     day{static_cast<unsigned>(time.day)}};
  const sys_seconds moment = start_day + hours{time.hour} + minutes{time.minute} +
                             std::chrono::seconds{time.second + seconds};
  const sys_days new_day = floor<days>(moment);
  const year_month_day date{new_day};
  const hh_mm_ss<std::chrono::seconds> clock{moment - new_day};
  HostTime result;
  result.year = static_cast<int>(date.year());
  result.month = static_cast<int>(static_cast<unsigned>(date.month()));
  result.day = static_cast<int>(static_cast<unsigned>(date.day()));
  result.hour = static_cast<int>(clock.hours().count());
  result.minute = static_cast<int>(clock.minutes().count());
  result.second = static_cast<int>(clock.seconds().count());
  return result;
}

}  // namespace planx
