#include "host/batch_host.h"

#include <poll.h>

#include "host/screen_text.h"

namespace planx {

BatchHost::BatchHost(SystemHostOptions options, const std::string& keys)
    : SystemHost(std::move(options)), keys_(keys.begin(), keys.end()) {}

int BatchHost::ReadKeyByte() {
  if (keys_.empty()) return -1;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void BatchHost::WaitForInput(int max_ms) {
  PrintersIdle();
  poll(nullptr, 0, max_ms);
}

void BatchHost::Show(const Cell* cells, const CursorState&) {
  if (frozen_) return;
  for (int i = 0; i < kVisibleCells; ++i) screen_[i] = cells[i];
}

std::string BatchHost::Output(BatchOutput form) const {
  switch (form) {
    case BatchOutput::kAnsi: return ScreenToAnsiText(screen_.data());
    case BatchOutput::kHtml: return ScreenToHtml(screen_.data());
    case BatchOutput::kText: break;
  }
  return ScreenToText(screen_.data());
}

}  // namespace planx
