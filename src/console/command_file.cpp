#include "console/command_file.h"

#include "host/keys.h"
#include "report/conversions.h"

namespace planx {

namespace {

constexpr int kNoKey = -1;
constexpr int kEndOfFile = -1;
// Display text has met a backslash: the escape that follows acts at once.
constexpr int kEscapeFollows = -2;

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kBackslash = '\\';
constexpr uint8_t kEsc = 0x1B;

// The display position may leave the screen buffer (nothing is shown out
// there); it is held within this bound so that it cannot overflow.
constexpr int kPositionLimit = 1 << 16;

// ---- The file format, read the same way by the replay and by DecodeKeyText

// The bytes of a script: the command file under replay, or a text of keys.
class ScriptBytes {
 public:
  // The next byte, or kEndOfFile.
  virtual int Next() = 0;
  // Takes the byte that goes with a CR just read: the command file takes
  // the next byte whatever it is, a text of keys only a line feed.
  virtual void TakeLineEnd() = 0;

 protected:
  ~ScriptBytes() = default;
};

// What NextUnit found besides a key byte (0 to 255) and kEndOfFile.
constexpr int kEscapeUnit = -3;

// The next unit of the script: a key byte, kEscapeUnit with the escape's
// selector in `*selector`, or kEndOfFile. Ctrl-Z is skipped wherever it
// stands; a CR is the key Enter, and takes its line end with it.
int NextUnit(ScriptBytes& in, int* selector) {
  for (;;) {
    int byte = in.Next();
    if (byte == kEndOfFile) return kEndOfFile;
    if (byte == kCtrlZ) continue;
    if (byte == kCarriageReturn) {
      in.TakeLineEnd();
      return kCarriageReturn;
    }
    if (byte != kBackslash) return byte;
    *selector = in.Next();
    if (*selector == kEndOfFile) return kEndOfFile;
    *selector |= 0x20;  // capitals act as small letters, "[" as "{", "]" as "}"
    return kEscapeUnit;
  }
}

// Reads the argument bytes of an escape: four digits after "\l", one byte
// after "\n", "\b", "\e" and "\u", none after the others. False when the
// script ended first.
bool ReadArgument(ScriptBytes& in, int selector, uint8_t* bytes) {
  int length = 0;
  if (selector == 'l') length = 4;
  if (selector == 'n' || selector == 'b' || selector == 'e' || selector == 'u') length = 1;
  for (int i = 0; i < length; ++i) {
    int byte = in.Next();
    if (byte == kEndOfFile) return false;
    bytes[i] = static_cast<uint8_t>(byte);
  }
  return true;
}

// Skips the rest of the line up to and including the CR, and its line end.
// False when the script ended first.
bool SkipLine(ScriptBytes& in) {
  for (;;) {
    int byte = in.Next();
    if (byte == kEndOfFile) return false;
    if (byte == kCarriageReturn) break;
  }
  in.TakeLineEnd();
  return true;
}

// Display text: the bytes up to a backslash, which starts the next escape
// (true), or up to the end of the script (false). `show` gets each byte.
template <class Show>
bool ReadDisplayText(ScriptBytes& in, Show show) {
  for (;;) {
    int byte = in.Next();
    if (byte == kEndOfFile) return false;
    if (byte == kBackslash) return true;
    show(static_cast<uint8_t>(byte));
  }
}

// Ends the replay. When the program is to end, the replay stays as it
// stood: the exit path follows.
int EndReplay(CommandFile& cf) {
  if (cf.ends.pending()) return kNoKey;
  CommandFileState& command = cf.state;
  command.replay_active = false;
  command.replay_finished = true;
  command.esc_typed = false;
  command.laps_without_keys = 0;
  cf.screen.output_suppressed = false;
  FlushTypeAhead(cf);
  HideCursor(cf.screen);
  return kNoKey;
}

// The keyboard is not read while a replay runs, and a replay need not end by
// itself: a script can loop for ever ("\nA\bA"), with or without producing
// keys, and a command file that is a device (/dev/zero, /dev/full) never
// ends. So the replay polls the keyboard now and then:
//   - at a jump back to a label before it (a lap of a loop): at every
//     kJumpsPerKeyboardPoll-th lap (a "counted" poll), at the first lap in
//     a new second of the clock (so that Esc is noticed within a second or
//     so, however slow a lap is), and at the first lap after a timed pause;
//   - before it reads a byte at a position of the file that is a multiple
//     of kBytesPerKeyboardPoll and at least kEndlessReplayBytes. A jump
//     reads the file again from its first byte, so the position counts the
//     bytes read since the last jump. No keystroke script runs that far
//     without a jump; input that does is taken for input without end. Below
//     that position no byte poll comes, so that keys typed ahead stay for
//     after the replay.
// At a poll Esc ends the replay and any other key is dropped; so does an Esc
// that a flush or a "\w" wait took while the replay ran (esc_typed), which
// every lap looks at: a loop of chart keys flushes the keyboard before each
// key, and an Esc typed meanwhile would otherwise never reach a poll. A poll
// also notices a termination signal, which the program would otherwise not
// see while the replay keeps it busy.
// Where no key can end the replay (NoKeyCanEndReplay) no key is read: a
// batch run replays as a terminal does when nobody types, and only the
// guard against a replay without end stops it (see kLapsWithoutKeys).
constexpr uint32_t kBytesPerKeyboardPoll = 4096;
static_assert(kEndlessReplayBytes % kBytesPerKeyboardPoll == 0);

// The keys of a batch run follow the replay, or no key will ever come.
bool NoKeyCanEndReplay(CommandFile& cf) { return cf.keys.FollowReplay() || cf.keys.Exhausted(); }

// The replay is taken for one without end: the run is to stop through the
// exit path with its own return code, which a batch run reports.
void StopEndlessReplay(CommandFile& cf) { cf.ends.Request(cf.screen, ExitFlag::kEndlessReplay); }

// One poll: true when the replay is to end (and on a termination signal,
// when the program is).
bool KeyboardEndsReplay(CommandFile& cf) {
  if (cf.ends.SignalArrived(cf.screen)) return true;
  if (cf.state.esc_typed) return true;
  return cf.keys.PollKey() == key::kEsc;  // an extended key goes whole
}

// The next byte of the file, or kEndOfFile; kEndOfFile too once a poll has
// ended the replay or the program is to end, so that whatever was reading
// stops.
int ReadByte(CommandFile& cf) {
  if (!cf.state.replay_active || cf.ends.pending()) return kEndOfFile;
  DosFile& file = cf.file;
  uint32_t position = file.current_record;
  if (position >= kEndlessReplayBytes && position % kBytesPerKeyboardPoll == 0) {
    if (cf.ends.SignalArrived(cf.screen)) return kEndOfFile;
    if (NoKeyCanEndReplay(cf)) {
      StopEndlessReplay(cf);
      return kEndOfFile;
    }
    if (KeyboardEndsReplay(cf)) {
      EndReplay(cf);
      return kEndOfFile;
    }
  }
  uint8_t byte = 0;
  if (cf.dos.ReadNext(&file, &byte) != DosResult::kOk) return kEndOfFile;
  cf.state.transfer_byte = byte;
  return byte;
}

// The command file as the bytes of a script.
class FileBytes final : public ScriptBytes {
 public:
  explicit FileBytes(CommandFile& cf) : cf_(cf) {}
  int Next() override { return ReadByte(cf_); }
  void TakeLineEnd() override { ReadByte(cf_); }  // the LF, whatever it is

 private:
  CommandFile& cf_;
};

// "\;", and a screen test that fails: the rest of the line is skipped.
int SkipLine(CommandFile& cf, ScriptBytes& in) { return SkipLine(in) ? kNoKey : EndReplay(cf); }

// The poll of a lap of a loop (see KeyboardEndsReplay).
bool KeyboardEndsLoop(CommandFile& cf) {
  CommandFileState& command = cf.state;
  if (command.esc_typed) return true;
  if (NoKeyCanEndReplay(cf)) {
    if (cf.ends.SignalArrived(cf.screen)) return true;
    if (++command.laps_without_keys < kLapsWithoutKeys) return false;
    StopEndlessReplay(cf);
    return true;
  }
  bool counted = ++command.jump_count == kJumpsPerKeyboardPoll;
  if (counted) command.jump_count = 0;
  int second = cf.host.Now().second;
  bool new_second = second != command.lap_second;
  command.lap_second = second;
  bool paused = command.paused_since_jump;
  command.paused_since_jump = false;
  if (!counted && !new_second && !paused) return false;
  return KeyboardEndsReplay(cf);
}

// "\b": reads the file again from its first byte up to the label, a
// backslash, "n" (either case) and the label byte itself. A label at or
// before the jump makes a loop, whose laps poll the keyboard.
int Jump(CommandFile& cf, int label) {
  DosFile& file = cf.file;
  const uint32_t from = file.current_record;
  file.current_record = 0;
  for (;;) {
    int byte = ReadByte(cf);
    if (byte == kEndOfFile) return EndReplay(cf);
    if (byte != kBackslash) continue;
    byte = ReadByte(cf);
    if (byte == kEndOfFile) return EndReplay(cf);
    if ((byte | 0x20) != 'n') continue;
    byte = ReadByte(cf);
    if (byte == kEndOfFile) return EndReplay(cf);
    if (byte != label) continue;
    if (file.current_record <= from && KeyboardEndsLoop(cf)) return EndReplay(cf);
    return kNoKey;
  }
}

// The character of the cell at the display position; a blank outside the
// screen buffer.
uint8_t CharacterAtDisplayPosition(CommandFile& cf) {
  int cell = cf.state.display_position;
  if (cell < 0 || cell >= kBufferCells) return ' ';
  return ReadCell(cf.screen, cell).ch;
}

// The next multiple of 40 above `cell`: column 40 of the same row from the
// left half of a row, column 0 of the next row from the right half.
int NextHalfRow(int cell) {
  int next = cell >= 0 ? (cell / 40 + 1) * 40 : -((-cell - 1) / 40) * 40;
  return next < kPositionLimit ? next : kPositionLimit;
}

// "\d": shows the following bytes at the display position in the COMMANDS
// colour until a backslash (kEscapeFollows) or the end of the file.
int Display(CommandFile& cf, ScriptBytes& in) {
  Screen& screen = cf.screen;
  int& position = cf.state.display_position;
  bool escape_follows = ReadDisplayText(in, [&](uint8_t byte) {
    if (byte == kLineFeed || byte == kCtrlZ) return;
    if (byte == kCarriageReturn) {
      position = NextHalfRow(position);
      return;
    }
    if (position >= 0 && position < kBufferCells) {
      WriteText(screen, cf.status.CommandsColour(), &byte, 1, position);
    }
    if (position < kPositionLimit) ++position;
  });
  return escape_follows ? kEscapeFollows : EndReplay(cf);
}

// Carries out the escape of `selector`. Returns the key it produces, kNoKey,
// or kEscapeFollows when display text ended with the backslash of another
// escape.
int Escape(CommandFile& cf, ScriptBytes& in, int selector) {
  CommandFileState& command = cf.state;
  Screen& screen = cf.screen;
  uint8_t argument[4];
  if (!ReadArgument(in, selector, argument)) return EndReplay(cf);
  switch (selector) {
    case '0': return 0;
    case 'w':
      HideCursor(screen);
      command.wait_for_key = true;
      FlushTypeAhead(cf);
      return kNoKey;
    case '.':
      command.timed_pause = true;
      command.paused_second = cf.host.Now().second;
      return kNoKey;
    case 'c':
      ClearWindow(screen, 0, 0, 24, 79, 0);
      command.display_position = 0;
      return kNoKey;
    case ',': FlushTypeAhead(cf); return kNoKey;
    case ';': return SkipLine(cf, in);
    case 'l': command.display_position = FourDigitValue(argument); return kNoKey;
    case 'n':  // a label: only a jump looks at it
      return kNoKey;
    case 'b': return Jump(cf, argument[0]);
    case 'e':
    case 'u': {
      bool shows = CharacterAtDisplayPosition(cf) == argument[0];
      bool go_on = selector == 'e' ? shows : !shows;
      return go_on ? kNoKey : SkipLine(cf, in);
    }
    case 'd': return Display(cf, in);
    case 'x':
      command.exit_armed = false;
      HideCursor(screen);
      return EndReplay(cf);
    case '{': screen.output_suppressed = true; return kNoKey;
    case '}': screen.output_suppressed = false; return kNoKey;
    default: return kNoKey;
  }
}

// One step of the replay: a key, kNoKey after an escape that produced none,
// or the end of the replay.
int ReplayStep(CommandFile& cf) {
  FileBytes in(cf);
  int selector = 0;
  int unit = NextUnit(in, &selector);
  if (unit == kEndOfFile) return EndReplay(cf);
  if (unit != kEscapeUnit) return unit;
  int result = Escape(cf, in, selector);
  while (result == kEscapeFollows) {
    int next = in.Next();
    if (next == kEndOfFile) return EndReplay(cf);
    result = Escape(cf, in, next | 0x20);
  }
  return result;
}

// A text of keys as the bytes of a script.
class TextBytes final : public ScriptBytes {
 public:
  explicit TextBytes(std::string_view text) : text_(text) {}
  int Next() override {
    return at_ < text_.size() ? static_cast<uint8_t>(text_[at_++]) : kEndOfFile;
  }
  void TakeLineEnd() override {
    if (at_ < text_.size() && text_[at_] == kLineFeed) ++at_;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// An escape in a text of keys: "\0" gives the key 0 and "\;" skips the
// rest of the line; the others act on the screen or on the replay, which
// typed keys do not, and are read with their arguments and text.
// Returns 0, kNoKey or kEscapeFollows; at the end of the text kNoKey, and
// the next unit is the end.
int TextEscape(ScriptBytes& in, int selector) {
  uint8_t argument[4];
  if (!ReadArgument(in, selector, argument)) return kNoKey;
  switch (selector) {
    case '0': return 0;
    case ';': SkipLine(in); return kNoKey;
    case 'd': return ReadDisplayText(in, [](uint8_t) {}) ? kEscapeFollows : kNoKey;
    default: return kNoKey;
  }
}

// Writes one record; a failure stops the recording.
bool WriteOne(CommandFile& cf, uint8_t byte) {
  if (cf.dos.WriteNext(&cf.file, &byte) != DosResult::kOk) {
    Screen& screen = cf.screen;
    StopRecording(cf);
    WriteText(screen, cf.status.MessageColour(), "COMMAND FILE FULL", 24, 0);
    return false;
  }
  cf.state.transfer_byte = byte;
  return true;
}

// Makes the file ready for writing at the record where the last replay or
// recording left it: opened again after a recording closed it, or after a
// replay that could only read it (a file that may not be written, or a
// symbolic link, which is never written through). False when it cannot be.
bool ReopenAtPosition(CommandFile& cf) {
  DosFile& file = cf.file;
  if (file.IsOpen() && file.writable) return true;
  uint32_t position = file.current_record;
  if (cf.dos.Open(&file, OpenMode::kReadWrite) != DosResult::kOk) return false;
  file.current_record = position;
  return true;
}

}  // namespace

void FlushTypeAhead(CommandFile& cf) {
  // An Esc typed during a replay is not lost with the rest: it ends a loop.
  if (cf.keys.DiscardTypeAhead() && cf.state.replay_active) cf.state.esc_typed = true;
}

int NextReplayKey(CommandFile& cf) {
  CommandFileState& command = cf.state;
  if (command.timed_pause) {
    if (cf.host.Now().second == command.paused_second) return kNoKey;
    command.timed_pause = false;
    command.paused_since_jump = true;
  }
  bool scan_code_due = command.scan_code_pending;
  int key = ReplayStep(cf);
  // When the replay ends while a "\0" waits for its scan code, field entry
  // waits for that scan code too: it gets 0, which the dispatcher ignores,
  // rather than the next key of the keyboard.
  if (key < 0 && scan_code_due && !command.replay_active) key = 0;
  if (key >= 0) command.scan_code_pending = key == 0 && !scan_code_due;
  return key;
}

std::string DecodeKeyText(std::string_view text) {
  TextBytes in(text);
  std::string keys;
  bool scan_code_due = false;  // as after "\0" at the end of a command file
  for (;;) {
    int selector = 0;
    int key = NextUnit(in, &selector);
    if (key == kEndOfFile) break;
    while (key == kEscapeUnit) {
      key = TextEscape(in, selector);
      if (key != kEscapeFollows) break;
      int next = in.Next();
      if (next == kEndOfFile) break;
      selector = next | 0x20;
      key = kEscapeUnit;
    }
    if (key < 0) continue;
    keys.push_back(static_cast<char>(key));
    scan_code_due = key == 0 && !scan_code_due;
  }
  if (scan_code_due) keys.push_back('\0');
  return keys;
}

namespace {

// Writes a recorded key: a CR, or a key that would make the line too long,
// first ends the keys before it on their line.
void WriteKey(CommandFile& cf, uint8_t key) {
  const CommandFileState& command = cf.state;
  bool line_full = command.record_column > 75 && !command.record_marked;
  if ((key == kCarriageReturn || line_full) && command.record_column != 0) {
    WriteRecordByte(cf, kBackslash);
    WriteRecordByte(cf, ';');
    WriteRecordByte(cf, kCarriageReturn);
  }
  WriteRecordByte(cf, key);
}

}  // namespace

void RecordKey(CommandFile& cf, uint8_t key) {
  CommandFileState& command = cf.state;
  if (!command.recording) return;
  RecordHeldEsc(cf);
  if (key == kEsc && !command.record_marked) {
    command.record_esc_held = true;
    return;
  }
  WriteKey(cf, key);
}

void RecordHeldEsc(CommandFile& cf) {
  CommandFileState& command = cf.state;
  if (!command.record_esc_held) return;
  command.record_esc_held = false;
  WriteKey(cf, kEsc);
}

void WriteRecordByte(CommandFile& cf, uint8_t byte) {
  CommandFileState& command = cf.state;
  if (!command.recording) return;  // a failed write has ended the recording
  if (byte == 0) {
    WriteRecordByte(cf, kBackslash);
    WriteRecordByte(cf, '0');
    command.record_marked = true;
    return;
  }
  if (!WriteOne(cf, byte)) return;
  command.record_marked = false;
  ++command.record_column;
  if (byte == kCarriageReturn) {
    if (!WriteOne(cf, kLineFeed)) return;
    command.record_column = 0;
  }
}

bool StartRecording(CommandFile& cf, bool continue_file, uint8_t message_colour) {
  CommandFileState& command = cf.state;
  DosFile& file = cf.file;
  Screen& screen = cf.screen;
  bool ready = continue_file ? ReopenAtPosition(cf) : cf.dos.Create(&file) == DosResult::kOk;
  if (!ready) {
    WriteText(screen, message_colour, "UNABLE TO CREATE COMMAND FILE", 22, 40);
    return false;
  }
  if (!continue_file) {
    command.transfer_byte = ' ';
  } else if (command.transfer_byte == kCtrlZ && file.current_record > 0) {
    --file.current_record;  // the Ctrl-Z that ended the file is overwritten
  }
  command.recording = true;
  command.replay_finished = true;
  command.record_column = 100;  // the first key recorded starts a fresh line
  command.record_marked = false;
  command.record_esc_held = false;
  WriteText(screen, cf.status.HelpColour(), "KEYBOARD COPY", 24, 34);
  return true;
}

void StopRecording(CommandFile& cf) {
  RecordHeldEsc(cf);
  cf.state.recording = false;
  // A close fails only when the program is to end, which the key wait that
  // follows carries out.
  (void)cf.dos.Close(&cf.file);
  ClearWindow(cf.screen, 24, 34, 24, 46, cf.status.DataBaseColour());
}

}  // namespace planx
