// Notices when one file changes on disk: written and closed in place, or
// replaced by a rename or by a new file of its name. The watch is on the
// file's directory, so that it goes on after the file has been replaced.
// It costs nothing while nothing changes: its descriptor becomes readable
// when something did, for the owner's poll.
#pragma once

#include <string>

namespace planx {

class FileWatch {
 public:
  FileWatch() = default;
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches the file `name` in `directory`. False when the system cannot
  // watch it (the watch then stays off).
  [[nodiscard]] bool Start(const std::string& directory, const std::string& name);

  // The descriptor to poll for reading, or -1 while nothing is watched.
  int fd() const { return fd_; }

  // Reads the events that have come, without waiting. True when one of
  // them was about the file.
  bool TakeEvents();

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace planx
