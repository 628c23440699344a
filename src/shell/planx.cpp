#include "shell/planx.h"

#include <algorithm>
#include <cstring>

#include "shell/dispatcher.h"
#include "host/keys.h"
#include "shell/startup.h"
#include "shell/transfers.h"

namespace planx {

Planx::Planx(Host& h) : host(h), print_source(*this), reader(&print_source) {}

void Planx::Present() {
  host.Show(screen.cells, screen.cursor);
  shell.QuietSinceMs = host.Milliseconds();
}

void Planx::ShowProgress() {
  if (host.Milliseconds() - shell.QuietSinceMs < kProgressIntervalMs) return;
  UpdateClock(*this);
  Present();
}

void Planx::KeyTaken() { shell.QuietSinceMs = host.Milliseconds(); }

int Planx::Run(std::string_view project) {
  try {
    bool started = false;
    int key = key::kF1;
    for (;;) {
      try {
        if (!started) {
          started = true;  // a function key at the sign-on prompt switches frames
          if (!StartUp(*this, project)) return shell.ExitCode;
        }
        EnterFrame(*this, key);
      } catch (const FrameSwitch& to) {
        key = to.key;
      }
    }
  } catch (const ProgramEnd& end) {
    if (shell.ExitSignal != 0) return 128 + shell.ExitSignal;
    return end.code;
  }
}

size_t DosPrintSource::ReadBlock(uint32_t number, uint8_t* buffer) {
  if (planx_.host.TerminationSignal() != 0) return 0;
  planx_.ShowProgress();
  const bool sequential = window_valid_ && number == last_block_ + 1;
  const bool inside = number >= window_first_ && number < window_first_ + kWindowBlocks;
  if (!sequential || !inside) {
    window_first_ = number;
    DosReadBytes(planx_, &planx_.files.print, static_cast<uint64_t>(number) * kBlockSize,
                 window_, sizeof window_, &window_bytes_);
    window_valid_ = true;
  }
  last_block_ = number;
  const size_t start = static_cast<size_t>(number - window_first_) * kBlockSize;
  if (start >= window_bytes_) return 0;
  const size_t got = std::min<size_t>(kBlockSize, window_bytes_ - start);
  std::memcpy(buffer, window_ + start, got);
  return got;
}

void DosPrintSource::PageSkipped() { UpdateClock(planx_); }

bool DosPrintSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t count, size_t* got) {
  *got = 0;
  // A termination signal ends the pieces of other threads as it ends the
  // reader's own blocks, so that the scan returns at once.
  if (planx_.host.TerminationSignal() != 0) return true;
  const DosFile& file = planx_.files.print;
  return file.IsOpen() &&
         planx_.host.ReadFile(file.handle, offset, buffer, count, got) == HostStatus::kOk;
}

bool DosPrintSource::Version(FileVersion* version) {
  *version = FileVersion{};
  const DosFile& file = planx_.files.print;
  return file.IsOpen() && planx_.host.SettledVersion(file.handle, version);
}

}  // namespace planx
