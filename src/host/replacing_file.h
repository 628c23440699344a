// A file that is written whole or not at all: the bytes go to a new file
// beside it, which takes the file's name only when everything has been
// written. Until then, and whenever writing fails, the file under the name
// stays as it was (or absent). A name that stands for a device or a pipe is
// written directly.
#pragma once

#include <cstddef>
#include <string>

namespace planx {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the new file unless it took the name.
  ~ReplacingFile();

  // Creates the new file beside `path`. False with `*error` set to the
  // reason (as strerror words it).
  bool Open(const std::string& path, std::string* error);
  bool Write(const char* bytes, size_t count, std::string* error);
  // Writes the new file out to the disk and moves it to the name.
  bool Commit(std::string* error);

 private:
  void Remove();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

// Writes all of `bytes` to the file descriptor. False with `*error` set to
// the reason.
bool WriteAll(int fd, const char* bytes, size_t count, std::string* error);

}  // namespace planx
