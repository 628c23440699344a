// The frame dispatcher: the one place where function keys and Esc are
// interpreted.
#pragma once

namespace planx {

class Planx;

// Called by field entry with Esc or an extended scan code. Returns into the
// waiting field entry when the key was handled in place or ignored;
// otherwise it switches frames or ends the program and does not return.
void HandleKey(Planx& planx, int key);

// Leaves the current frame and enters the frame of `key` (or ends for Esc).
[[noreturn]] void SwitchTo(Planx& planx, int key);

// The print file has changed on disk while a frame waited with a
// restart_key: leaves the frame and enters it again as its key would, but
// restarting, so that it keeps its scale and scroll position.
[[noreturn]] void RestartFrame(Planx& planx);

// Runs the frame of `key` (the run loop's side of SwitchTo). Never returns
// normally: a frame runs until a FrameSwitch or ProgramEnd leaves it.
void EnterFrame(Planx& planx, int key);

}  // namespace planx
