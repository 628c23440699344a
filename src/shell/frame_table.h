// The table of the function keys: the frame each key enters, its
// box and description in the help frame, the help shown inside the frame,
// and what F2 and F3 do where the frame waits. The dispatcher, the help
// frame and the print command take every list of keys from here, so a new
// frame is its own file plus one row of the table.
#pragma once

#include <span>

namespace planx {

class Planx;

// What F1 shows inside the frame that waits with this key (ContextHelp).
enum class FrameHelp {
  kNone,
  kKeyDescriptions,     // the help frame: every box's description
  kChartCommands,       // the chart command line on row 23
  kNamedChartCommands,  // the chart command line and "N=Set name"
  kConfiguration,       // the help of the selected configuration item
};

struct FrameRow {
  int key;
  // Enters the frame; never returns. Null for the keys that act inside
  // the waiting frame instead (F2 print, F3 fixup).
  void (*enter)(Planx&);

  // The key's box in the help frame: three lines of five cells from `top`,
  // `column`, the key's `name` inside and the `label` after it on the
  // middle line. A click on the box or its label is the key.
  const char* name;
  const char* label;
  int column;
  int top;
  // The description shown under the box's label (null where a line is
  // unused), from row top + 2, column column + 7.
  const char* description[2];

  // Where this key is the current_frame_key: what F1 explains there, whether
  // F2 prints the screen and whether F3 starts a fixup.
  FrameHelp help;
  bool prints;
  bool fixup;
};

// The rows, one for each function key, in the order the help frame draws
// their boxes.
std::span<const FrameRow> FrameTable();

// The row of `key`, or null when the table has none.
const FrameRow* FrameRowOf(int key);

// Whether F2 prints, and F3 starts a fixup, where `frame_key` (a
// current_frame_key, 0 for none) waits.
bool PrintsWhere(int frame_key);
bool FixupWhere(int frame_key);

}  // namespace planx
