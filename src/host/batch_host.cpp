/*
 * Runs the program's screen and keys without a terminal. ReadKeyByte hands out a prepared queue of
 * bytes and Show copies each new screen into screen_; Output and WritePicture render that copy,
 * which stops changing once InputEnded has frozen it. Four signals meanwhile store their number in
 * the file-wide g_termination, which TerminationSignal returns for the caller to poll.
 */
#include "host/batch_host.h"

#include <cstring>

#include "host/picture_png.h"
#include "host/screen_picture.h"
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
  // Zeroed flags mean no SA_RESTART, so a blocking call that one of these signals interrupts can
  // fail with EINTR instead of resuming, which gives a wait the chance to look at the flag.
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
  // The queue holds uint8_t, so a key byte FFh comes back as 255 and cannot be mistaken for the -1
  // of an empty queue.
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
    case BatchOutput::kText:
    case BatchOutput::kSvg:
    case BatchOutput::kPng: break;
  }
  return ScreenToText(screen_.data());
}

bool BatchHost::WritePicture(BatchOutput form, int fd, std::string* problem) {
  const bool png = form == BatchOutput::kPng;
  PrintedPage page;
  page.page_length = kScreenRows;
  for (int row = 0; row < kScreenRows; ++row) {
    std::string& line = page.lines.emplace_back();
    std::string& attributes = page.attributes.emplace_back();
    for (int column = 0; column < kScreenColumns; ++column) {
      // Cells lie row by row: row 2, column 5 is cell 2 * 80 + 5 = 165.
      const Cell& cell = screen_[row * kScreenColumns + column];
      line += static_cast<char>(cell.ch);
      attributes += static_cast<char>(cell.attr);
    }
  }
  std::unique_ptr<DocumentWriter> writer =
      png ? MakePngWriter(Cairo(), mono_, fd) : MakeSvgWriter(mono_, fd);
  const char* what = png ? "PNG" : "SVG";
  if (writer == nullptr) {
    *problem = std::string("planx: no ") + what +
               " picture: the cairo library (libcairo.so.2) cannot be loaded";
    return false;
  }
  // Finish stands first in the condition below so that it runs even when the page failed; success
  // needs both results.
  const bool added = writer->AddPage(page);
  if (writer->Finish() && added) return true;
  *problem = std::string("planx: the ") + what + " picture could not be ";
  *problem +=
      writer->error() != 0 ? std::string("written: ") + std::strerror(writer->error()) : "made";
  return false;
}

}  // namespace planx
