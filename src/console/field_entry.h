// Field entry: the one place where the program waits for and reads keys.
// It edits a text field that lies on the screen in place and returns the key
// that ended the entry, the direction the user wants to move, and the cursor
// offset. Function keys and Esc go to the frame dispatcher from inside,
// through the one hook the frames install (FrameHook).
#pragma once

#include <cstdint>

#include "screen/display.h"
#include "screen/key_source.h"
#include "screen/screen_writer.h"
#include "settings/status_file.h"

namespace planx {

struct CommandFile;
class EndRequest;

// How field entry reaches the frames.
class FrameHook {
 public:
  // Esc or an extended scan code that field entry does not handle itself.
  // Returns when the key was handled in place or ignored: true when a print
  // of the screen has finished, which ends the entry as Down would;
  // otherwise it switches frames or ends the program and does not return.
  virtual bool Dispatch(int key) = 0;
  // The key wait finds that the program is to end (an end was requested, a
  // termination signal arrived, a batch run has used up its keys): takes
  // the exit path, and does not return.
  [[noreturn]] virtual void Leave() = 0;
  // The key wait found no key. When the frame waits where a change of the
  // print file on disk starts it again (--watch) and the file has changed,
  // enters the frame again and does not return; otherwise returns.
  virtual void RestartOnFileChange() = 0;

 protected:
  ~FrameHook() = default;
};

namespace entry_mode {
constexpr uint8_t kNumeric = 0x03;  // either bit
constexpr uint8_t kPlain = 0x04;
constexpr uint8_t kUpperCase = 0x08;
constexpr uint8_t kBracketed = 0x10;
constexpr uint8_t kRaw = 0x20;
}  // namespace entry_mode

enum class EntryOutcome { kCompleted, kForward, kBackward };

struct FieldEntryState {
  uint8_t entry_mode = entry_mode::kPlain;
  int start_offset = 0;
  int page_up_repeat = 0;
  int page_down_repeat = 0;
  bool insert_mode = false;
  bool field_touched = false;
};

// How an entry ended: the key that ended it (a character, or the scan code
// of an extended key; host/keys.h) and what that key means here. Left and
// Shift-Tab end the entry Backward only at the start of the field; PgUp and
// PgDn repeat without a key (page_up_repeat, page_down_repeat); a print that
// finishes inside ends it Forward with Down.
struct FieldResult {
  int key;
  EntryOutcome outcome;
  int offset;
};

// What field entry works with: its state, the screen and the colours of
// typed text, the keys (the keyboard, and the command file that replays
// and records them), the display that shows the screen and the clock while
// it waits, the request to end the program, and the hook to the frames.
struct FieldEntryServices {
  FieldEntryState& state;
  Screen& screen;
  StatusRecord& status;
  KeySource& keys;
  CommandFile& command;
  Display& display;
  EndRequest& ends;
  FrameHook& frames;
};

// Edits `length` characters of `text` (1 to 80) shown from `row`, `column`.
FieldResult FieldEntry(FieldEntryServices& io, uint8_t* text, int row, int column, int length);

// Waits for one key byte: from the command file while it is replayed, else
// from the keyboard. Keeps the clock running and the screen shown while it
// waits; takes the exit path (FrameHook::Leave) when the program is to end,
// on a termination signal, or when a batch run has used up its keys.
int WaitKey(FieldEntryServices& io);

// Discards the keys typed ahead.
void FlushKeyboard(FieldEntryServices& io);
// Sounds the bell and discards the keys typed ahead.
void Beep(FieldEntryServices& io);

}  // namespace planx
