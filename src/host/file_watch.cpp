#include "host/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace planx {

FileWatch::~FileWatch() {
  if (fd_ >= 0) close(fd_);
}

bool FileWatch::Start(const std::string& directory, const std::string& name) {
  if (fd_ >= 0) close(fd_);
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  // Written and closed in place (a file made anew under the name as well),
  // or another file renamed to the name.
  if (inotify_add_watch(fd_, directory.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  name_ = name;
  return true;
}

bool FileWatch::TakeEvents() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(struct inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t count = read(fd_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return changed;  // EAGAIN: nothing more has come
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      if (event->len > 0 && name_ == event->name) changed = true;
      // The queue overflowed: events were lost, the file may be among them.
      if (event->mask & IN_Q_OVERFLOW) changed = true;
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
}

}  // namespace planx
