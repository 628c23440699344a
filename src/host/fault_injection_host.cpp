/*
 * Stands between a program and another host and makes chosen file calls fail. Each file call first
 * asks TakeFault for a matching fault; if there is one, its status is returned and the wrapped
 * host is not called, otherwise the call goes on. Reads, writes and closes carry only a handle, so
 * successful opens and creates record the name that later calls are matched by. The last fault
 * decision also settles whose error number LastFileError gives.
 */
#include "host/fault_injection_host.h"

#include <strings.h>

namespace planx {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  // Sizes are compared first because the views need not end in a zero byte, and so that a name
  // does not match a longer one it begins.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void FaultInjectionHost::InjectFault(std::string_view name, FileOperation operation,
                                     HostStatus status, int times, int error) {
  const std::lock_guard<std::mutex> lock(faults_mutex_);
  faults_.push_back(Fault{std::string(name), operation, status, times, error});
}

bool FaultInjectionHost::TakeFault(std::string_view name, FileOperation operation,
                                   HostStatus* status) {
  const std::lock_guard<std::mutex> lock(faults_mutex_);
  // The earliest fault that fits is used first. One with times 2 fails two matching calls, then
  // stays in the list at 0 and is passed over.
  for (Fault& fault : faults_) {
    if (fault.times <= 0 || fault.operation != operation) continue;
    // A fault with an empty name fits any file.
    if (!fault.name.empty() && !SameName(fault.name, name)) continue;
    --fault.times;
    *status = fault.status;
    faulted_last_ = true;
    fault_error_ = fault.error;
    return true;
  }
  // Clears the mark of an earlier fault, so that LastFileError asks the wrapped host about this
  // call.
  faulted_last_ = false;
  return false;
}

int FaultInjectionHost::LastFileError() const {
  {
    const std::lock_guard<std::mutex> lock(faults_mutex_);
    if (faulted_last_) return fault_error_;
  }
  return HostWrapper::LastFileError();
}

std::string_view FaultInjectionHost::NameOf(FileHandle file) const {
  auto it = names_.find(file);
  // An unknown handle gives an empty name, which only a fault for any file fits. The view points
  // into names_ and must not be used once that entry is erased or replaced.
  return it == names_.end() ? std::string_view() : std::string_view(it->second);
}

HostStatus FaultInjectionHost::OpenFile(int drive, std::string_view name, OpenMode mode,
                                        FileHandle* file) {
  HostStatus status;
  if (TakeFault(name, FileOperation::kOpen, &status)) return status;
  status = HostWrapper::OpenFile(drive, name, mode, file);
  // Recorded only on success, when the handle is valid; a handle number used again takes the new
  // name.
  if (status == HostStatus::kOk) names_[*file] = std::string(name);
  return status;
}

HostStatus FaultInjectionHost::CreateFile(int drive, std::string_view name, FileHandle* file) {
  HostStatus status;
  if (TakeFault(name, FileOperation::kCreate, &status)) return status;
  status = HostWrapper::CreateFile(drive, name, file);
  if (status == HostStatus::kOk) names_[*file] = std::string(name);
  return status;
}

HostStatus FaultInjectionHost::ReadFile(FileHandle file, uint64_t offset, void* buffer,
                                        size_t count, size_t* got) {
  HostStatus status;
  if (TakeFault(NameOf(file), FileOperation::kRead, &status)) {
    *got = 0;
    return status;
  }
  return HostWrapper::ReadFile(file, offset, buffer, count, got);
}

HostStatus FaultInjectionHost::WriteFileCounted(FileHandle file, uint64_t offset,
                                                const void* buffer, size_t count, size_t* written) {
  HostStatus status;
  if (TakeFault(NameOf(file), FileOperation::kWrite, &status)) {
    *written = 0;
    return status;
  }
  return HostWrapper::WriteFileCounted(file, offset, buffer, count, written);
}

HostStatus FaultInjectionHost::CloseFile(FileHandle file) {
  HostStatus status;
  // A failed close leaves the file open underneath and its name recorded, so a second try can
  // still be matched by name.
  if (TakeFault(NameOf(file), FileOperation::kClose, &status)) return status;
  names_.erase(file);
  return HostWrapper::CloseFile(file);
}

}  // namespace planx
