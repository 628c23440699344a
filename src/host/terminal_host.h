// The host of an interactive run: the keyboard and the display are the
// terminal the program runs in; files, clock and printers come from
// SystemHost.
#pragma once

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/ansi_renderer.h"
#include "host/file_watch.h"
#include "host/key_decoder.h"
#include "host/system_host.h"
#include "host/tty.h"

namespace planx {

// The default pause that makes an ESC the Esc key: long enough that a
// function key whose sequence a network link splits is not read as Esc,
// short enough that Esc does not feel slow.
constexpr int kDefaultEscapeDelayMs = 250;
constexpr int kMaxEscapeDelayMs = 10000;

// The escape delay that the text of ESCDELAY asks for: milliseconds from 0
// to kMaxEscapeDelayMs in decimal digits. Anything else, and no text at all
// (nullptr), gives the default.
int EscapeDelayMs(const char* text);

// False when the terminal that TERM names cannot place the cursor: TERM
// unset or empty, "dumb", or "unknown" (what a login without a terminal
// type sets).
bool CanPlaceCursor(const char* term);

struct TerminalOptions {
  bool mono = false;         // --mono: the monochrome adapter's attributes
  bool force_ascii = false;  // ASCII stand-ins for the glyphs whatever the locale
  bool mouse = true;         // the wheel and clicks are read (--no-mouse: off)
  bool watch = false;        // --watch: WatchFile watches the file
  // How long the input may pause inside a key's sequence before an ESC read
  // so far counts as the Esc key (ESCDELAY).
  int escape_delay_ms = kDefaultEscapeDelayMs;
  // The terminal: keys are read from input_fd, the screen written to output_fd.
  int input_fd = STDIN_FILENO;
  int output_fd = STDOUT_FILENO;
};

// Why TerminalHost::Start did not take the terminal over, if it did not.
enum class [[nodiscard]] TerminalStart{kStarted, kInputNotTerminal, kOutputNotTerminal};

class TerminalHost : public SystemHost {
 public:
  TerminalHost(SystemHostOptions system_options, TerminalOptions terminal_options);
  ~TerminalHost() override;

  // Takes over the terminal (raw mode, alternate screen) and chooses the
  // glyphs from the locale (UTF-8 or ASCII) and the colours from COLORTERM
  // (truecolor or 24bit: exact CGA colours). Refuses, with the terminal
  // untouched, when the input is not a terminal, and when the output is
  // not one: the screen would then go into a file or a pipe while the keys
  // still came from the terminal.
  TerminalStart Start();

  // Gives the terminal back as it was. Safe to call more than once; the
  // destructor calls it.
  void Shutdown();

  // With the watch option: the file's directory is watched for the file
  // being written or renamed into place; otherwise nothing.
  void WatchFile(FileHandle file) override;
  bool TakeFileChange() override;

  int ReadKeyByte() override;
  bool DiscardTypeAhead() override;
  // Waits up to `max_ms` or until the clock's second changes; a change of
  // the watched file or a printer job to close also end the wait.
  void WaitForInput(int max_ms) override;
  // Below 80 x 25 the window shows a notice asking for a larger one, and
  // every key typed is dropped unread, since the user cannot see what it
  // would do; but Esc or Ctrl-C asks the program to end (EndAsked). The
  // screen comes back whole when the window has grown.
  void Show(const Cell* cells, const CursorState& cursor) override;
  void Bell() override;
  void SetClickMap(ClickMap map) override { click_map_ = map; }
  int TerminationSignal() const override;
  bool EndAsked() const override { return end_asked_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Reads what the terminal has sent so far, without waiting.
  void ReadAvailable();
  void Decode(const uint8_t* bytes, int count);
  // The wheel as Up and Down, a click as the click map's key.
  void TakeMouse(const MouseEvent& event);
  Clock::duration EscapeTimeOut() const {
    return std::chrono::milliseconds(options_.escape_delay_ms);
  }
  // Resolves a pending ESC once the input has paused long enough.
  void ResolvePause(Clock::time_point now);
  // Below 80 x 25 the keys decoded are thrown away; an Esc or Ctrl-C among
  // them asks for the end.
  void DropKeysWhileTooSmall();
  bool HasKey() const { return next_key_ < keys_.size(); }
  // Takes the window size again after SIGWINCH and redraws.
  void CheckResize();
  void MeasureWindow();
  // Brings the terminal up to the screen last given to Show().
  void Present();
  void ShowTooSmallNotice();

  // Constant after Start().
  TerminalOptions options_;
  AnsiOptions ansi_;

  Tty tty_;
  KeyDecoder decoder_;
  ClickMap click_map_ = nullptr;
  FileWatch watch_;
  FileHandle watched_ = 0;
  bool file_changed_ = false;  // noticed and not yet taken
  std::vector<uint8_t> keys_;  // decoded key bytes not yet taken
  size_t next_key_ = 0;
  Clock::time_point last_byte_time_;

  int columns_ = 80;
  int rows_ = 25;
  bool too_small_ = false;
  bool notice_shown_ = false;
  bool end_asked_ = false;
  ShownScreen wanted_;  // what Show() was asked for last
  bool have_wanted_ = false;
  ShownScreen shown_;  // what the terminal shows
  bool shown_valid_ = false;
  std::string output_;  // reused for every update
};

}  // namespace planx
