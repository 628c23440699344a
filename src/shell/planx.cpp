#include "shell/planx.h"

#include <algorithm>
#include <cstring>

#include "host/keys.h"
#include "shell/dispatcher.h"
#include "shell/startup.h"
#include "shell/transfers.h"

namespace planx {

// The services are built in the order of this list, each over the state and
// the services before it. The members are declared in the same order; a
// declaration moved out of it is an error here, not a service built over
// one that does not exist yet.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wreorder"
Planx::Planx(Host& h)
    : ProgramState(h),
      ends{host},
      display{host, screen, clock, status},
      keys{host},
      critical_errors{screen, display, keys, ends, status, shell.terminating},
      dos{host, critical_errors, ends},
      command_file{command, files.command, dos, screen, status, keys, host, ends},
      frames{*this},
      field_entry{entry, screen, status, keys, command_file, display, ends, frames},
      output_unit{
          output, screen, status, host, dos, files.printer, display, ends, print.screen_snapshot},
      print_command{print, screen, output_unit, field_entry},
      print_source{host, dos, files.print, display, ends},
      reader{&print_source} {}
#pragma GCC diagnostic pop

bool Frames::Dispatch(int key) {
  HandleKey(planx_, key);
  return planx_.print.print_done;
}

void Frames::Leave() { planx::Leave(planx_); }

void Frames::RestartOnFileChange() {
  if (planx_.shell.restart_key != 0 && planx_.host.TakeFileChange()) RestartFrame(planx_);
}

int Planx::Run(std::string_view project) {
  try {
    bool started = false;
    int key = key::kF1;
    for (;;) {
      try {
        if (!started) {
          started = true;  // a function key at the sign-on prompt switches frames
          if (!StartUp(*this, project)) return shell.exit_code.value();
        }
        EnterFrame(*this, key);
      } catch (const FrameSwitch& to) {
        key = to.key;
      }
    }
  } catch (const ProgramEnd& end) {
    if (ends.signal() != 0) return 128 + ends.signal();
    return end.code;
  }
}

size_t DosPrintSource::ReadBlock(uint32_t number, uint8_t* buffer) {
  if (ends_.pending() || host_.TerminationSignal() != 0) return 0;
  display_.ShowProgress();
  const bool sequential = window_valid_ && number == last_block_ + 1;
  const bool inside = number >= window_first_ && number < window_first_ + kWindowBlocks;
  if (!sequential || !inside) {
    window_first_ = number;
    // What came is counted in window_bytes_: a read that fails brings
    // nothing, which the reader takes for the end of the file (an End of the
    // critical-error handler ends the program at the next key wait).
    (void)dos_.ReadBytes(&file_, static_cast<uint64_t>(number) * kBlockSize, window_,
                         sizeof window_, &window_bytes_);
    window_valid_ = true;
  }
  last_block_ = number;
  const size_t start = static_cast<size_t>(number - window_first_) * kBlockSize;
  if (start >= window_bytes_) return 0;
  const size_t got = std::min<size_t>(kBlockSize, window_bytes_ - start);
  std::memcpy(buffer, window_ + start, got);
  return got;
}

void DosPrintSource::PageSkipped() { display_.RefreshClock(); }

bool DosPrintSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t count, size_t* got) {
  *got = 0;
  // A termination signal ends the pieces of other threads as it ends the
  // reader's own blocks, so that the scan returns at once.
  if (ends_.pending() || host_.TerminationSignal() != 0) return true;
  // Bypasses Dos, so a failed read returns false without raising the Retry prompt.
  return file_.IsOpen() &&
         host_.ReadFile(file_.handle, offset, buffer, count, got) == HostStatus::kOk;
}

bool DosPrintSource::SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds) {
  FileVersion version;
  const bool settled = Version(&version);
  if (!(settled && counted_settled_ && counted_version_ == version)) {
    counted_settled_ = false;
    if (!CountLineFeeds(*this, &counted_size_, &counted_line_feeds_)) return false;
    counted_settled_ = settled;
    counted_version_ = version;
  }
  *size = counted_size_;
  *line_feeds = counted_line_feeds_;
  return true;
}

bool DosPrintSource::Version(FileVersion* version) {
  *version = FileVersion{};
  return file_.IsOpen() && host_.SettledVersion(file_.handle, version);
}

}  // namespace planx
