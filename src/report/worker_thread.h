// A thread of the program's own for the scans that read a file in pieces,
// started without exceptions: when the system cannot give one (a limit on
// the user's processes, on the address space for its stack), Start is
// false and the caller does the work on its own thread.
#pragma once

#include <pthread.h>

namespace planx {

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs `(*work)()` on a new thread; `*work` must live until Join. False,
  // with nothing run, when no thread can be had.
  template <typename Work>
  bool Start(Work* work) {
    Join();
    running_ = pthread_create(&thread_, nullptr, &Run<Work>, work) == 0;
    return running_;
  }

  // Waits for the thread started last to end; nothing when none runs.
  void Join() {
    if (running_) pthread_join(thread_, nullptr);
    running_ = false;
  }

 private:
  template <typename Work>
  static void* Run(void* work) {
    (*static_cast<Work*>(work))();
    return nullptr;
  }

  pthread_t thread_{};
  bool running_ = false;
};

}  // namespace planx
