/*
 * Plays a whole machine for a test: scripts loaded beforehand are used up by the program's host
 * calls, and the test reads back what was shown and printed. File calls pass through the
 * fault-injecting wrapper to real files. Time is simulated: reads, waits and AdvanceSeconds move a
 * millisecond count and the calendar clock, and nothing here sleeps. A file change travels as a
 * marker among the keys, so ReadKeyByte carries it out at its place in the script and
 * TakeFileChange then reports it.
 */
#include "host/fake_host.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "host/posix_files.h"

namespace planx {

namespace {

SystemHostOptions FakeOptions(std::string directory, std::map<int, std::string> drives) {
  SystemHostOptions options;
  options.default_directory = std::move(directory);
  options.drives = std::move(drives);
  for (std::string& printer : options.printers) printer = "none";
  return options;
}

}  // namespace

// The wrapper keeps the address of `files_`, which is built right after it
// and used only once the fake is whole.
FakeHost::FakeHost(std::string directory, std::map<int, std::string> drives)
    : FaultInjectionHost(&files_),
      files_(FakeOptions(directory, std::move(drives))),
      directory_(std::move(directory)) {
  clock = HostTime{1987, 3, 15, 9, 30, 0};
}

void FakeHost::Type(std::string_view bytes) {
  for (char c : bytes) keys_.push_back(static_cast<uint8_t>(c));
}

// The cast keeps queued key values within 0 to 255, so none can be taken for the negative
// kFileChange marker.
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
  // As the terminal host: a name that cannot be opened now leaves the
  // handle on the file it had.
  (void)files_.ReopenFile(watched_);
  return true;
}

void FakeHost::AdvanceSeconds(int seconds) {
  clock = AddSeconds(clock, seconds);
  milliseconds_ += static_cast<uint64_t>(seconds) * 1000;
}

void FakeHost::Elapse(int ms) {
  milliseconds_ += static_cast<uint64_t>(ms);
  elapsed_ms_ += ms;
  // Whole seconds move to the clock and the rest waits: with 700 ms held, another 600 make 1300,
  // so the clock gains 1 second and 300 ms stay.
  if (elapsed_ms_ >= 1000) {
    clock = AddSeconds(clock, elapsed_ms_ / 1000);
    elapsed_ms_ %= 1000;
  }
}

void FakeHost::CountRead() {
  // Reads may come from several threads, and Elapse changes plain fields, so it too runs under
  // this lock.
  std::lock_guard<std::mutex> lock(reads_mutex_);
  if (++reads == terminate_at_read) termination_signal = SIGTERM;
  Elapse(read_ms);
}

HostStatus FakeHost::ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                              size_t* got) {
  // Counted before the wrapper looks for a fault, so a read that is made to fail also counts and
  // takes its time.
  CountRead();
  return FaultInjectionHost::ReadFile(file, offset, buffer, count, got);
}

void FakeHost::UseKeyboard() {
  // The hook runs before the caller looks at keys_, so keys it types are seen by that same call.
  // Calls made while no hook is set are not counted.
  if (before_keyboard_use) before_keyboard_use(++keyboard_uses_);
}

int FakeHost::ReadKeyByte() {
  UseKeyboard();
  if (keys_.empty()) return -1;
  int key = keys_.front();
  keys_.pop_front();
  if (key == kFileChange) {
    const auto& [name, bytes] = changes_.front();
    const std::string path = directory_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are in the new file
    // before it is renamed. A handle already open stays on the old file until TakeFileChange
    // reopens it.
    std::ofstream(path + ".new", std::ios::binary) << bytes;
    std::rename((path + ".new").c_str(), path.c_str());
    changes_.pop_front();
    file_changed_ = watched_ >= 0;
    return -1;
  }
  return key;
}

bool FakeHost::DiscardTypeAhead() {
  UseKeyboard();
  if (!flush_discards_script) return false;
  // Looked for before the queue is cleared, since the answer is about the keys being dropped.
  const bool esc = HoldsEsc(keys_.begin(), keys_.end());
  keys_.clear();
  return esc;
}

void FakeHost::WaitForInput(int max_ms) {
  WriteOutFiles();
  Elapse(max_ms);
}

void FakeHost::Show(const Cell* cells, const CursorState& cursor) {
  if (input_ended) return;
  ++shows;  // like a batch run: the screen when the keys ran out stays
  last_cursor = cursor;
  if (last_screen_only) {
    screens.resize(1);
    std::copy(cells, cells + kVisibleCells, screens[0].begin());
    return;
  }
  std::array<Cell, kVisibleCells> screen;
  std::copy(cells, cells + kVisibleCells, screen.begin());
  // Only neighbours are compared, so a screen that comes back after another one is kept again.
  if (screens.empty() || screens.back() != screen) screens.push_back(screen);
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
  // Takes one scripted status for each byte, and the byte is kept only if that status shows the
  // printer selected and no failure.
  uint8_t status = PrinterStatus(port);
  constexpr uint8_t kFailing =
      printer_status::kTimeOut | printer_status::kIoError | printer_status::kOutOfPaper;
  if ((status & kFailing) == 0 && (status & printer_status::kSelected) != 0)
    printed[port].push_back(static_cast<char>(byte));
  return status;
}

size_t FakeHost::PrinterWriteReady(int port, const uint8_t* bytes, size_t count) {
  // Scripted answers go one by one, so that each byte meets its own.
  if (!printer_script[port].empty() || printer_default_status[port] != printer_status::kReady)
    return 0;
  // The explicit count keeps zero bytes, which printer data may hold.
  printed[port].append(reinterpret_cast<const char*>(bytes), count);
  return count;
}

PrintJobEnd FakeHost::PrinterJobEnd(int port) {
  PrintJobEnd end;
  if (!printer_job_script[port].empty()) {
    end = printer_job_script[port].front();
    printer_job_script[port].pop_front();
  }
  // Answers of running, running, ended add 1 to the count, not 3.
  if (!end.running) ++printer_jobs_ended[port];
  return end;
}

}  // namespace planx
