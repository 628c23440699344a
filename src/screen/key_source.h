// The keyboard over the host's key bytes.
#pragma once

#include "host/host.h"

namespace planx {

// The keyboard: every key the program reads comes through here (field
// entry's wait, the critical-error handler's wait, the polls of a replay).
class KeySource {
 public:
  explicit KeySource(Host& host) : host_(host) {}

  // One key byte (an extended key is 0, then its scan code), or -1.
  int Poll() { return host_.ReadKeyByte(); }
  // One key: a character, or 0 for an extended key, whose scan code is
  // taken with it; -1 when none is there.
  int PollKey();
  // Discards the keys typed ahead; true when an Esc was among them.
  bool DiscardTypeAhead() { return host_.DiscardTypeAhead(); }
  void Bell() { host_.Bell(); }
  // Blocks until a key may be there, for at most `max_ms`.
  void Wait(int max_ms) { host_.WaitForInput(max_ms); }
  // No key will ever come (a batch run has used up its keys).
  bool Exhausted() const { return host_.InputExhausted(); }
  // The keys of a batch run follow the replay of the command file.
  bool FollowReplay() const { return host_.KeysFollowReplay(); }
  // The program has noticed Exhausted() and ends.
  void Ended() { host_.InputEnded(); }

 private:
  Host& host_;
};

}  // namespace planx
