// The settings of a run in the text form in which the configuration frame
// shows and edits them, and the values the rest of the program uses. The
// texts are turned into values whenever the configuration frame is left.
#pragma once

#include <cstdint>

#include "report/schedule_time.h"
#include "settings/status_file.h"

namespace planx {

// Bar states and the project span line, in the order of the plot lines.
enum PlotIndex { kTopLine = 0, kSpecial = 1, kPlanned = 2, kInProcess = 3, kFinished = 4 };
constexpr int kPlotCount = 5;
constexpr int kPlotLineLength = 29;
constexpr int kPlotCodeOffset = 22;    // three digits of the character code
constexpr int kPlotColourOffset = 27;  // two digits of the colour

// Screen colours, in the order of the colour texts.
enum ColourIndex {
  kDateTime = 0,
  kFormat = 1,
  kDataBase = 2,
  kCommands = 3,
  kHelp = 4,
  kKeyboard = 5
};
constexpr int kColourCount = 6;
constexpr int kColourTextLength = 14;
constexpr int kColourDigitsOffset = 12;

struct PlotCharacters {
  uint8_t character[kPlotCount] = {205, 240, 223, 254, 61};
  uint8_t colour[kPlotCount] = {6, 6, 6, 6, 6};
};

struct ConfigState {
  uint8_t plot_lines[kPlotCount][kPlotLineLength];
  uint8_t colour_texts[kColourCount][kColourTextLength];
  uint8_t slip_text[7];
  PlotCharacters plot;
  TimeStep schedule_slip{0, 0};
  bool flag_overdue = false;
  bool note_all = false;
  uint8_t selection_letter = ' ';
  uint8_t help_item = ' ';
  uint8_t reset_answer = ' ';

  ConfigState();
};

// The colour byte of a screen colour, which lives in the status record.
uint8_t& ColourOf(StatusRecord& status, ColourIndex which);

// Start-up: the colour texts from the status record, and the five plot
// colours (values and texts) set to the DATA BASE colour.
void PrepareConfigurationTexts(ConfigState* config, StatusRecord& status);

// Leaving the configuration frame: every numeric text is right-justified
// and converted into the values that the charts and the screen use.
void TakeOverConfiguration(ConfigState* config, StatusRecord& status);

}  // namespace planx
