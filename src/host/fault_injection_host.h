// A host whose file calls fail on request: the next calls of one operation
// on one file (or on every file) give the status a test chose instead of
// reaching the host underneath. Everything else is forwarded untouched.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_wrapper.h"
#include "host/posix_files.h"

namespace planx {

class FaultInjectionHost : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;

  // The next `times` calls of `operation` on the file `name` (any case;
  // "" = every file) fail with `status` and do nothing: a close that fails
  // so leaves the file open for the retry. LastFileError then gives `error`
  // as the errno behind them (0: none). Faults are taken in the order they
  // were injected.
  void InjectFault(std::string_view name, FileOperation operation, HostStatus status, int times = 1,
                   int error = 0);

  HostStatus OpenFile(int drive, std::string_view name, OpenMode mode, FileHandle* file) override;
  HostStatus CreateFile(int drive, std::string_view name, FileHandle* file) override;
  HostStatus ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t* got) override;
  HostStatus WriteFileCounted(FileHandle file, uint64_t offset, const void* buffer, size_t count,
                              size_t* written) override;
  HostStatus CloseFile(FileHandle file) override;
  // The injected errno when a fault took the last file call, otherwise the
  // host underneath's.
  int LastFileError() const override;

 private:
  struct Fault {
    std::string name;
    FileOperation operation;
    HostStatus status;
    int times;
    int error;
  };
  // True, with `*status` set, when a fault takes this call.
  [[nodiscard]] bool TakeFault(std::string_view name, FileOperation operation, HostStatus* status);
  // The name of an open handle; it stays valid until the handle is closed.
  std::string_view NameOf(FileHandle file) const;

  mutable std::mutex faults_mutex_;  // reads may come from several threads at once
  std::vector<Fault> faults_;
  // Whether a fault took the last file call, and the errno it gave.
  bool faulted_last_ = false;
  int fault_error_ = 0;
  // The name each open handle was opened by; only read while reads run.
  std::map<FileHandle, std::string> names_;
};

}  // namespace planx
