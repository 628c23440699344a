#include "console/command_file.h"

#include "shell/planx.h"

namespace planx {

// Replay and recording come with the command file; until then a replay ends
// at its first poll.
int NextReplayKey(Planx& planx) {
  planx.command.ReplayActive = false;
  planx.command.ReplayFinished = true;
  return -1;
}

void RecordKey(Planx&, uint8_t) {}

void StartRecording(Planx&, bool) {}

void StopRecording(Planx&) {}

}  // namespace planx
