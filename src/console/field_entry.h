// Field entry: the one place where the program waits for and reads keys.
// It edits a text field that lies on the screen in place and returns the key
// that ended the entry, the direction the user wants to move, and the cursor
// offset. Function keys and Esc go to the frame dispatcher from inside.
#pragma once

#include <cstdint>

namespace planx {

class Planx;

namespace entry_mode {
constexpr uint8_t kNumeric = 0x03;  // either bit
constexpr uint8_t kPlain = 0x04;
constexpr uint8_t kUpperCase = 0x08;
constexpr uint8_t kBracketed = 0x10;
constexpr uint8_t kRaw = 0x20;
}  // namespace entry_mode

enum class EntryOutcome { kCompleted, kForward, kBackward };

struct FieldEntryState {
  uint8_t EntryMode = entry_mode::kPlain;
  int StartOffset = 0;
  int PageUpRepeat = 0;
  int PageDownRepeat = 0;
  bool InsertMode = false;
  bool FieldTouched = false;
};

// How an entry ended: the key that ended it (a character, or the scan code
// of an extended key; host/keys.h) and what that key means here. Left and
// Shift-Tab end the entry Backward only at the start of the field; PgUp and
// PgDn repeat without a key (PageUpRepeat, PageDownRepeat); a print that
// finishes inside ends it Forward with Down.
struct FieldResult {
  int key;
  EntryOutcome outcome;
  int offset;
};

// Edits `length` characters of `text` (1 to 80) shown from `row`, `column`.
FieldResult FieldEntry(Planx& planx, uint8_t* text, int row, int column, int length);

// Waits for one key byte: from the command file while it is replayed, else
// from the keyboard. Keeps the clock running and the screen shown while it
// waits; takes the exit path on a termination signal or when a batch run has
// used up its keys.
int WaitKey(Planx& planx);

// Discards the keys typed ahead.
void FlushKeyboard(Planx& planx);
// Sounds the bell and discards the keys typed ahead.
void Beep(Planx& planx);

}  // namespace planx
