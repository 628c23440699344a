#include "host/fake_host.h"

#include <signal.h>
#include <strings.h>

#include <cstdio>
#include <fstream>

namespace planx {

namespace {

SystemHostOptions FakeOptions(std::string directory, std::map<int, std::string> drives) {
  SystemHostOptions options;
  options.default_directory = std::move(directory);
  options.drives = std::move(drives);
  for (std::string& printer : options.printers) printer = "none";
  return options;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Advances a time by whole seconds (days of 30 are enough for tests that
// never run past a month end).
void AddSeconds(HostTime* time, int seconds) {
  int total = time->second + seconds;
  time->second = total % 60;
  total = time->minute + total / 60;
  time->minute = total % 60;
  total = time->hour + total / 60;
  time->hour = total % 24;
  time->day += total / 24;
}

}  // namespace

FakeHost::FakeHost(std::string directory, std::map<int, std::string> drives)
    : SystemHost(FakeOptions(directory, std::move(drives))), directory_(std::move(directory)) {
  clock = HostTime{1987, 3, 15, 9, 30, 0};
}

void FakeHost::Type(std::string_view bytes) {
  for (char c : bytes) keys_.push_back(static_cast<uint8_t>(c));
}

void FakeHost::TypeKey(int scan_code) {
  keys_.push_back(0);
  keys_.push_back(static_cast<uint8_t>(scan_code));
}

void FakeHost::ChangeFile(const std::string& name, const std::string& bytes) {
  keys_.push_back(kFileChange);
  changes_.emplace_back(name, bytes);
}

bool FakeHost::TakeFileChange() {
  if (!file_changed_) return false;
  file_changed_ = false;
  ReopenFile(watched_);
  return true;
}

void FakeHost::AdvanceSeconds(int seconds) {
  AddSeconds(&clock, seconds);
  milliseconds_ += static_cast<uint64_t>(seconds) * 1000;
}

void FakeHost::Elapse(int ms) {
  milliseconds_ += static_cast<uint64_t>(ms);
  elapsed_ms_ += ms;
  if (elapsed_ms_ >= 1000) {
    AddSeconds(&clock, elapsed_ms_ / 1000);
    elapsed_ms_ %= 1000;
  }
}

void FakeHost::InjectFault(std::string_view name, FileOperation operation, HostStatus status,
                           int times) {
  faults_.push_back(Fault{std::string(name), operation, status, times});
}

bool FakeHost::TakeFault(std::string_view name, FileOperation operation, HostStatus* status) {
  for (Fault& fault : faults_) {
    if (fault.times <= 0 || fault.operation != operation) continue;
    if (!fault.name.empty() && !SameName(fault.name, name)) continue;
    --fault.times;
    *status = fault.status;
    return true;
  }
  return false;
}

std::string FakeHost::NameOf(FileHandle file) const {
  auto it = names_.find(file);
  return it == names_.end() ? std::string() : it->second;
}

HostStatus FakeHost::OpenFile(int drive, std::string_view name, OpenMode mode,
                              FileHandle* file) {
  HostStatus status;
  if (TakeFault(name, FileOperation::kOpen, &status)) return status;
  status = SystemHost::OpenFile(drive, name, mode, file);
  if (status == HostStatus::kOk) names_[*file] = std::string(name);
  return status;
}

HostStatus FakeHost::CreateFile(int drive, std::string_view name, FileHandle* file) {
  HostStatus status;
  if (TakeFault(name, FileOperation::kCreate, &status)) return status;
  status = SystemHost::CreateFile(drive, name, file);
  if (status == HostStatus::kOk) names_[*file] = std::string(name);
  return status;
}

HostStatus FakeHost::ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                              size_t* got) {
  ++reads;
  if (reads == terminate_at_read) termination_signal = SIGTERM;
  Elapse(read_ms);
  HostStatus status;
  if (TakeFault(NameOf(file), FileOperation::kRead, &status)) {
    *got = 0;
    return status;
  }
  return SystemHost::ReadFile(file, offset, buffer, count, got);
}

HostStatus FakeHost::WriteFile(FileHandle file, uint64_t offset, const void* buffer,
                               size_t count) {
  HostStatus status;
  if (TakeFault(NameOf(file), FileOperation::kWrite, &status)) return status;
  return SystemHost::WriteFile(file, offset, buffer, count);
}

HostStatus FakeHost::CloseFile(FileHandle file) {
  HostStatus status;
  if (TakeFault(NameOf(file), FileOperation::kClose, &status)) return status;
  names_.erase(file);
  return SystemHost::CloseFile(file);
}

int FakeHost::ReadKeyByte() {
  if (keys_.empty()) return -1;
  int key = keys_.front();
  keys_.pop_front();
  if (key == kFileChange) {
    const auto& [name, bytes] = changes_.front();
    const std::string path = directory_ + "/" + name;
    std::ofstream(path + ".new", std::ios::binary) << bytes;
    std::rename((path + ".new").c_str(), path.c_str());
    changes_.pop_front();
    file_changed_ = watched_ >= 0;
    return -1;
  }
  return key;
}

void FakeHost::DiscardTypeAhead() {
  if (flush_discards_script) keys_.clear();
}

void FakeHost::WaitForInput(int max_ms) { Elapse(max_ms); }

void FakeHost::Show(const Cell* cells, const CursorState& cursor) {
  if (input_ended) return;
  ++shows;  // like a batch run: the screen when the keys ran out stays
  std::array<Cell, kVisibleCells> screen;
  for (int i = 0; i < kVisibleCells; ++i) screen[i] = cells[i];
  if (screens.empty() || screens.back() != screen) screens.push_back(screen);
  last_cursor = cursor;
}

std::string FakeHost::Row(int row) const {
  std::string text;
  if (screens.empty()) return text;
  for (int column = 0; column < kScreenColumns; ++column)
    text.push_back(static_cast<char>(screens.back()[row * kScreenColumns + column].ch));
  return text;
}

uint8_t FakeHost::Attribute(int row, int column) const {
  if (screens.empty()) return 0;
  return screens.back()[row * kScreenColumns + column].attr;
}

uint8_t FakeHost::PrinterStatus(int port) {
  if (!printer_script[port].empty()) {
    uint8_t status = printer_script[port].front();
    printer_script[port].pop_front();
    return status;
  }
  return printer_default_status[port];
}

uint8_t FakeHost::PrinterWrite(int port, uint8_t byte) {
  uint8_t status = PrinterStatus(port);
  constexpr uint8_t kFailing = printer_status::kTimeOut | printer_status::kIoError |
                               printer_status::kOutOfPaper;
  if ((status & kFailing) == 0 && (status & printer_status::kSelected) != 0)
    printed[port].push_back(static_cast<char>(byte));
  return status;
}

PrintJobEnd FakeHost::PrinterJobEnd(int port) {
  PrintJobEnd end;
  if (!printer_job_script[port].empty()) {
    end = printer_job_script[port].front();
    printer_job_script[port].pop_front();
  }
  if (!end.running) ++printer_jobs_ended[port];
  return end;
}

}  // namespace planx
