#include "host/batch_host.h"

#include "host/screen_text.h"

namespace planx {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
volatile sig_atomic_t g_termination = 0;

void OnTermination(int signal_number) { g_termination = signal_number; }

}  // namespace

BatchHost::BatchHost(SystemHostOptions options, const std::string& keys, bool mono)
    : SystemHost(std::move(options)), mono_(mono), keys_(keys.begin(), keys.end()) {
  g_termination = 0;
  struct sigaction action = {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  // A signal ignored from the start (SIGINT of a job in the background)
  // stays ignored.
  for (int i = 0; i < 4; ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}

BatchHost::~BatchHost() {
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

int BatchHost::TerminationSignal() const { return g_termination; }

int BatchHost::ReadKeyByte() {
  if (keys_.empty()) return -1;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void BatchHost::Show(const Cell* cells, const CursorState&) {
  if (frozen_) return;
  for (int i = 0; i < kVisibleCells; ++i) screen_[i] = cells[i];
}

std::string BatchHost::Output(BatchOutput form, std::string_view title) const {
  switch (form) {
    case BatchOutput::kAnsi: return ScreenToAnsiText(screen_.data(), mono_);
    case BatchOutput::kHtml: return ScreenToHtml(screen_.data(), mono_, title);
    case BatchOutput::kText: break;
  }
  return ScreenToText(screen_.data());
}

}  // namespace planx
