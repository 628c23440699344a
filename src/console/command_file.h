// The command file NAME.GKB: a keystroke script replayed at start-up, and the
// recorder that appends typed keys to it.
//
// The file is the project's NAME.GKB, a record file of one-byte records that
// start-up opens at its first byte. Replay reads it byte by byte: plain bytes
// are keys, CR and the byte after it are Enter, Ctrl-Z is skipped, and a
// backslash starts an escape (the next byte with bit 5 set selects it):
//   \0 key 0 (the next key byte is the scan code)   \w wait for a keystroke
//   \. pause until the next second   \c clear the screen   \, flush keys
//   \; skip to the next line   \lNNNN display position   \nL label
//   \bL jump to label L   \eX \uX test the screen cell   \d display text
//   \x end of the start part   \{ \} suppress / show screen output
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/field_entry.h"
#include "dos/dos.h"
#include "dos/end_request.h"
#include "screen/screen_writer.h"
#include "settings/status_file.h"

namespace planx {

struct CommandFileState {
  bool replay_active = false;
  bool replay_finished = false;
  bool recording = false;
  bool exit_armed = true;
  bool wait_for_key = false;
  bool timed_pause = false;
  int paused_second = 0;
  int display_position = 0;
  int record_column = 0;
  bool record_marked = false;  // a "\0" waits for its scan code on this line
  // An Esc typed while recording, not written yet: it is written before the
  // next key, so that the Esc that ends the program stays out of the file.
  bool record_esc_held = false;
  uint8_t transfer_byte = 0;  // the last byte read from or written to the file
  // Replay bookkeeping: a "\0" has delivered its 0 and the scan code is
  // still to come; laps of loops made so far (modulo kJumpsPerKeyboardPoll);
  // a timed pause has run since the last lap; the clock second of the last
  // lap; laps made while no key could end them.
  bool scan_code_pending = false;
  int jump_count = 0;
  bool paused_since_jump = false;
  int lap_second = -1;
  int laps_without_keys = 0;
  // An Esc was typed while the replay ran but went with keys that a flush
  // or a "\w" wait discarded; the next lap of a loop ends the replay.
  bool esc_typed = false;
};

// Laps of a loop after which a replay polls the keyboard once, so that a
// script that loops for ever can be ended with Esc.
constexpr int kJumpsPerKeyboardPoll = 1000;
// Where no key can end a loop (a batch run, whose keys follow the replay,
// or a run whose keys are used up), a loop runs as it would at a terminal,
// until it ends by itself; after this many laps in one replay, or after
// kEndlessReplayBytes read without a jump, the replay is taken for one that
// never ends, and the run stops with ExitFlag::kEndlessReplay.
constexpr int kLapsWithoutKeys = 100000;
constexpr uint32_t kEndlessReplayBytes = 1u << 18;

// What the command file works with: its state and file, the screen it acts
// on, the colours of its texts, the keyboard it polls during a replay, the
// host for the clock, and the request to end the program that a replay
// without end or a termination signal makes.
struct CommandFile {
  CommandFileState& state;
  DosFile& file;
  Dos& dos;
  Screen& screen;
  StatusRecord& status;
  KeySource& keys;
  Host& host;
  EndRequest& ends;
};

// The next key of the replay, or -1 when this poll yields none. Called while
// replay_active is on and wait_for_key is off. A poll that finds the program
// to end (see EndRequest) ends the replay.
int NextReplayKey(CommandFile& cf);

// The keys of a text written as a command file (the --keys of a batch run),
// as key bytes: read by the same rules as the file, "\0" and the scan code
// giving an extended key, "\;" a comment to the end of the line. Escapes
// that act on the screen or on the replay are read with their arguments and
// do nothing. The one difference: a CR takes the byte after it only when
// that is a line feed (in a file it takes any byte), so that a key after
// the Enter of a command line is not lost.
std::string DecodeKeyText(std::string_view text);

// Discards the keys typed ahead. An Esc among them during a replay is kept
// as esc_typed: it ends a loop.
void FlushTypeAhead(CommandFile& cf);

// Appends a key read by field entry to the file while recording; does
// nothing while recording is off. An Esc (not a scan code) is held back
// until the next key is recorded or the recording stops, since it may be
// the key that ends the program: a recording replayed at every start must
// not end the program at once.
void RecordKey(CommandFile& cf, uint8_t key);
// Writes the Esc that RecordKey holds back, if any: the program goes on
// after it, or ends for another reason than that Esc.
void RecordHeldEsc(CommandFile& cf);
// Writes one key byte: 0 becomes backslash and "0", and CR is followed by LF.
// A failed write (a full disk) shows "COMMAND FILE FULL" in the message area
// and stops the recording; what was written before stays in the file.
void WriteRecordByte(CommandFile& cf, uint8_t byte);

// Starts recording on a new (emptied) file, or continuing the file where the
// last replay or recording left it. On success shows "KEYBOARD COPY" and
// returns true: the caller then enters the help frame. When the file cannot
// be created (or reopened) it shows "UNABLE TO CREATE COMMAND FILE" at row
// 22, column 40 in `message_colour` and returns false.
[[nodiscard]] bool StartRecording(CommandFile& cf, bool continue_file, uint8_t message_colour);
// Ends the recording: closes the file and clears the "KEYBOARD COPY" notice.
void StopRecording(CommandFile& cf);

}  // namespace planx
