#include "host/terminal_host.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace planx {
namespace {

// Longest single wait, so that idle printer jobs are closed in time.
constexpr auto kPrinterIdleInterval = std::chrono::milliseconds(1000);
constexpr int kReadSize = 256;
constexpr int kUpScanCode = 0x48;
constexpr int kDownScanCode = 0x50;
constexpr uint8_t kCtrlC = 0x03;

bool TrueColourTerminal() {
  const char* colorterm = std::getenv("COLORTERM");
  return colorterm != nullptr &&
         (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

bool Utf8Locale() {
  // A C program starts in the "C" locale; without this call nl_langinfo would not report the
  // codeset of the user's environment.
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

int EscapeDelayMs(const char* text) {
  if (text == nullptr || *text == '\0') return kDefaultEscapeDelayMs;
  int value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return kDefaultEscapeDelayMs;
    value = value * 10 + (*c - '0');
    if (value > kMaxEscapeDelayMs) return kDefaultEscapeDelayMs;
  }
  return value;
}

bool CanPlaceCursor(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0 &&
         std::strcmp(term, "unknown") != 0;
}

TerminalHost::TerminalHost(SystemHostOptions system_options, TerminalOptions terminal_options)
    : SystemHost(std::move(system_options)), options_(terminal_options) {}

TerminalHost::~TerminalHost() { Shutdown(); }

TerminalStart TerminalHost::Start() {
  if (!Tty::IsTerminal(options_.input_fd)) return TerminalStart::kInputNotTerminal;
  if (!Tty::IsTerminal(options_.output_fd)) return TerminalStart::kOutputNotTerminal;
  if (!tty_.Open(options_.input_fd, options_.output_fd, options_.mouse))
    return TerminalStart::kInputNotTerminal;
  ansi_.mono = options_.mono;
  ansi_.utf8 = !options_.force_ascii && Utf8Locale();
  ansi_.truecolor = TrueColourTerminal();
  // Measured before the first Show, so that a window too small from the start gets the notice
  // instead of the screen.
  MeasureWindow();
  return TerminalStart::kStarted;
}

void TerminalHost::Shutdown() {
  tty_.Restore();
  // After the restore the terminal no longer shows shown_, so it must not serve as the base for
  // differences.
  shown_valid_ = false;
}

void TerminalHost::WatchFile(FileHandle file) {
  std::string directory, name;
  if (!options_.watch || !FileLocation(file, &directory, &name)) return;
  if (watch_.Start(directory, name)) watched_ = file;
}

bool TerminalHost::TakeFileChange() {
  if (watch_.TakeEvents()) file_changed_ = true;
  if (!file_changed_) return false;
  file_changed_ = false;
  // Replaced by a rename or made anew: the handle follows the name. Written
  // in place, it reads the same file again, which is as good. A name that
  // cannot be opened now (gone, not a regular file) leaves the handle on the
  // file it had, and the change is still reported.
  (void)ReopenFile(watched_);
  return true;
}

// Reads the terminal once the queue is empty. An extended key takes two calls: {0, 0x48} gives 0,
// then 0x48, and the second call clears the vector and sets next_key_ back to 0.
int TerminalHost::ReadKeyByte() {
  if (!HasKey()) {
    ReadAvailable();
    ResolvePause(Clock::now());
  }
  if (!HasKey()) return -1;
  const int key = keys_[next_key_++];
  if (!HasKey()) {
    keys_.clear();
    next_key_ = 0;
  }
  return key;
}

bool TerminalHost::DiscardTypeAhead() {
  // What the terminal has sent goes through the decoder all the same, so
  // that the rest of a half-read sequence is not taken for keys later.
  ReadAvailable();
  ResolvePause(Clock::now());
  const bool esc = HoldsEsc(keys_.begin() + static_cast<std::ptrdiff_t>(next_key_), keys_.end());
  keys_.clear();
  next_key_ = 0;
  return esc;
}

void TerminalHost::WaitForInput(int max_ms) {
  const Clock::time_point deadline =
      Clock::now() +
      std::min<Clock::duration>(std::chrono::milliseconds(max_ms), UntilClockTicks());
  for (;;) {
    PrintersIdle();
    CheckResize();
    const Clock::time_point now = Clock::now();
    ResolvePause(now);
    if (HasKey() || TerminationSignal() != 0 || end_asked_ || now >= deadline) return;
    Clock::duration wait = std::min<Clock::duration>(deadline - now, kPrinterIdleInterval);
    if (decoder_.Pending()) {
      wait = std::min<Clock::duration>(wait, last_byte_time_ + EscapeTimeOut() - now);
    }
    const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(wait);
    uint8_t buffer[kReadSize];
    const int count = tty_.Read(buffer, kReadSize, static_cast<int>(timeout.count()), watch_.fd());
    if (count > 0) Decode(buffer, count);
    if (watch_.TakeEvents()) {
      file_changed_ = true;
      return;
    }
  }
}

void TerminalHost::Show(const Cell* cells, const CursorState& cursor) {
  std::copy(cells, cells + kVisibleCells, wanted_.cells);
  wanted_.cursor = cursor;
  have_wanted_ = true;
  // wanted_ is set before this call, so a redraw for a new size already shows the new cells.
  CheckResize();
  Present();
}

// The writes to the terminal are not tried again when they fail: a terminal
// that is gone is noted by the Tty, and the run ends as on a hang-up
// (TerminationSignal); bytes that another failure refuses are lost, as on a
// terminal that drops them. Here and in Present and ShowTooSmallNotice.
void TerminalHost::Bell() { (void)tty_.Write("\a"); }

int TerminalHost::TerminationSignal() const { return tty_.TerminationSignal(); }

void TerminalHost::ReadAvailable() {
  CheckResize();
  uint8_t buffer[kReadSize];
  int count;
  while ((count = tty_.Read(buffer, kReadSize, 0)) > 0) Decode(buffer, count);
}

void TerminalHost::Decode(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    if (const std::optional<MouseEvent> mouse = decoder_.Feed(bytes[i], &keys_)) TakeMouse(*mouse);
  }
  last_byte_time_ = Clock::now();
  DropKeysWhileTooSmall();
}

void TerminalHost::TakeMouse(const MouseEvent& event) {
  int scan_code = 0;
  switch (event.kind) {
    case MouseEvent::Kind::kWheelUp: scan_code = kUpScanCode; break;
    case MouseEvent::Kind::kWheelDown: scan_code = kDownScanCode; break;
    case MouseEvent::Kind::kLeftPress:
      if (click_map_ != nullptr) scan_code = click_map_(event.row, event.column);
      break;
  }
  if (scan_code == 0) return;
  keys_.push_back(0);
  keys_.push_back(static_cast<uint8_t>(scan_code));
}

void TerminalHost::ResolvePause(Clock::time_point now) {
  if (decoder_.Pending() && now - last_byte_time_ >= EscapeTimeOut()) decoder_.TimeOut(&keys_);
  DropKeysWhileTooSmall();
}

void TerminalHost::DropKeysWhileTooSmall() {
  if (!too_small_) return;
  const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(next_key_);
  if (HoldsEsc(first, keys_.end()) || HoldsKey(first, keys_.end(), kCtrlC)) end_asked_ = true;
  keys_.clear();
  next_key_ = 0;
}

void TerminalHost::CheckResize() {
  if (!tty_.TakeResize()) return;
  MeasureWindow();
  // Terminals keep, clear or reflow the screen on a resize: draw it anew.
  shown_valid_ = false;
  notice_shown_ = false;
  Present();
}

void TerminalHost::MeasureWindow() {
  int columns;
  int rows;
  // If the size cannot be had, the last one stands, 80 x 25 at first. One short dimension is
  // enough to be too small, as in 100 x 24.
  if (tty_.WindowSize(&columns, &rows)) {
    columns_ = columns;
    rows_ = rows;
  }
  too_small_ = columns_ < kScreenColumns || rows_ < kScreenRows;
}

void TerminalHost::Present() {
  if (!have_wanted_ || !tty_.IsOpen()) return;
  if (too_small_) {
    if (!notice_shown_) ShowTooSmallNotice();
    return;
  }
  output_.clear();
  RenderAnsi(shown_valid_ ? &shown_ : nullptr, wanted_.cells, wanted_.cursor, ansi_, &output_);
  if (!output_.empty()) (void)tty_.Write(output_);
  shown_ = wanted_;
  shown_valid_ = true;
}

void TerminalHost::ShowTooSmallNotice() {
  const std::string need = "PLANX needs at least 80 x 25 (now " + std::to_string(columns_) + " x " +
                           std::to_string(rows_) + ")";
  const std::string keys = "keys are ignored; Esc quits";
  // One line where it fits, else two.
  std::vector<std::string> lines = {need + ": " + keys};
  if (static_cast<int>(lines[0].size()) > columns_) lines = {need + ":", keys};
  output_ = "\x1b[0m\x1b[2J\x1b[?25l";
  const int first_row = (rows_ - static_cast<int>(lines.size())) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string& text = lines[i];
    if (static_cast<int>(text.size()) > columns_) text.resize(static_cast<size_t>(columns_));
    const int row = std::max(0, first_row) + static_cast<int>(i);
    const int column = (columns_ - static_cast<int>(text.size())) / 2;
    output_ += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H" + text;
  }
  (void)tty_.Write(output_);
  notice_shown_ = true;
  shown_valid_ = false;
}

}  // namespace planx
