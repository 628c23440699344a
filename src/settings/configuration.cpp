#include "settings/configuration.h"

#include <cstring>

#include "report/conversions.h"

namespace planx {

namespace {

const char* const kPlotLabels[kPlotCount] = {
    "TOP LINE         = ", "SPECIAL     ( *) = ", "PLANNED     (  ) = ",
    "IN-PROCESS  (* ) = ", "FINISHED    (**) = "};
const char* const kColourLabels[kColourCount] = {"DATE/TIME = ", "FORMAT    = ", "DATA BASE = ",
                                                 "COMMANDS  = ", "HELP      = ", "KEYBOARD  = "};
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
    uint8_t* line = PlotLines[i];
    std::memset(line, ' ', kPlotLineLength);
    std::memcpy(line, kPlotLabels[i], 19);
    WritePlotSample(line, Plot.character[i]);
    ThreeDigitText(Plot.character[i], line + kPlotCodeOffset);
    TwoDigitText(Plot.colour[i], line + kPlotColourOffset);
  }
  for (int i = 0; i < kColourCount; ++i) {
    std::memcpy(ColourTexts[i], kColourLabels[i], 12);
    std::memset(ColourTexts[i] + 12, '0', 2);
  }
  std::memcpy(SlipText, "    :  ", 7);
}

uint8_t& ColourOf(StatusRecord& status, ColourIndex which) {
  return status.bytes[kColourOffsets[which]];
}

void PrepareConfigurationTexts(ConfigState* config, StatusRecord& status) {
  for (int i = 0; i < kColourCount; ++i)
    TwoDigitText(ColourOf(status, static_cast<ColourIndex>(i)),
                 config->ColourTexts[i] + kColourDigitsOffset);
  uint8_t data_base = status.DataBaseColour();
  for (int i = 0; i < kPlotCount; ++i) {
    config->Plot.colour[i] = data_base;
    TwoDigitText(data_base, config->PlotLines[i] + kPlotColourOffset);
  }
}

void TakeOverConfiguration(ConfigState* config, StatusRecord& status) {
  for (int i = 0; i < kPlotCount; ++i) {
    RightJustify(config->PlotLines[i] + kPlotCodeOffset, 3);
    RightJustify(config->PlotLines[i] + kPlotColourOffset, 2);
  }
  for (int i = 0; i < kColourCount; ++i) RightJustify(config->ColourTexts[i] + kColourDigitsOffset, 2);
  RightJustify(config->SlipText, 4);
  RightJustify(config->SlipText + 5, 2);

  config->ScheduleSlip.hours = static_cast<uint16_t>(FourDigitValue(config->SlipText));
  config->ScheduleSlip.minutes = TwoDigitValue(config->SlipText + 5);
  // The minutes field takes any two digits; 60 and more carry into the hours.
  config->ScheduleSlip.hours =
      static_cast<uint16_t>(config->ScheduleSlip.hours + config->ScheduleSlip.minutes / 60);
  config->ScheduleSlip.minutes %= 60;

  for (int i = 0; i < kColourCount; ++i)
    ColourOf(status, static_cast<ColourIndex>(i)) =
        TwoDigitValue(config->ColourTexts[i] + kColourDigitsOffset) & 0x0F;
  for (int i = 0; i < kPlotCount; ++i) {
    uint8_t* line = config->PlotLines[i];
    config->Plot.colour[i] = TwoDigitValue(line + kPlotColourOffset) & 0x0F;
    config->Plot.character[i] = static_cast<uint8_t>(ThreeDigitValue(line + kPlotCodeOffset) & 0xFF);
    WritePlotSample(line, config->Plot.character[i]);
  }
}

}  // namespace planx
