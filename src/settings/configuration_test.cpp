/*
 * Follows the configuration texts through their life: as built in, as filled from the status
 * record at start-up, and as converted when the frame is left. The later tables put digits
 * straight into a field and call TakeOverConfiguration, then compare the value. For the plot lines
 * and the slip they also compare the text left behind, which shows what justifying did to it.
 */
#include "settings/configuration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace planx {
namespace {

// The length is passed in because the fields have no terminating zero, and a plot line may even
// contain a zero byte.
std::string Text(const uint8_t* text, int length) {
  return std::string(reinterpret_cast<const char*>(text), length);
}

// Leaves out the terminating zero, so the bytes behind the field stay intact. The text must not be
// longer than its field.
void Set(uint8_t* field, const char* text) { std::memcpy(field, text, std::strlen(text)); }

TEST(ConfigFrameTextsTest, BuiltInPlotLines) {
  ConfigState config;
  // Character code 205 is 0xCD, which stands twice before its own three digits.
  EXPECT_EQ(Text(config.plot_lines[kTopLine], kPlotLineLength),
            "TOP LINE         = \xCD\xCD 205  06");
  EXPECT_EQ(Text(config.plot_lines[kFinished], kPlotLineLength), "FINISHED    (**) = == 061  06");
  EXPECT_EQ(Text(config.slip_text, 7), "    :  ");
  EXPECT_EQ(config.selection_letter, ' ');
}

TEST(ConfigFrameTextsTest, StartUpTakesTheColoursOfTheStatusRecord) {
  StatusRecord status;
  status.DataBaseColour() = 0x1E;  // yellow on blue: shown as 30
  status.HelpColour() = 0x7F;      // shown as 27
  ConfigState config;
  PrepareConfigurationTexts(&config, status);
  // This colour was not set above, so the built-in 3 of the status record shows.
  EXPECT_EQ(Text(config.colour_texts[kDateTime], kColourTextLength), "DATE/TIME = 03");
  EXPECT_EQ(Text(config.colour_texts[kDataBase], kColourTextLength), "DATA BASE = 30");
  EXPECT_EQ(Text(config.colour_texts[kHelp], kColourTextLength), "HELP      = 27");
  for (int i = 0; i < kPlotCount; ++i) {
    EXPECT_EQ(config.plot.colour[i], 0x1E) << i;
    EXPECT_EQ(Text(config.plot_lines[i] + kPlotColourOffset, 2), "30") << i;
  }
  // Used unchanged until the frame is left.
  EXPECT_EQ(status.DataBaseColour(), 0x1E);
}

TEST(ConfigFrameTextsTest, LeavingTheFrameConvertsEveryText) {
  StatusRecord status;
  status.DataBaseColour() = 0x1E;
  status.HelpColour() = 0x7F;
  ConfigState config;
  PrepareConfigurationTexts(&config, status);
  TakeOverConfiguration(&config, status);
  EXPECT_EQ(status.DataBaseColour(), 14);  // 30 keeps its low four bits
  EXPECT_EQ(status.HelpColour(), 11);      // 27
  EXPECT_EQ(status.DateTimeColour(), 3);
  // Preparing wrote the DATA BASE colour into each plot line as 30, so the plot colours are cut to
  // 14 in the same way.
  EXPECT_EQ(config.plot.colour[kPlanned], 14);
  // The untouched slip text is blank apart from its colon, and blanks count as 0.
  EXPECT_EQ(config.schedule_slip.hours, 0);
  EXPECT_EQ(config.schedule_slip.minutes, 0);
}

TEST(ConfigFrameTextsTest, PlotTextsBecomeCharactersAndColours) {
  const struct {
    const char* code;
    const char* colour;
    uint8_t character;
    uint8_t colour_value;
    const char* line_after;  // positions 19 to 28
  } cases[] = {
      {"100", "12", 100, 12, "dd 100  12"},
      {"300", "20", 44, 4, ",, 300  20"},  // low eight bits; 20 keeps its low four bits
      {"65 ", "1 ", 65, 1, "AA  65   1"},  // trailing blanks move to the front
      {"   ", "  ", 0, 0, "\0\0        "},
      {"999", "99", 231, 3, "\xE7\xE7 999  99"},
  };
  for (const auto& c : cases) {
    StatusRecord status;
    ConfigState config;
    Set(config.plot_lines[kSpecial] + kPlotCodeOffset, c.code);
    Set(config.plot_lines[kSpecial] + kPlotColourOffset, c.colour);
    // The start-up step is left out, so the screen colours in this status record all become 0; the
    // plot line under test does not depend on them.
    TakeOverConfiguration(&config, status);
    EXPECT_EQ(config.plot.character[kSpecial], c.character) << c.code;
    EXPECT_EQ(config.plot.colour[kSpecial], c.colour_value) << c.colour;
    // Ten characters are taken by count because the blank code gives character 0, and a plain C
    // string would end at that zero.
    EXPECT_EQ(Text(config.plot_lines[kSpecial] + 19, 10), std::string(c.line_after, 10)) << c.code;
  }
}

// Carrying changes the values but not the text: 0001:90 becomes 2 hours and 30 minutes, while the
// field keeps its digits.
TEST(ConfigFrameTextsTest, SlipTextBecomesTheScheduleSlip) {
  const struct {
    const char* text;
    int hours, minutes;
    const char* after;
  } cases[] = {
      {"0012:30", 12, 30, "0012:30"},   {"12  :3 ", 12, 3, "  12: 3"}, {"    :  ", 0, 0, "    :  "},
      {"9999:59", 9999, 59, "9999:59"}, {"0001:90", 2, 30, "0001:90"},  // minutes carry
  };
  for (const auto& c : cases) {
    StatusRecord status;
    ConfigState config;
    Set(config.slip_text, c.text);
    TakeOverConfiguration(&config, status);
    EXPECT_EQ(config.schedule_slip.hours, c.hours) << c.text;
    EXPECT_EQ(config.schedule_slip.minutes, c.minutes) << c.text;
    EXPECT_EQ(Text(config.slip_text, 7), c.after) << c.text;
  }
}

TEST(ConfigFrameTextsTest, ColourTextsBecomeScreenColours) {
  const struct {
    ColourIndex which;
    const char* digits;
    uint8_t value;
  } cases[] = {
      {kDateTime, "00", 0}, {kFormat, "15", 15},   {kDataBase, "16", 0}, {kCommands, "20", 4},
      {kHelp, "9 ", 9},     {kKeyboard, "AB", 12},  // letters count by their low four bits
  };
  for (const auto& c : cases) {
    StatusRecord status;
    ConfigState config;
    Set(config.colour_texts[c.which] + kColourDigitsOffset, c.digits);
    TakeOverConfiguration(&config, status);
    // "AB" gives 12 because A is 0x41 and B is 0x42, which count as 1 and 2; "16" gives 0 because
    // only the low four bits stay.
    EXPECT_EQ(ColourOf(status, c.which), c.value) << c.digits;
  }
}

}  // namespace
}  // namespace planx
