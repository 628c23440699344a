// Helpers of the POSIX host: DOS file names on host directories, the one
// mapping from errno values to host results, gathered writes and clock
// arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace planx {

// What was being done when a system call failed; some errors mean different
// things for different operations.
enum class FileOperation { kOpen, kCreate, kRead, kWrite, kClose };

// The one place where an errno value becomes a HostStatus.
HostStatus StatusFromErrno(int error, FileOperation operation);

// The system's words for the errno value `error` (strerror), e.g.
// "Input/output error"; empty for 0.
std::string SystemReason(int error);

// True when `path` names an existing directory (symbolic links followed).
bool IsDirectory(const std::string& path);

// True when `name` can stand for a file inside a directory: not empty, not
// "." or "..", and free of '/' and NUL.
bool IsPlainFileName(std::string_view name);

// The entry of `directory` whose name equals `name` ignoring the case of
// ASCII letters: the exact spelling when it is there, otherwise the first
// matching entry in byte order. Empty when nothing matches or the directory
// cannot be read.
std::string FindHostName(const std::string& directory, std::string_view name);

// How the names of new files are spelt.
enum class NameCase {
  kAsGiven,  // the DOS name as it comes, in capitals
  kLower,    // all small letters
};

// kLower when the host name contains no capital letter, else kAsGiven.
NameCase NameCaseOf(std::string_view host_name);

// `dos_name` spelt in `name_case`.
std::string SpellName(std::string_view dos_name, NameCase name_case);

// Writes to a file are gathered up to this many bytes while the disk space
// for them is reserved ahead, this much at a time.
constexpr size_t kGatherBytes = 64 * 1024;
constexpr uint64_t kReserveBytes = 256 * 1024;

// Writes that went to memory and not yet to the file: `bytes` belong at
// `offset`. They are taken only into space reserved on the disk (below
// `reserved_end`) and below the file-size limit, so that writing them out
// cannot meet a full disk or the limit; where space cannot be reserved,
// `through` makes every write go to the file at once.
struct GatheredWrites {
  std::vector<char> bytes;
  uint64_t offset = 0;
  uint64_t reserved_begin = 0;
  uint64_t reserved_end = 0;
  bool through = false;
};

// Writes all `count` bytes at `offset` to `fd`, one system call after
// another; kOk, or the failure with its errno in `*error`. `*done` counts
// the bytes written, from the first on.
HostStatus WriteAll(int fd, uint64_t offset, const char* bytes, size_t count, size_t* done,
                    int* error);

// Makes sure the space of `fd` from `offset` up to `end` is reserved,
// reserving ahead from `offset` on (up to the file-size limit); false where
// it cannot be (no room, a quota, the size limit, a file system, device or
// pipe without reservations).
bool ReserveUpTo(int fd, GatheredWrites* gathered, uint64_t offset, uint64_t end);

// `time` moved on by `seconds` (which may be negative), across days, months
// and years of the proleptic Gregorian calendar.
HostTime AddSeconds(const HostTime& time, int64_t seconds);

}  // namespace planx
