#include "console/field_entry.h"

#include "console/command_file.h"
#include "dos/end_request.h"
#include "host/keys.h"
#include "screen/screen_writer.h"

namespace planx {

namespace {

// The host ends the wait sooner when a key comes or the clock's second
// changes, so an idle screen wakes once a second.
constexpr int kIdleWaitMs = 1000;

bool IsNumeric(uint8_t mode) { return (mode & entry_mode::kNumeric) != 0; }

// One poll: the command file while it is replayed (and no wait for a key is
// pending), otherwise the keyboard.
int ReadKey(FieldEntryServices& io) {
  const CommandFileState& command = io.command.state;
  if (command.replay_active && !command.wait_for_key) return NextReplayKey(io.command);
  return io.keys.Poll();
}

// The batch host's keys are used up and the command file asks for none.
bool InputOver(FieldEntryServices& io) {
  const CommandFileState& command = io.command.state;
  bool replay_running = command.replay_active && !command.wait_for_key;
  return !replay_running && io.keys.Exhausted();
}

// An editing session on one field. Holds what the entry needs between keys.
class Entry {
 public:
  Entry(FieldEntryServices& io, uint8_t* text, int row, int column, int length)
      : io_(io),
        screen_(io.screen),
        state_(io.state),
        command_(io.command.state),
        text_(text),
        first_cell_(CellNumber(row, column)),
        length_(length),
        numeric_(IsNumeric(io.state.entry_mode)),
        raw_((io.state.entry_mode & entry_mode::kRaw) != 0),
        upper_((io.state.entry_mode & entry_mode::kUpperCase) != 0),
        bracketed_((io.state.entry_mode & entry_mode::kBracketed) != 0) {}

  FieldResult Run();

 private:
  bool IsSeparator(int offset) const {
    uint8_t c = text_[offset];
    return c == ':' || c == '/' || c == 0;
  }
  void Place() {
    int cell = first_cell_ + offset_;
    PlaceCursor(screen_, cell / kScreenColumns, cell % kScreenColumns);
  }
  void Show(int from) {
    WriteText(screen_, io_.status.KeyboardColour(), text_ + from, length_ - from,
              first_cell_ + from);
  }
  FieldResult End(int key, EntryOutcome outcome, int start_offset);
  void Backspace();
  // Stores a character; true when the field has filled up.
  bool Store(uint8_t c);
  void DeleteAtCursor();
  void MoveLeft();
  // One place right; true when the cursor has passed the last character.
  bool MoveRight();
  // Handles an extended key; true (and `*result`) when the entry ends.
  bool Extended(int scan, FieldResult* result);
  // Hands `key` to the frames; true (and `*result`) when a print finished.
  bool Dispatch(int key, FieldResult* result);

  FieldEntryServices& io_;
  Screen& screen_;
  FieldEntryState& state_;
  CommandFileState& command_;
  uint8_t* text_;
  const int first_cell_;
  const int length_;
  const bool numeric_, raw_, upper_, bracketed_;
  int offset_ = 0;
  Cell saved_before_{}, saved_after_{};
};

FieldResult Entry::End(int key, EntryOutcome outcome, int start_offset) {
  state_.start_offset = start_offset;
  state_.field_touched = true;
  if (bracketed_) {
    WriteText(screen_, saved_after_.attr, &saved_after_.ch, 1, first_cell_ + length_);
    WriteText(screen_, saved_before_.attr, &saved_before_.ch, 1, first_cell_ - 1);
  }
  return FieldResult{key, outcome, offset_};
}

void Entry::Backspace() {
  if (offset_ == 0) {
    Beep(io_);
    return;
  }
  --offset_;
  if (numeric_ && offset_ > 0 && IsSeparator(offset_)) --offset_;
  text_[offset_] = ' ';
  WriteText(screen_, io_.status.KeyboardColour(), text_ + offset_, 1, first_cell_ + offset_);
  state_.field_touched = true;
  Place();
}

bool Entry::Store(uint8_t c) {
  if (state_.insert_mode && offset_ < length_ - 1) {
    for (int i = length_ - 1; i > offset_; --i) text_[i] = text_[i - 1];
  }
  text_[offset_] = c;
  state_.field_touched = true;
  if (state_.insert_mode)
    Show(offset_);
  else
    WriteText(screen_, io_.status.KeyboardColour(), text_ + offset_, 1, first_cell_ + offset_);
  ++offset_;
  if (numeric_ && offset_ < length_ && IsSeparator(offset_)) ++offset_;
  if (offset_ >= length_) return true;
  Place();
  return false;
}

void Entry::DeleteAtCursor() {
  state_.field_touched = true;
  for (int i = offset_; i < length_ - 1; ++i) text_[i] = text_[i + 1];
  text_[length_ - 1] = ' ';
  Show(offset_);
}

void Entry::MoveLeft() {
  --offset_;
  if (numeric_ && offset_ > 0 && IsSeparator(offset_)) --offset_;
}

bool Entry::MoveRight() {
  ++offset_;
  if (numeric_ && offset_ < length_ && IsSeparator(offset_)) ++offset_;
  return offset_ >= length_;
}

bool Entry::Extended(int scan, FieldResult* result) {
  switch (scan) {
    case key::kPgUp:
      state_.page_up_repeat = 11;
      *result = End(key::kPgUp, EntryOutcome::kBackward, offset_);
      return true;
    case key::kPgDn:
      state_.page_down_repeat = 11;
      *result = End(key::kPgDn, EntryOutcome::kForward, offset_);
      return true;
    case key::kLeft:
      if (offset_ == 0) {
        *result = End(key::kLeft, EntryOutcome::kBackward, 80);
        return true;
      }
      MoveLeft();
      break;
    case key::kIns:
      if (numeric_) {
        Beep(io_);
        return false;
      }
      state_.insert_mode = !state_.insert_mode;
      SetCursorShape(screen_, state_.insert_mode);
      break;
    case key::kDel:
      if (numeric_) {
        Beep(io_);
        return false;
      }
      DeleteAtCursor();
      break;
    case key::kHome:
      if (offset_ == 0) {
        state_.page_up_repeat = 11;
        *result = End(key::kHome, EntryOutcome::kBackward, 0);
        return true;
      }
      offset_ = 0;
      break;
    case key::kShiftTab:
      if (offset_ == 0) {
        *result = End(key::kShiftTab, EntryOutcome::kBackward, 0);
        return true;
      }
      offset_ = 0;
      break;
    case key::kEnd: offset_ = length_ - 1; break;
    case key::kRight:
      if (MoveRight()) {
        offset_ = length_;
        *result = End(key::kRight, EntryOutcome::kCompleted, 0);
        return true;
      }
      break;
    case key::kUp: *result = End(key::kUp, EntryOutcome::kBackward, offset_); return true;
    case key::kDown: *result = End(key::kDown, EntryOutcome::kForward, offset_); return true;
    default: return Dispatch(scan, result);
  }
  Place();
  return false;
}

bool Entry::Dispatch(int key, FieldResult* result) {
  if (io_.frames.Dispatch(key)) {
    *result = End(key::kDown, EntryOutcome::kForward, state_.start_offset);
    return true;
  }
  Place();
  return false;
}

FieldResult Entry::Run() {
  if (bracketed_) {
    saved_after_ = ReadCell(screen_, first_cell_ + length_);
    saved_before_ = ReadCell(screen_, first_cell_ - 1);
    uint8_t open = numeric_ ? '{' : '[';
    uint8_t close = numeric_ ? '}' : ']';
    WriteText(screen_, io_.status.DataBaseColour(), &close, 1, first_cell_ + length_);
    WriteText(screen_, io_.status.DataBaseColour(), &open, 1, first_cell_ - 1);
  }
  offset_ = state_.start_offset < length_ ? state_.start_offset : length_ - 1;
  if (numeric_ && offset_ > 0 && IsSeparator(offset_)) --offset_;
  Place();
  if (state_.page_up_repeat != 0) {
    --state_.page_up_repeat;
    return End(key::kPgUp, EntryOutcome::kBackward, offset_);
  }
  if (state_.page_down_repeat != 0) {
    --state_.page_down_repeat;
    return End(key::kPgDn, EntryOutcome::kForward, offset_);
  }
  if (numeric_) {
    state_.insert_mode = false;
    SetCursorShape(screen_, false);
  }

  FieldResult result{};
  bool scan_code_due = false;  // a wait of the command file dropped a 0
  for (;;) {
    bool from_keyboard = !(command_.replay_active && !command_.wait_for_key);
    int key = WaitKey(io_);
    if (command_.wait_for_key) {
      // A key typed during a wait of the command file is dropped and ends
      // the wait; the 0 of an extended key waits for its scan code. An Esc
      // also ends a loop that the replay runs.
      if (key == key::kEsc && !scan_code_due) command_.esc_typed = true;
      scan_code_due = key == 0;
      if (key != 0) command_.wait_for_key = false;
      continue;
    }
    RecordKey(io_.command, static_cast<uint8_t>(key));
    if (key == 0) {
      int scan = WaitKey(io_);
      if (from_keyboard) RecordKey(io_.command, static_cast<uint8_t>(scan));
      if (Extended(scan, &result)) return result;
      continue;
    }
    uint8_t c = static_cast<uint8_t>(key);
    if (!raw_) {
      if (upper_ && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
      if (c == key::kTab) return End(key::kTab, EntryOutcome::kCompleted, 0);
      if (c == key::kEnter) return End(key::kEnter, EntryOutcome::kForward, 0);
      if (c == key::kEsc) {
        if (Dispatch(key::kEsc, &result)) return result;
        continue;
      }
      if (c == key::kBackspace) {
        Backspace();
        continue;
      }
      if (numeric_ && c != ' ' && (c < '0' || c > '9')) {
        Beep(io_);
        continue;
      }
    }
    if (Store(c)) return End(c, EntryOutcome::kCompleted, 0);
  }
}

}  // namespace

FieldResult FieldEntry(FieldEntryServices& io, uint8_t* text, int row, int column, int length) {
  return Entry(io, text, row, column, length).Run();
}

int WaitKey(FieldEntryServices& io) {
  const CommandFileState& command = io.command.state;
  for (;;) {
    // An end requested during the work of the last key, or a signal that
    // cut a scan short, ends the program here, before the keys typed
    // meanwhile start more work.
    if (io.ends.SignalArrived(io.screen)) io.frames.Leave();
    const bool replaying = command.replay_active && !command.wait_for_key;
    int key = ReadKey(io);
    if (key >= 0) {
      io.display.KeyTaken();
      return key;
    }
    // With --watch, a changed print file starts a waiting chart again.
    io.frames.RestartOnFileChange();
    if (io.ends.SignalArrived(io.screen)) io.frames.Leave();  // met by the replay
    io.display.RefreshClock();
    if (command.replay_active && !command.wait_for_key && !command.timed_pause)
      continue;                                         // the replay goes on at once
    if (replaying && !command.replay_active) continue;  // ended: the keyboard now
    if (InputOver(io)) {
      // The keys have run out: an Esc among them did not end the program.
      RecordHeldEsc(io.command);
      io.display.Present();
      io.keys.Ended();
      io.frames.Leave();
    }
    io.display.Present();
    io.keys.Wait(kIdleWaitMs);
  }
}

void FlushKeyboard(FieldEntryServices& io) { FlushTypeAhead(io.command); }

void Beep(FieldEntryServices& io) {
  io.keys.Bell();
  FlushKeyboard(io);
}

}  // namespace planx
