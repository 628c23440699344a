/*
 * Keeps the settings as fixed-width texts beside the values made from them. The constructor lays
 * out the built-in texts, PrepareConfigurationTexts fills in the colours of the status record, and
 * TakeOverConfiguration turns the edited texts back into values. The order matters: the colour
 * texts start as 00, so taking over before preparing sets all six screen colours to 0. Screen
 * colours have no second copy here, as ColourOf refers straight into the status record's bytes.
 */
#include "settings/configuration.h"

#include <cstring>

#include "report/conversions.h"

namespace planx {

namespace {

const char* const kPlotLabels[kPlotCount] = {
    "TOP LINE         = ", "SPECIAL     ( *) = ", "PLANNED     (  ) = ", "IN-PROCESS  (* ) = ",
    "FINISHED    (**) = "};
const char* const kColourLabels[kColourCount] = {
    "DATE/TIME = ", "FORMAT    = ", "DATA BASE = ", "COMMANDS  = ", "HELP      = ", "KEYBOARD  = "};
// Indexed by ColourIndex, so the entries must stay in the order of that enum and of the labels
// above.
const int kColourOffsets[kColourCount] = {
    status_layout::kDateTimeColour, status_layout::kFormatColour, status_layout::kDataBaseColour,
    status_layout::kCommandsColour, status_layout::kHelpColour,   status_layout::kKeyboardColour};

// Three digits of a number up to 255.
void ThreeDigitText(uint8_t value, uint8_t* out) {
  out[0] = static_cast<uint8_t>('0' + value / 100);
  TwoDigitText(static_cast<uint8_t>(value % 100), out + 1);
}

// The number in a three-digit code text: blanks count as 0, every other
// character by its low four bits.
int ThreeDigitValue(const uint8_t* text) {
  return 100 * (text[0] & 0x0F) + TwoDigitValue(text + 1);
}

void WritePlotSample(uint8_t* line, uint8_t character) {
  line[19] = character;
  line[20] = character;
}

}  // namespace

ConfigState::ConfigState() {
  for (int i = 0; i < kPlotCount; ++i) {
    uint8_t* line = plot_lines[i];
    std::memset(line, ' ', kPlotLineLength);
    // The label fills positions 0 to 18, right up to the sample character; its terminating zero is
    // not copied.
    std::memcpy(line, kPlotLabels[i], 19);
    WritePlotSample(line, plot.character[i]);
    ThreeDigitText(plot.character[i], line + kPlotCodeOffset);
    TwoDigitText(plot.colour[i], line + kPlotColourOffset);
  }
  for (int i = 0; i < kColourCount; ++i) {
    std::memcpy(colour_texts[i], kColourLabels[i], 12);
    std::memset(colour_texts[i] + 12, '0', 2);
  }
  std::memcpy(slip_text, "    :  ", 7);
}

uint8_t& ColourOf(StatusRecord& status, ColourIndex which) {
  return status.bytes[kColourOffsets[which]];
}

void PrepareConfigurationTexts(ConfigState* config, StatusRecord& status) {
  // The text holds two digits only, so a colour of 127 reads 27 and becomes 11 once it is taken
  // over.
  for (int i = 0; i < kColourCount; ++i)
    TwoDigitText(ColourOf(status, static_cast<ColourIndex>(i)),
                 config->colour_texts[i] + kColourDigitsOffset);
  uint8_t data_base = status.DataBaseColour();
  for (int i = 0; i < kPlotCount; ++i) {
    config->plot.colour[i] = data_base;
    TwoDigitText(data_base, config->plot_lines[i] + kPlotColourOffset);
  }
}

void TakeOverConfiguration(ConfigState* config, StatusRecord& status) {
  // Justifying comes first because the conversions go by position and count a blank as 0: "1 "
  // would otherwise give 10 instead of 1.
  for (int i = 0; i < kPlotCount; ++i) {
    RightJustify(config->plot_lines[i] + kPlotCodeOffset, 3);
    RightJustify(config->plot_lines[i] + kPlotColourOffset, 2);
  }
  for (int i = 0; i < kColourCount; ++i)
    RightJustify(config->colour_texts[i] + kColourDigitsOffset, 2);
  RightJustify(config->slip_text, 4);
  RightJustify(config->slip_text + 5, 2);

  config->schedule_slip.hours = static_cast<uint16_t>(FourDigitValue(config->slip_text));
  config->schedule_slip.minutes = TwoDigitValue(config->slip_text + 5);
  // The minutes field takes any two digits; 60 and more carry into the hours.
  config->schedule_slip.hours =
      static_cast<uint16_t>(config->schedule_slip.hours + config->schedule_slip.minutes / 60);
  // The carry needs the full minutes, so they are reduced only after it: 0001:90 gives 2 hours and
  // 30 minutes.
  config->schedule_slip.minutes %= 60;

  for (int i = 0; i < kColourCount; ++i)
    ColourOf(status, static_cast<ColourIndex>(i)) =
        TwoDigitValue(config->colour_texts[i] + kColourDigitsOffset) & 0x0F;
  for (int i = 0; i < kPlotCount; ++i) {
    uint8_t* line = config->plot_lines[i];
    config->plot.colour[i] = TwoDigitValue(line + kPlotColourOffset) & 0x0F;
    config->plot.character[i] =
        static_cast<uint8_t>(ThreeDigitValue(line + kPlotCodeOffset) & 0xFF);
    // Without this the line would go on showing the old character beside the new code.
    WritePlotSample(line, config->plot.character[i]);
  }
}

}  // namespace planx
