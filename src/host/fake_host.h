// A machine for tests: typed keys from a script, a clock the test moves,
// files in a temporary folder with faults that a test injects, printers with
// scripted status bytes, and every screen the program showed.
//
// The files are those of a real POSIX host underneath, reached through the
// fault-injecting wrapper; everything else is the fake's own. Building one
// changes no process-wide setting.
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/fault_injection_host.h"
#include "host/system_host.h"

namespace planx {

class FakeHost : public FaultInjectionHost {
 public:
  // Files of the default drive live in `directory`; `drives` maps letters.
  explicit FakeHost(std::string directory, std::map<int, std::string> drives = {});

  // Closes every file left open; used on the way out.
  void CloseAll() { files_.CloseAll(); }
  // Writes out what the files have gathered, as the real host does before
  // it waits: for a test that reads a file the program still holds open.
  void WriteOutFiles() { files_.WriteOutFiles(); }

  // ---- keys: bytes as the keyboard delivers them (an extended key is 0 and
  // its scan code). When the script is used up the input is exhausted.
  void Type(std::string_view bytes);
  void TypeKey(int scan_code);
  size_t KeysLeft() const { return keys_.size(); }
  // Called before every ReadKeyByte and DiscardTypeAhead with the number of
  // such calls so far, counted from 1: keys typed from here arrive at that
  // moment of the run, as a user's keys typed while a replay runs.
  std::function<void(int)> before_keyboard_use;

  // ---- watching: at this point of the key script the file `name` of the
  // default drive is replaced (a new file renamed over it) by `bytes`: the
  // program finds no key when it asks for the next one, and TakeFileChange
  // reports the change once when WatchFile was called for the file.
  void ChangeFile(const std::string& name, const std::string& bytes);

  // ---- clock: `clock` is the date and time; the milliseconds run on with
  // every wait, with AdvanceSeconds and with `read_ms` per file read. The
  // clock moves on through days, months and years as the real one does.
  HostTime clock;
  void AdvanceSeconds(int seconds);
  // How long each file read takes, for work that lasts.
  int read_ms = 0;
  // File reads so far (they may come from several threads at once).
  std::atomic<int> reads{0};
  // When positive: SIGTERM arrives during this file read (counted from 1).
  int terminate_at_read = 0;

  // ---- faults: InjectFault (FaultInjectionHost) makes file calls fail.

  // ---- printers: status bytes returned by the next calls, then
  // `printer_default_status`; bytes accepted are appended to `printed`.
  // PrinterJobEnd answers from `printer_job_script` (a job that has ended
  // well once it is empty); `printer_jobs_ended` counts the answers that
  // were not `running`.
  std::deque<uint8_t> printer_script[3];
  uint8_t printer_default_status[3] = {0x90, 0x90, 0x90};
  std::string printed[3];
  std::deque<PrintJobEnd> printer_job_script[3];
  int printer_jobs_ended[3] = {0, 0, 0};

  // ---- what the program showed: each screen that differs from the one
  // before it (only the last one with `last_screen_only`, for runs that
  // show thousands), and the number of Show calls
  std::vector<std::array<Cell, kVisibleCells>> screens;
  bool last_screen_only = false;
  int shows = 0;
  CursorState last_cursor;
  int bells = 0;
  ClickMap click_map = nullptr;         // the click map set now
  ClickMap click_map_at_end = nullptr;  // the one set when the keys ran out
  // Files count as settled this long after their last change (SettledVersion).
  void SetFileSettleMs(int ms) { files_.SetFileSettleMs(ms); }

  int reserve_limit = 1 << 30;             // ReserveWorkArea fails above this
  std::atomic<int> termination_signal{0};  // returned by TerminationSignal()
  bool input_ended = false;
  // Keys may still come after the script, as at a terminal: the input is
  // never exhausted.
  bool input_endless = false;
  // The keys come after the replay of the command file, as in a batch run.
  bool keys_follow_replay = false;

  // The text of row `row` of the last screen shown (code page 437 bytes).
  std::string Row(int row) const;
  // The attribute of one cell of the last screen shown.
  uint8_t Attribute(int row, int column) const;

  // Host: what the fake does itself; the other file calls go to the files.
  HostStatus ReadFile(FileHandle file, uint64_t offset, void* buffer, size_t count,
                      size_t* got) override;
  int ReadKeyByte() override;
  bool DiscardTypeAhead() override;
  void WatchFile(FileHandle file) override { watched_ = file; }
  bool TakeFileChange() override;
  void WaitForInput(int max_ms) override;
  void Pause(int ms) override { WaitForInput(ms); }
  bool InputExhausted() const override { return keys_.empty() && !input_endless; }
  bool KeysFollowReplay() const override { return keys_follow_replay; }
  void InputEnded() override {
    input_ended = true;
    click_map_at_end = click_map;
  }
  void Show(const Cell* cells, const CursorState& cursor) override;
  void Bell() override { ++bells; }
  void SetClickMap(ClickMap map) override { click_map = map; }
  HostTime Now() override { return clock; }
  uint64_t Milliseconds() override { return milliseconds_; }
  uint8_t PrinterStatus(int port) override;
  uint8_t PrinterWrite(int port, uint8_t byte) override;
  size_t PrinterWriteReady(int port, const uint8_t* bytes, size_t count) override;
  PrintJobEnd PrinterJobEnd(int port) override;
  bool ReserveWorkArea(size_t bytes) override {
    return bytes <= static_cast<size_t>(reserve_limit);
  }
  int TerminationSignal() const override { return termination_signal; }

  // Keys typed "ahead" are discarded by a flush only when this is set; a
  // script of keys normally stands for keys typed one after another.
  bool flush_discards_script = false;

 protected:
  // What every file read does besides reading: it is counted, takes
  // `read_ms`, and may be the one that SIGTERM arrives at.
  void CountRead();

 private:
  // Lets `ms` milliseconds pass: the milliseconds and the clock run on.
  void Elapse(int ms);

  // Counts the calls for before_keyboard_use.
  void UseKeyboard();

  // The POSIX host whose files the fake uses (its printers are not
  // connected; its keyboard, display and clock are not used).
  SystemHost files_;
  std::string directory_;                 // of the default drive
  static constexpr int kFileChange = -2;  // in keys_: the next of changes_
  std::deque<int> keys_;
  std::deque<std::pair<std::string, std::string>> changes_;
  FileHandle watched_ = -1;
  bool file_changed_ = false;
  int keyboard_uses_ = 0;
  std::mutex reads_mutex_;  // the read count and the time the reads take
  int elapsed_ms_ = 0;      // milliseconds not yet counted in `clock`
  uint64_t milliseconds_ = 0;
};

}  // namespace planx
