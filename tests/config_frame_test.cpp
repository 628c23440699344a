// The configuration frame (F10): its screen, the selection field and every
// item, run as a user would.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "golden_screen.h"
#include "host/keys.h"
#include "scenario.h"

namespace planx {
namespace {

const char kReport[] = "JOB ONE\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f";

// The sign-on key, then F10.
std::string Open() { return "x" + Ext(key::kF10); }

class ConfigFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { s.WriteFile("DEMO.PRT", kReport); }
  int RunWith(const std::string& keys) {
    s.host().Type(keys);
    return s.Run("DEMO");
  }
  uint8_t Attr(int row, int column) { return s.host().Attribute(row, column); }
  Planx& program() { return s.program(); }
  Scenario s;
};

TEST_F(ConfigFrameTest, DrawsEverySetting) {
  RunWith(Open());
  const std::string header = std::string(26, ' ') + "VELDT Schedule Systems" + std::string(30, ' ');
  const std::vector<std::pair<int, std::string>> expected[] = {
      {{1, header}},
      {},
      {{2, "P=PLOT CHARACTER SELECTION & COLOR"}, {42, "C=COLOR CONTROL"}, {64, "S=SCHEDULE SLIP"}},
      {{4, "TOP LINE         = \xCD\xCD 205  06"}, {44, "DATE/TIME = 03"}, {68, "    :  "}},
      {{4, "SPECIAL     ( *) = \xF0\xF0 240  06"}, {44, "FORMAT    = 07"}, {64, "F=FLAG OVER-DO"}},
      {{4, "PLANNED     (  ) = \xDF\xDF 223  06"}, {44, "DATA BASE = 06"}, {64, "N=NOTE ALL"}},
      {{4, "IN-PROCESS  (* ) = \xFE\xFE 254  06"}, {44, "COMMANDS  = 15"}},
      {{4, "FINISHED    (**) = == 061  06"}, {44, "HELP      = 12"}},
      {{44, "KEYBOARD  = 15"}},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {{2, "PRINT CONTROL"}, {42, "COMMAND FILE GENERATION"}},
      {{2, "E=EJECT"}, {42, "R=RESET COMMAND FILE AND START COPY"}},
      {{2, "H=HEADER LINE"}, {42, "K=KEYBOARD COPY TO COMMAND FILE"}},
      {{2, "O=OUTPUT UNIT    =P0"}},
      {{2, "L=LINES PER PAGE =66"}},
      {},
      {{0, "ENTER SELECTION [ ]"}},  // the brackets of the waiting field
      {},
  };
  std::vector<std::string> rows;
  for (const auto& parts : expected) rows.push_back(ScreenRow(parts));
  EXPECT_TRUE(ScreenRowsAre(s.host(), 0, rows));

  // F1 after an item shows the help of this frame's item.
  Scenario help;
  help.WriteFile("DEMO.PRT", kReport);
  help.host().Type(Open() + "Z" + Ext(key::kF1));
  help.Run("DEMO");
  EXPECT_EQ(help.Text(9, 2, 11), "Selection Z");
  EXPECT_EQ(help.Text(10, 2, 11), "Has no help");
}

TEST_F(ConfigFrameTest, EachTextHasItsColour) {
  RunWith(Open());
  const struct {
    int row, column;
    uint8_t attribute;
  } cells[] = {
      // header: FORMAT
      {0, 30, 7},
      // plot lines: the DATA BASE colour at start
      {2, 2, 7},
      {16, 42, 7},
      {22, 0, 7},
      {3, 4, 6},
      {7, 32, 6},
      {3, 44, 3},
      {4, 44, 7},
      {5, 44, 6},
      {6, 44, 15},
      {7, 44, 12},
      {8, 57, 15},
      // slip: DATE/TIME
      {3, 68, 3},
      {19, 20, 6},
      {20, 21, 6},
      {22, 17, 6},
  };
  for (const auto& c : cells)
    EXPECT_EQ(Attr(c.row, c.column), c.attribute) << c.row << "," << c.column;
}

TEST_F(ConfigFrameTest, CommandFileLinesOnlyWhenNoReplayRunsAndExitIsArmed) {
  const struct {
    const char* name;
    const char* command_file;  // nullptr: none
    std::string keys;
    bool shown;
  } cases[] = {
      {"no command file", nullptr, Open(), true},
      {"drawn while the replay runs", "\\0D", "", false},
      {"a replay that ran to its end", "x", Ext(key::kF10), true},
      {"the start part cut short", "x\\x", Ext(key::kF10), false},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    if (c.command_file != nullptr) fresh.WriteFile("DEMO.GKB", c.command_file);
    fresh.host().Type(c.keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.Text(2, 2, 6), "P=PLOT") << c.name;
    EXPECT_EQ(fresh.Text(16, 42, 23) == "COMMAND FILE GENERATION", c.shown) << c.name;
    EXPECT_EQ(fresh.Text(18, 42, 31) == "K=KEYBOARD COPY TO COMMAND FILE", c.shown) << c.name;
  }
}

TEST_F(ConfigFrameTest, EnterInTheSelectionFieldOnlyAsksAgain) {
  RunWith(Open() + "\r\r" + Ext(key::kDown) + Ext(key::kUp));
  EXPECT_EQ(s.host().bells, 0);
  EXPECT_EQ(s.Text(22, 16, 3), "[ ]");

  // No item was chosen: F1 opens the help frame, not the help of an item.
  Scenario help;
  help.WriteFile("DEMO.PRT", kReport);
  help.host().Type(Open() + "\r\r" + Ext(key::kDown) + Ext(key::kUp) + Ext(key::kF1));
  help.Run("DEMO");
  EXPECT_EQ(help.Text(0, 0, 7), "H E L P");
}

TEST_F(ConfigFrameTest, ItemMarkersShowWhileTheItemRuns) {
  const struct {
    char letter;
    int row, column;
  } cases[] = {{'P', 2, 0}, {'C', 2, 40}, {'S', 2, 62}, {'H', 18, 0}, {'O', 19, 0}, {'L', 20, 0}};
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(Open() + std::string(1, c.letter));
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.Text(c.row, c.column, 2), "=>") << c.letter;
    EXPECT_EQ(fresh.host().Attribute(c.row, c.column), 12) << c.letter;
  }
}

TEST_F(ConfigFrameTest, FlagAndNoteSwitchesShowTheirMarkers) {
  const struct {
    std::string keys;
    bool flag, note;
  } cases[] = {
      {"F", true, false}, {"FF", false, false},  {"n", false, true},
      {"FN", true, true}, {"F\t", false, false},  // Tab runs the last item again
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(Open() + c.keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.Text(4, 62, 2) == "=>", c.flag) << c.keys;
    EXPECT_EQ(fresh.Text(5, 62, 2) == "=>", c.note) << c.keys;
    if (c.flag) {
      EXPECT_EQ(fresh.host().Attribute(4, 62), 6);
    }
  }
}

TEST_F(ConfigFrameTest, EjectSendsAFormFeedAtOnceAndAgainOnTab) {
  RunWith(Open() + "e");
  EXPECT_EQ(s.host().printed[0], "\f");
  EXPECT_EQ(s.Text(17, 0, 2), "=>");
  EXPECT_EQ(Attr(17, 0), 6);

  Scenario again;
  again.WriteFile("DEMO.PRT", kReport);
  again.host().Type(Open() + "E\t");
  again.Run("DEMO");
  EXPECT_EQ(again.host().printed[0], "\f\f");
}

// E and L on a printer that fails: the message stays in sight (the frame
// is not drawn again) and the selection is asked for once more; an item
// that then works draws the frame again, without the message.
TEST_F(ConfigFrameTest, EjectOrLinesThatFailKeepThePrinterMessage) {
  const struct {
    const char* what;
    std::string keys;  // after F10
    std::deque<uint8_t> statuses;
    std::deque<PrintJobEnd> job_ends;
    const char* message;
  } cases[] = {
      {"E, printer off line", "E", {0x00}, {}, "PRINTER NOT READY   "},
      {"E, printer off", "E", {0x01}, {}, "PRINTER POWERED OFF "},
      {"E, out of paper", "E", {0x90, 0x20}, {}, "PRINTER OUT OF PAPER"},
      {"E, the command fails",
       "E",
       {},
       {{true, 0, 0}, {false, 3, 0}},
       "PRINTER JOB FAILED (EXIT 3)"},
      {"L, printer off line", "L20", {0x00}, {}, "PRINTER NOT READY   "},
      {"L, the command is killed", "L20", {}, {{false, 0, 15}}, "PRINTER JOB FAILED (SIGNAL 15)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool again : {false, true}) {
      Scenario fresh;
      fresh.WriteFile("DEMO.PRT", kReport);
      FakeHost& host = fresh.host();
      host.printer_script[0] = c.statuses;
      host.printer_job_script[0] = c.job_ends;
      // Tab takes the letter again (and L its digits): now the printer works.
      host.Type(Open() + c.keys + (again ? "\t" + c.keys.substr(1) : ""));
      fresh.Run("DEMO");
      const std::string message = c.message;
      if (again) {
        EXPECT_EQ(fresh.Text(24, 0, 34), std::string(34, ' '));
        EXPECT_EQ(fresh.Text(22, 0, 15), "ENTER SELECTION");
        continue;
      }
      EXPECT_EQ(fresh.Text(24, 0, 34), message + std::string(34 - message.size(), ' '));
      EXPECT_EQ(fresh.host().Attribute(24, 0), 15);  // the message colour
      EXPECT_TRUE(fresh.program().output.print_aborted);
      EXPECT_EQ(fresh.Text(22, 16, 3), std::string("[") + c.keys[0] + "]");
    }
  }
}

TEST_F(ConfigFrameTest, EjectMarkerGoesWithAnotherSelection) {
  RunWith(Open() + "EF");
  EXPECT_EQ(s.Text(17, 0, 2), "  ");
}

// The grid of plot fields: digits typed after the moves land in the field
// that the moves reach.
TEST_F(ConfigFrameTest, PlotItemMovesThroughItsGrid) {
  const std::string up = Ext(key::kUp), down = Ext(key::kDown), left = Ext(key::kLeft);
  const std::string tab = "\t";
  const struct {
    const char* name;
    std::string keys;  // after "P"
    int row;           // plot line
    bool colour;       // which field of it
    const char* text;  // its text afterwards
  } cases[] = {
      {"starts on the TOP LINE code", "100\r", 0, false, "100"},
      {"a filled code goes to the colour", "10012\r", 0, true, "12"},
      {"Tab goes to the colour", tab + "09\r", 0, true, "09"},
      {"a filled colour goes to the next code", "10012111\r", 1, false, "111"},
      {"cursor down to the next code", down + down + "099\r", 2, false, "099"},
      {"up from the TOP LINE code to its colour", up + "05\r", 0, true, "05"},
      {"up from the TOP LINE colour to its code", tab + up + "9", 0, false, "905"},
      {"up from a code to the code above", down + up + "111\r", 0, false, "111"},
      {"left at the start of a code to the colour above", down + left + "3", 0, true, "03"},
      {"left at the start of a colour to the code", tab + left + "7", 0, false, "207"},
      {"up from a colour to the colour above", down + tab + up + "04\r", 0, true, "04"},
      {"down from a colour to the colour below", tab + down + "02\r", 1, true, "02"},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(Open() + "P" + c.keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.Text(3 + c.row, c.colour ? 31 : 26, c.colour ? 2 : 3), c.text) << c.name;
  }
}

TEST_F(ConfigFrameTest, PlotItemEndsFromTheLastRow) {
  const std::string down = Ext(key::kDown), pgdn = Ext(key::kPgDn);
  const struct {
    const char* name;
    std::string keys;  // after "P"; "F" then chooses the flag item if the P item ended
  } cases[] = {
      {"Enter", "\rF"},
      {"down from the FINISHED code", down + down + down + down + down + "F"},
      {"a filled FINISHED colour", down + down + down + down + "\t15F"},
      {"Enter in a colour field", "\t\rF"},
      {"page down repeats to the end", pgdn + "F"},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(Open() + "P" + c.keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.Text(4, 62, 2), "=>") << c.name;  // the flag switched on
    EXPECT_EQ(fresh.host().bells, 0) << c.name;       // "F" never reached a digit field
  }
}

TEST_F(ConfigFrameTest, PlotSettingsTakeEffectWhenTheItemEnds) {
  RunWith(Open() + "P10012" + "300" + "20" + "\r");
  // TOP LINE: character 100, colour 12; SPECIAL: 300 keeps its low eight bits, 20 gives 4.
  EXPECT_EQ(s.Text(3, 4, 29), "TOP LINE         = dd 100  12");
  EXPECT_EQ(Attr(3, 4), 12);
  EXPECT_EQ(s.Text(4, 4, 29), "SPECIAL     ( *) = ,, 300  20");
  EXPECT_EQ(Attr(4, 4), 4);

  // The charts draw with them: the summary's top line in character 100, colour 12.
  Scenario chart;
  chart.WriteFile("DEMO.PRT", kReport);
  chart.host().Type(Open() + "P10012" + "300" + "20" + "\r" + Ext(key::kF4));
  chart.Run("DEMO");
  EXPECT_EQ(chart.Text(6, 31, 35), std::string(35, 'd'));
  EXPECT_EQ(chart.host().Attribute(6, 31), 12);
}

TEST_F(ConfigFrameTest, ColourItemMovesThroughSixFields) {
  const std::string up = Ext(key::kUp), down = Ext(key::kDown);
  const struct {
    const char* name;
    std::string keys;  // after "C"
    int field;
    const char* text;
  } cases[] = {
      {"starts on DATE/TIME", "01\r", 0, "01"},
      {"a filled field goes to the next", "0102\r", 1, "02"},
      {"the first field stays on Backward", up + "09\r", 0, "09"},
      {"down goes to the next", down + down + "11\r", 2, "11"},
      {"up goes to the field above", down + down + up + "13\r", 1, "13"},
      {"Tab goes to the next", "\t\t\t\t\t14", 5, "14"},
      {"any character is taken", "\t\tab\r", 2, "AB"},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(Open() + "C" + c.keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.Text(3 + c.field, 56, 2), c.text) << c.name;
    EXPECT_NE(fresh.Text(2, 40, 2), "=>") << c.name;  // the item has ended
  }
}

TEST_F(ConfigFrameTest, NewColoursRepaintTheFrameAndHideTheClock) {
  RunWith(Open() + "C" + "00" + "02" + "\r");
  EXPECT_EQ(Attr(0, 30), 2);  // FORMAT
  EXPECT_EQ(Attr(2, 2), 2);
  EXPECT_EQ(Attr(3, 68), 0);                            // the slip in DATE/TIME
  EXPECT_EQ(s.Text(24, 59, 21), std::string(21, ' '));  // the clock's colour is now 0
}

// The slip moves the time labels of the charts: the summary of kReport
// starts at 01/05/87 08:00, and its 48-minute scale labels hours and minutes.
TEST_F(ConfigFrameTest, ScheduleSlip) {
  const struct {
    std::string keys;  // after "S"
    const char* shown;
    const char* first_day;     // the first label at the 12-hour scale
    const char* first_minute;  // the first labels at the 48-minute scale, HH:MM
  } cases[] = {
      {"001230", "0012:30", "05", "20:30"},
      {"12\r", "  12:  ", "05", "20:00"},
      {"9999:59", "9999:59", "25", "23:59"},  // the colon beeps, the cursor steps over it
      {"1\t", "   1:  ", "05", "09:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(Open() + "S" + c.keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.Text(3, 68, 7), c.shown);

    Scenario chart;
    chart.WriteFile("DEMO.PRT", kReport);
    chart.host().Type(Open() + "S" + c.keys + Ext(key::kF4));
    chart.Run("DEMO");
    EXPECT_EQ(chart.Text(4, 23, 9), std::string("DAY    ") + c.first_day);

    Scenario finer;
    finer.WriteFile("DEMO.PRT", kReport);
    finer.host().Type(Open() + "S" + c.keys + Ext(key::kF4) + std::string(8, '+'));
    finer.Run("DEMO");
    EXPECT_EQ(finer.Text(2, 68, 7), "48 Mins");
    EXPECT_EQ(finer.Text(4, 30, 2) + ":" + finer.Text(5, 30, 2), c.first_minute);
  }
}

TEST_F(ConfigFrameTest, HeaderLineTakesEveryKeyUntilACursorKey) {
  RunWith(Open() + "H" + "Plan\r\x1b\t!" + Ext(key::kDown));
  EXPECT_EQ(s.Text(0, 1, 9), "Plan\r\x1b\t! ");
  EXPECT_NE(s.Text(18, 0, 2), "=>");  // the item has ended

  // The charts show the new header line too.
  Scenario chart;
  chart.WriteFile("DEMO.PRT", kReport);
  chart.host().Type(Open() + "H" + "Plan\r\x1b\t!" + Ext(key::kDown) + Ext(key::kF4));
  chart.Run("DEMO");
  EXPECT_EQ(chart.Text(0, 1, 9), "Plan\r\x1b\t! ");
}

TEST_F(ConfigFrameTest, LinesPerPage) {
  const struct {
    std::string keys;  // after "L"
    const char* printed;
    const char* shown;
    // clang-format off
  } cases[] = {
      {"00", "", "00"},
      {"  ", "", "00"},
      {"5\r", "\x1b" "C" "8\r", "56"},
      {"5 ", "\x1b" "C" "2\r", "50"},
      {"99", "\x1b" "Cc\r", "99"},
      {"16", "\x1b" "C" "\x10\r", "16"},
  };
  // clang-format on
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(Open() + "L" + c.keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.host().printed[0], c.printed) << c.keys;
    EXPECT_EQ(fresh.Text(20, 20, 2), c.shown) << c.keys;
    EXPECT_EQ(fresh.host().bells, 0) << c.keys;
  }
}

// The page length breaks a printed chart: the summary of kReport prints 23
// rows, of which the headings take the first 5 lines of a page.
TEST_F(ConfigFrameTest, LinesPerPageBreaksThePrintedChart) {
  const struct {
    std::string keys;       // after F10, before printing the summary
    int rows_before_break;  // -1: no page break
  } cases[] = {{"", -1}, {"L16", 11}, {"L20", 15}, {"L00", -1}, {"L12" + Ext(key::kF10), -1}};
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(Open() + c.keys + Ext(key::kF4) + Ext(key::kF2));
    fresh.Run("DEMO");
    const std::vector<std::string> rows = PrintedRows(fresh.host().printed[0]);
    int first_break = -1;
    for (size_t i = 0; i < rows.size() && first_break < 0; ++i)
      if (!rows[i].empty() && rows[i][0] == '\f') first_break = static_cast<int>(i);
    EXPECT_EQ(first_break, c.rows_before_break) << c.keys;
    EXPECT_GE(rows.size(), 23u) << c.keys;
  }
}

TEST_F(ConfigFrameTest, LinesPerPageBelowSixteenIsRefused) {
  RunWith(Open() + "L12");
  EXPECT_EQ(s.Text(20, 23, 16), "Must be 16 to 99");
  EXPECT_EQ(Attr(20, 23), 12);
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.Text(20, 19, 4), "{12}");  // the field again

  Scenario left;
  left.WriteFile("DEMO.PRT", kReport);
  left.host().Type(Open() + "L12" + Ext(key::kF10));
  left.Run("DEMO");
  EXPECT_EQ(left.Text(20, 20, 2), "66");  // drawn from the page length kept
  EXPECT_EQ(left.host().printed[0], "");
}

TEST_F(ConfigFrameTest, OutputUnit) {
  const struct {
    std::string keys;  // after "O"
    const char* unit;  // the unit afterwards
    int bells;
  } cases[] = {
      {"p1", "P1", 0}, {"P2", "P2", 0}, {"P3", "P0", 1},  // refused: the field waits again
      {"DE", "P0", 1}, {"XX", "P0", 1}, {"P3P1", "P1", 1}, {"dc", "DC", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(Open() + "O" + c.keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.host().bells, c.bells);
    bool refused = c.bells > 0 && c.unit == std::string("P0");
    EXPECT_EQ(fresh.Text(19, 23, 16) == "Must be P0 to P2", refused);
    EXPECT_EQ(fresh.Text(20, 28, 11) == "or DA to DD", refused);

    // F10 leaves a field still waiting; the frame drawn again shows the
    // unit, and a page eject goes to it.
    Scenario eject;
    eject.WriteFile("DEMO.PRT", kReport);
    eject.host().Type(Open() + "O" + c.keys + Ext(key::kF10) + "E");
    eject.Run("DEMO");
    EXPECT_EQ(eject.Text(19, 20, 2), c.unit);
    const bool disk = c.unit[0] == 'D';
    for (int port = 0; port < 3; ++port)
      EXPECT_EQ(eject.host().printed[port], !disk && c.unit[1] - '0' == port ? "\f" : "") << port;
    EXPECT_EQ(eject.ReadFile("DEMO.GPT"), disk ? "\f" : "");  // made empty at start-up
  }
}

TEST_F(ConfigFrameTest, DiskUnitCreatesThePrinterFileOnItsDrive) {
  std::string drive_b = s.MakeDirectory("b");
  s.MapDrive('B', drive_b);
  s.WriteFile("DEMO.GPT", "old print");
  s.WriteFile("b/DEMO.GPT", "old print on B");
  RunWith(Open() + "ODC" + "ODB" + "E");
  EXPECT_EQ(s.ReadFile("DEMO.GPT"), "");  // emptied when drive C was chosen
  EXPECT_EQ(s.ReadFile("b/DEMO.GPT"), "\f");
  EXPECT_EQ(s.Text(19, 20, 2), "DB");
  EXPECT_EQ(s.host().printed[0], "");
}

TEST_F(ConfigFrameTest, OutputItemLeftWithAFunctionKeyKeepsTheDiskFile) {
  // The printer file is closed only when another unit is accepted: left with
  // a function key, the item keeps the disk unit working.
  RunWith(Open() + "ODC" + "O" + Ext(key::kF10) + "E");
  EXPECT_EQ(s.Text(19, 20, 2), "DC");
  EXPECT_EQ(s.ReadFile("DEMO.GPT"), "\f");
  EXPECT_EQ(s.host().printed[0], "");
}

TEST_F(ConfigFrameTest, OutputItemClosesTheDiskFileForAnotherUnit) {
  // Whether the file is still open is looked at before the last key, E:
  // the program's end closes it in any case.
  bool open_before_eject = true;
  s.host().before_keyboard_use = [&](int) {
    if (s.host().KeysLeft() == 1) open_before_eject = HeldOpen(s.directory() + "/DEMO.GPT");
  };
  RunWith(Open() + "ODC" + "OP1" + "E");
  EXPECT_FALSE(open_before_eject);
  EXPECT_EQ(s.host().printed[1], "\f");
  EXPECT_EQ(s.ReadFile("DEMO.GPT"), "");
}

TEST_F(ConfigFrameTest, UnableToCreateThePrinterFile) {
  s.WriteFile("DEMO.GPT", "");  // opened at start-up, not created
  s.host().InjectFault("DEMO.GPT", FileOperation::kCreate, HostStatus::kDiskFull);
  RunWith(Open() + "ODA");
  EXPECT_EQ(s.Text(22, 40, 29), "UNABLE TO CREATE PRINTER FILE");
  EXPECT_EQ(Attr(22, 40), 12);
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.Text(19, 19, 4), "[DA]");  // the field again

  // Meanwhile the unit is printer port 1.
  Scenario eject;
  eject.WriteFile("DEMO.PRT", kReport);
  eject.WriteFile("DEMO.GPT", "");
  eject.host().InjectFault("DEMO.GPT", FileOperation::kCreate, HostStatus::kDiskFull);
  eject.host().Type(Open() + "ODA" + Ext(key::kF10) + "E");
  eject.Run("DEMO");
  EXPECT_EQ(eject.Text(19, 20, 2), "P1");
  EXPECT_EQ(eject.host().printed[1], "\f");
}

TEST_F(ConfigFrameTest, KeyboardCopyStartsAndStopsARecording) {
  RunWith(Open() + "K" + "z");
  EXPECT_EQ(s.ReadFile("DEMO.GKB"), "\\;\r\nz");  // the key after K is recorded
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");
  EXPECT_EQ(s.Text(24, 34, 13), "KEYBOARD COPY");
  EXPECT_EQ(Attr(24, 34), 12);

  Scenario marked;
  marked.WriteFile("DEMO.PRT", kReport);
  marked.host().Type(Open() + "K" + Ext(key::kF10));
  marked.Run("DEMO");
  EXPECT_EQ(marked.Text(18, 40, 2), "=>");

  Scenario stopped;
  stopped.WriteFile("DEMO.PRT", kReport);
  stopped.host().Type(Open() + "K" + Ext(key::kF10) + "k" + "z");
  stopped.Run("DEMO");
  EXPECT_EQ(stopped.Text(18, 40, 2), "  ");
  EXPECT_EQ(stopped.Text(24, 34, 13), std::string(13, ' '));
  EXPECT_EQ(stopped.ReadFile("DEMO.GKB"), "\\;\r\n\\0Dk");  // the z after k is not
}

TEST_F(ConfigFrameTest, KeyboardCopyContinuesAFileReplayedToItsEnd) {
  s.WriteFile("DEMO.GKB", "x\x1a");
  RunWith(Ext(key::kF10) + "K" + "ab" + Ext(key::kF10) + "K");
  EXPECT_EQ(s.ReadFile("DEMO.GKB"), "x\\;\r\nab\\0DK");
}

TEST_F(ConfigFrameTest, KeyboardCopyDoesNothingAfterTheStartPartWasCutShort) {
  s.WriteFile("DEMO.GKB", "x\\x");
  RunWith(Ext(key::kF10) + "K" + "z");
  EXPECT_EQ(s.Text(2, 2, 6), "P=PLOT");  // still the configuration frame
  EXPECT_EQ(s.ReadFile("DEMO.GKB"), "x\\x");
}

TEST_F(ConfigFrameTest, KeyboardCopyThatCannotCreateTheFile) {
  // Start-up fails to create the file too, so that K starts a new one.
  s.host().InjectFault("DEMO.GKB", FileOperation::kCreate, HostStatus::kDiskFull, 2);
  RunWith(Open() + "K");
  EXPECT_FALSE(s.Exists("DEMO.GKB"));
  // The message stays in sight with a beep, and the selection is asked again.
  EXPECT_EQ(s.Text(22, 40, 29), "UNABLE TO CREATE COMMAND FILE");
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.Text(22, 16, 3), "[K]");
  EXPECT_EQ(s.Text(24, 34, 13), std::string(13, ' '));
}

TEST_F(ConfigFrameTest, ResetThatCannotCreateTheFileKeepsItsMessage) {
  s.host().InjectFault("DEMO.GKB", FileOperation::kCreate, HostStatus::kDiskFull, 2);
  RunWith(Open() + "RY");
  EXPECT_FALSE(s.Exists("DEMO.GKB"));
  EXPECT_EQ(s.Text(22, 40, 29), "UNABLE TO CREATE COMMAND FILE");
  EXPECT_EQ(s.host().bells, 1);
}

TEST_F(ConfigFrameTest, ResetAsksBeforeItEmptiesTheFile) {
  const struct {
    std::string answer;
    bool recording;
  } cases[] = {{"Y", true}, {"y", true}, {"N", false}, {"\r", false}, {"\t", false}};
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.WriteFile("DEMO.GKB", "");
    // Keys that ran to their end leave the old file as the replay found it.
    fresh.host().Type("x" + Ext(key::kF10) + "R" + c.answer + "z");
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.ReadFile("DEMO.GKB"), c.recording ? "\\;\r\nz" : "") << c.answer;
    EXPECT_EQ(fresh.Text(24, 34, 13) == "KEYBOARD COPY", c.recording) << c.answer;
  }
}

TEST_F(ConfigFrameTest, ResetAnswerStaysFromThePreviousTime) {
  // Y starts a recording; K stops it; Tab then confirms the Y still there.
  RunWith(Open() + "RY" + Ext(key::kF10) + "K" + "R\t" + "z");
  EXPECT_EQ(s.ReadFile("DEMO.GKB"), "\\;\r\nz");
  EXPECT_EQ(s.Text(24, 34, 13), "KEYBOARD COPY");
}

// What the answer field shows is what Tab confirms: the answer of the
// previous time, in the DATA BASE colour of a field under entry.
TEST_F(ConfigFrameTest, ResetShowsTheAnswerOfThePreviousTime) {
  const struct {
    const char* name;
    std::string keys;
    const char* shown;
  } cases[] = {
      {"after Y", Open() + "RY" + Ext(key::kF10) + "K" + "R", "[Y]"},
      {"after N", Open() + "RN" + "R", "[N]"},
      {"after y, stored as a capital", Open() + "Ry" + Ext(key::kF10) + "K" + "R", "[Y]"},
  };
  for (const auto& c : cases) {
    Scenario fresh;
    fresh.WriteFile("DEMO.PRT", kReport);
    fresh.host().Type(c.keys);
    fresh.Run("DEMO");
    EXPECT_EQ(fresh.Text(20, 42, 21), "Are you sure (Y or N)") << c.name;
    EXPECT_EQ(fresh.Text(20, 64, 3), c.shown) << c.name;
    EXPECT_EQ(fresh.host().Attribute(20, 65), 6) << c.name;
  }
}

TEST_F(ConfigFrameTest, ResetShowsItsQuestion) {
  RunWith(Open() + "R");
  EXPECT_EQ(s.Text(20, 42, 21), "Are you sure (Y or N)");
  EXPECT_EQ(Attr(20, 42), 12);
  EXPECT_EQ(s.Text(20, 64, 3), "[ ]");
}

TEST_F(ConfigFrameTest, ResetEmptiesAReplayedFileAndRecordsAnew) {
  s.WriteFile("DEMO.GKB", "x");
  RunWith(Ext(key::kF10) + "RY" + "z" + Ext(key::kF10) + "K");
  EXPECT_EQ(s.ReadFile("DEMO.GKB"), "\\;\r\nz\\0DK");
}

TEST_F(ConfigFrameTest, KeyReplayedFromTheFileEntersTheHelpFrame) {
  s.WriteFile("DEMO.GKB", "x\\0DK");
  RunWith("q");
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");
  EXPECT_EQ(s.ReadFile("DEMO.GKB"), "x\\0DK");  // the q typed then is not recorded
}

TEST_F(ConfigFrameTest, ContextHelpOfTheChosenItemThenTheHelpFrame) {
  RunWith(Open() + "L00" + Ext(key::kF1));
  EXPECT_EQ(s.Text(11, 4, 27), "Page length at 6 lines/inch");
  EXPECT_EQ(s.Text(9, 2, 11), "Selection L");
  EXPECT_EQ(s.Text(2, 2, 6), "P=PLOT");

  Scenario twice;
  twice.WriteFile("DEMO.PRT", kReport);
  twice.host().Type(Open() + "L00" + Ext(key::kF1) + Ext(key::kF1));
  twice.Run("DEMO");
  EXPECT_EQ(twice.Text(0, 0, 7), "H E L P");
}

TEST_F(ConfigFrameTest, F1BeforeAnyItemOpensTheHelpFrame) {
  RunWith(Open() + Ext(key::kF1));
  EXPECT_EQ(s.Text(0, 0, 7), "H E L P");
}

TEST_F(ConfigFrameTest, F3OnlyBeeps) {
  RunWith(Open() + Ext(key::kF3) + "Q");
  EXPECT_EQ(s.host().bells, 1);
  EXPECT_EQ(s.Text(22, 16, 3), "[Q]");  // Q ran as an unknown item; the frame waits again
}

TEST_F(ConfigFrameTest, OtherLettersRedrawTheFrame) {
  RunWith(Open() + "Z");
  EXPECT_EQ(s.Text(22, 16, 3), "[Z]");
  EXPECT_EQ(s.Text(2, 0, 4), "  P=");

  // Tab takes the letter again: the frame is drawn once more, nothing beeps.
  Scenario again;
  again.WriteFile("DEMO.PRT", kReport);
  again.host().Type(Open() + "Z\t" + Ext(key::kF1));
  again.Run("DEMO");
  EXPECT_EQ(again.host().bells, 0);
  EXPECT_EQ(again.Text(9, 2, 11), "Selection Z");
}

}  // namespace
}  // namespace planx
