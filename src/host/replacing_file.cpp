#include "host/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace planx {

namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

bool WriteAll(int fd, const char* bytes, size_t count, std::string* error) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Reason(errno);
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

ReplacingFile::~ReplacingFile() { Remove(); }

bool ReplacingFile::Open(const std::string& path, std::string* error) {
  path_ = path;
  // A device or a pipe (/dev/null, /dev/stdout, a FIFO) is written as it
  // is: nothing may take its name.
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ >= 0) return true;
    *error = Reason(errno);
    return false;
  }
  // A name of our own beside the file: the process's number, and a count
  // for the unlikely case that a file of that name is already there.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
  }
  *error = Reason(errno);
  temporary_.clear();
  return false;
}

bool ReplacingFile::Write(const char* bytes, size_t count, std::string* error) {
  return WriteAll(fd_, bytes, count, error);
}

bool ReplacingFile::Commit(std::string* error) {
  if (temporary_.empty()) {
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!closed) *error = Reason(errno);
    return closed;
  }
  if (fsync(fd_) != 0 || close(fd_) != 0) {
    *error = Reason(errno);
    fd_ = -1;
    return false;
  }
  fd_ = -1;
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    *error = Reason(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

void ReplacingFile::Remove() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace planx
