// The three non-local transfers of control. Each is used for nothing else.
#pragma once

namespace planx {

// Leave the current frame for good; the run loop enters the frame of `key`.
struct FrameSwitch {
  int key;
};

// The exit path has run; the process ends with `code`.
struct ProgramEnd {
  int code;
};

// A function key or Esc arrived during a fixup: the fixup's editor is
// abandoned and the field entry that received F3 handles `key`.
struct FixupEnd {
  int key;
};

}  // namespace planx
