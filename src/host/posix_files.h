// Helpers of the POSIX host: DOS file names on host directories, the one
// mapping from errno values to host results, and clock arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// `time` moved on by `seconds` (which may be negative), across days, months
// and years of the proleptic Gregorian calendar.
HostTime AddSeconds(const HostTime& time, int64_t seconds);

}  // namespace planx
