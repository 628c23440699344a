// The help frame (F1) with its ten boxes, and the help shown inside the
// other frames when F1 is pressed there.
#pragma once

namespace planx {

class Planx;

// Draws the help frame and waits in it for ever (left through the dispatcher).
void HelpFrame(Planx& planx);

// Draws the help of the frame that waits for a key, then returns.
void ContextHelp(Planx& planx);

}  // namespace planx
