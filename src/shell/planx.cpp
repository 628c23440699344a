#include "shell/planx.h"

#include "shell/dispatcher.h"
#include "shell/keys.h"
#include "shell/startup.h"
#include "shell/transfers.h"

namespace planx {

Planx::Planx(Host& h) : host(h), print_source(*this), reader(&print_source) {}

void Planx::Present() { host.Show(screen.cells, screen.cursor); }

int Planx::Run(std::string_view project) {
  try {
    bool started = false;
    int key = key::kF1;
    for (;;) {
      try {
        if (!started) {
          started = true;  // a function key at the sign-on prompt switches frames
          StartUp(*this, project);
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
  size_t got = 0;
  DosReadRecord(planx_, &planx_.files.print, number, buffer, &got);
  return got;
}

void DosPrintSource::PageSkipped() { RefreshClock(planx_); }

}  // namespace planx
