/*
 * Paints the help frame and the help inside other frames straight into the screen cells, largely
 * from the rows of FrameTable. The same rows place the boxes, their descriptions and the areas
 * that take clicks, so a change to a row moves all three together. HelpFrame draws, switches the
 * click map on and then reads keys without returning. ContextHelp looks up the row of the current
 * frame key, draws the kind of help it names and returns to the caller.
 */
#include "help/help_frame.h"

#include <cstdio>
#include <cstring>

#include "console/field_entry.h"
#include "host/keys.h"
#include "screen/screen_writer.h"
#include "shell/frame_table.h"
#include "shell/planx.h"

namespace planx {

namespace {

struct HelpText {
  int row;
  int column;
  const char* text;
};

// Draws three rows from box.top: a frame five cells wide in code page 437 double lines, with the
// first three characters of the name inside it and the label directly to the right of the middle
// row. The middle buffer takes 5 cells of box and then the label, so a label may have at most 35
// characters.
void DrawBox(Screen& screen, uint8_t colour, const FrameRow& box) {
  const uint8_t top[5] = {201, 205, 205, 205, 187};
  const uint8_t bottom[5] = {200, 205, 205, 205, 188};
  WriteText(screen, colour, top, 5, CellNumber(box.top, box.column));
  uint8_t middle[40];
  int length = 0;
  middle[length++] = 186;
  for (int i = 0; i < 3; ++i) middle[length++] = static_cast<uint8_t>(box.name[i]);
  middle[length++] = 186;
  for (const char* c = box.label; *c != '\0'; ++c) middle[length++] = static_cast<uint8_t>(*c);
  WriteText(screen, colour, middle, length, CellNumber(box.top + 1, box.column));
  WriteText(screen, colour, bottom, 5, CellNumber(box.top + 2, box.column));
}

// The two lines go on the bottom row of the box and the row below it, two columns clear of its
// right edge: a box at column 0 fills columns 0 to 4, and its text starts at column 7. A null line
// is skipped.
void WriteDescriptions(Screen& screen, uint8_t colour) {
  for (const FrameRow& box : FrameTable())
    for (int line = 0; line < 2; ++line)
      if (box.description[line] != nullptr)
        WriteText(screen, colour, box.description[line], box.top + 2 + line, box.column + 7);
}

// Clicks on the boxes are their keys for as long as the help frame is on the
// screen; the frame is left by the frame switch, which unwinds through here.
class BoxesClickable {
 public:
  // Setting the map here and clearing it in the destructor ties it to the scope, so it is also
  // cleared when an exception leaves HelpFrame. Copying is deleted because a destroyed copy would
  // clear the map early.
  explicit BoxesClickable(Host& host) : host_(host) { host_.SetClickMap(HelpBoxKeyAt); }
  ~BoxesClickable() { host_.SetClickMap(nullptr); }
  BoxesClickable(const BoxesClickable&) = delete;
  BoxesClickable& operator=(const BoxesClickable&) = delete;

 private:
  Host& host_;
};

// "F2=Print F3=Fixup H=Header +-=Scale Pg", the four arrows, and the rest.
void ChartCommandLine(Screen& screen, uint8_t colour) {
  // The row is put together from 38 bytes of head, 4 arrow codes and 28 of tail, exactly 70,
  // without the terminators of the strings. A change to either text needs its length, the offsets
  // and the total changed with it.
  uint8_t line[70];
  const char head[] = "F2=Print F3=Fixup H=Header +-=Scale Pg";
  const char tail[] = "=Window Home=Top G=Set time ";
  std::memcpy(line, head, 38);
  const uint8_t arrows[4] = {24, 25, 26, 27};
  std::memcpy(line + 38, arrows, 4);
  std::memcpy(line + 42, tail, 28);
  WriteText(screen, colour, line, 70, CellNumber(23, 0));
}

// Shows each number in the colour it stands for. The heading ends at column 17, so both rows start
// at 18: one digit steps by 2 cells (9 lands at 34), two digits step by 3 (15 lands at 33). The
// longest text, a blank and two digits, fills number with its terminator.
void ColourList(Screen& screen, uint8_t help_colour) {
  WriteText(screen, help_colour, "The colors are :", 13, 2);
  char number[4];
  for (int value = 1; value <= 15; ++value) {
    if (value <= 9) {
      std::snprintf(number, sizeof number, " %d", value);
      WriteText(screen, static_cast<uint8_t>(value), number, 13, 18 + 2 * (value - 1));
    } else {
      std::snprintf(number, sizeof number, " %d", value);
      WriteText(screen, static_cast<uint8_t>(value), number, 14, 18 + 3 * (value - 10));
    }
  }
}

// The help texts of the configuration items; P and C add the ColourList,
// O the printer file's name.
struct ItemHelp {
  uint8_t letter;
  // Entries left out of the table are zero-initialised, and their null text tells
  // ConfigurationHelp to skip them. In the plot character line each hex escape ends its literal,
  // because digits directly after it would be read as part of the escape.
  HelpText texts[5];
};

// clang-format off
const ItemHelp kItemHelp[] = {
    {'P', {{10, 2, "Plot character 1 to 255"},
           {11, 4, "===061 \xCD\xCD\xCD" "205 \xDF\xDF\xDF" "223 \xF0\xF0\xF0" "240 \xFE\xFE\xFE" "254 "}}},
    {'C', {}},
    {'O', {{10, 4, "First letter specifies the device"},
           {11, 7, "P=printer D=disk"},
           {12, 4, "Second position specifies the port"},
           {13, 7, "0 to 2 for printer"},
           {14, 7, "A to D for disk"}}},
    {'E', {{11, 4, "Sends an immediate EJECT character"}, {12, 4, "to the selected output device"}}},
    {'H', {{11, 4, "Line prints at the top of each page "},
           {12, 4, "All keys are valid "},
           {13, 4, "End entry using up or down cursor "}}},
    {'L', {{11, 4, "Page length at 6 lines/inch"}, {12, 4, "Enter a zero for continuous"}}},
    {'S', {{10, 4, "Hours:Minutes, 0000:00 to 9999:59"},
           {11, 4, "All times delayed by this amount"},
           {12, 4, "1 Day  =  24:00  1 Week = 168:00"},
           {13, 4, "4 Weeks= 672:00  Quarter=2191:30"},
           {14, 4, "Half Yr=4383:00  1 Year =8766:00"}}},
    {'F', {{10, 4, "Uses the special display character"},
           {11, 4, "to plot from the end of in process"},
           {12, 4, "tasks to the current time."}}},
    {'N', {{10, 4, "Causes all notes to be listed on"},
           {11, 4, "the F9 frame with or without a"},
           {12, 4, "reference flag"}}},
};
// clang-format on

const ItemHelp* HelpOf(uint8_t letter) {
  for (const ItemHelp& help : kItemHelp)
    if (help.letter == letter) return &help;
  return nullptr;
}

// The help of the selected item of the configuration frame.
void ConfigurationHelp(Screen& screen, StatusRecord& status, ConfigState& config,
                       const OutputState& output) {
  // The window is cleared first, since items have different numbers of lines and the previous help
  // would show through. A letter with no entry still gets the selection line below.
  const uint8_t help_colour = status.HelpColour();
  ClearWindow(screen, 9, 0, 15, 39, status.DataBaseColour());
  config.help_item = config.selection_letter;
  const ItemHelp* help = HelpOf(config.selection_letter);
  if (help == nullptr) {
    WriteText(screen, help_colour, "Has no help", 10, 2);
  } else {
    for (const HelpText& text : help->texts)
      if (text.text != nullptr) WriteText(screen, help_colour, text.text, text.row, text.column);
    if (help->letter == 'P' || help->letter == 'C') ColourList(screen, help_colour);
    if (help->letter == 'O')
      WriteText(screen, help_colour, output.printer_file_name_text, 21, CellNumber(15, 4));
  }
  WriteText(screen, help_colour, "Selection", 9, 2);
  WriteText(screen, help_colour, &config.selection_letter, 1, CellNumber(9, 12));
}

}  // namespace

void HelpFrame(Planx& planx) {
  Screen& screen = planx.screen;
  ClearWindow(screen, 0, 0, 23, 79, planx.DataBaseColour());
  WriteText(screen, planx.FormatColour(), "H E L P", 0, 0);
  WriteText(screen, planx.FormatColour(), "Esc = EXIT this program", 0, 41);
  for (const FrameRow& box : FrameTable()) DrawBox(screen, planx.FormatColour(), box);
  planx.shell.current_frame_key = key::kF1;
  planx.entry.entry_mode = entry_mode::kPlain;
  BoxesClickable clickable(planx.host);
  // A finished entry is dropped and the next one begins; the loop has no exit of its own, so the
  // frame is left by unwinding.
  for (;;) {
    uint8_t field = ' ';
    FieldEntry(planx, &field, 25, 0, 1);
  }
}

// The top and bottom rows of a box count for its five columns, the middle row for the label too.
// With a box at column 5 and a label of 6 characters, the middle row answers for columns 5 to 15
// and the others for 5 to 9.
int HelpBoxKeyAt(int row, int column) {
  constexpr int kBoxWidth = 5;
  for (const FrameRow& box : FrameTable()) {
    if (row < box.top || row > box.top + 2 || column < box.column) continue;
    int end = box.column + kBoxWidth;
    if (row == box.top + 1) end += static_cast<int>(std::strlen(box.label));
    if (column < end) return box.key;
  }
  return 0;
}

void ContextHelp(Planx& planx) {
  const FrameRow* frame = FrameRowOf(planx.shell.current_frame_key);
  if (frame == nullptr) return;
  Screen& screen = planx.screen;
  switch (frame->help) {
    case FrameHelp::kKeyDescriptions:
      WriteDescriptions(screen, planx.HelpColour());
      // This is the one kind of help that changes the current frame key: until it is set again,
      // another ContextHelp looks up key 0 and not this frame.
      planx.shell.current_frame_key = 0;
      break;
    case FrameHelp::kChartCommands: ChartCommandLine(screen, planx.HelpColour()); break;
    case FrameHelp::kNamedChartCommands:
      // Ten characters from column 70 fill the row to column 79, just the part that the 70 cells
      // of ChartCommandLine leave free.
      WriteText(screen, planx.HelpColour(), "N=Set name", 23, 70);
      ChartCommandLine(screen, planx.HelpColour());
      break;
    case FrameHelp::kConfiguration:
      ConfigurationHelp(planx.screen, planx.status, planx.config, planx.output);
      break;
    case FrameHelp::kNone: break;
  }
}

}  // namespace planx
