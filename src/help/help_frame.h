// The help frame (F1) with its ten boxes, and the help shown inside the
// other frames when F1 is pressed there.
#pragma once

namespace planx {

class Planx;

// Draws the help frame and waits in it for ever (left through the dispatcher).
// While it is shown, a click on a key's box or on its label is that key.
void HelpFrame(Planx& planx);

// The scan code of the function key whose box or label covers the screen
// cell at `row`, `column` in the help frame, or 0.
int HelpBoxKeyAt(int row, int column);

// Draws the help of the frame that waits for a key, then returns.
void ContextHelp(Planx& planx);

}  // namespace planx
