// The command file NAME.GKB: a keystroke script replayed at start-up, and the
// recorder that appends typed keys to it.
#pragma once

#include <cstdint>

namespace planx {

class Planx;

struct CommandFileState {
  bool ReplayActive = false;
  bool ReplayFinished = false;
  bool Recording = false;
  bool ExitArmed = true;
  bool WaitForKey = false;
  bool TimedPause = false;
  int PausedSecond = 0;
  int DisplayPosition = 0;
  int RecordColumn = 0;
  bool RecordMarked = false;  // a "\0" waits for its scan code on this line
  uint8_t TransferByte = 0;
};

// The next key of the replay, or -1 when this poll yields none.
int NextReplayKey(Planx& planx);
// Appends a key read by field entry to the file while recording.
void RecordKey(Planx& planx, uint8_t key);
// Starts recording on a new (emptied) file or continuing the old one; on
// success shows the keyboard-copy notice and enters the help frame (does not
// return). Returns only when the file could not be created.
void StartRecording(Planx& planx, bool continue_file);
void StopRecording(Planx& planx);

}  // namespace planx
