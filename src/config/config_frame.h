// The configuration frame (F10): every setting on one screen, chosen by its
// letter in the "ENTER SELECTION" field and edited in place. Each item ends
// by switching to F10 again, so that the dispatcher takes over the edited
// texts as values and the frame is drawn anew.
#pragma once

namespace planx {

class Planx;

// Draws the frame and runs the selection and its item; left only through
// the dispatcher.
[[noreturn]] void ConfigFrame(Planx& planx);

}  // namespace planx
