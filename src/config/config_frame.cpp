#include "config/config_frame.h"

#include "console/command_file.h"
#include "console/field_entry.h"
#include "dos/dos.h"
#include "host/keys.h"
#include "output/output_unit.h"
#include "report/conversions.h"
#include "screen/screen_writer.h"
#include "settings/configuration.h"
#include "shell/dispatcher.h"
#include "shell/planx.h"
#include "shell/transfers.h"

namespace planx {

namespace {

constexpr uint8_t kFormFeed = 0x0C;

struct FixedText {
  int row;
  int column;
  const char* text;
};

const FixedText kCaptions[] = {
    {2, 2, "P=PLOT CHARACTER SELECTION & COLOR"},
    {2, 42, "C=COLOR CONTROL"},
    {2, 64, "S=SCHEDULE SLIP"},
    {4, 64, "F=FLAG OVER-DO"},
    {5, 64, "N=NOTE ALL"},
    {16, 2, "PRINT CONTROL"},
    {17, 2, "E=EJECT"},
    {18, 2, "H=HEADER LINE"},
    {19, 2, "O=OUTPUT UNIT    ="},
    {20, 2, "L=LINES PER PAGE ="},
    {22, 0, "ENTER SELECTION"},
};

const FixedText kCommandFileCaptions[] = {
    {16, 42, "COMMAND FILE GENERATION"},
    {17, 42, "R=RESET COMMAND FILE AND START COPY"},
    {18, 42, "K=KEYBOARD COPY TO COMMAND FILE"},
};

// Where the fields of the frame lie.
constexpr int kFirstPlotRow = 3;
constexpr int kPlotLineColumn = 4;
constexpr int kPlotCodeColumn = kPlotLineColumn + kPlotCodeOffset;      // 26
constexpr int kPlotColourColumn = kPlotLineColumn + kPlotColourOffset;  // 31
constexpr int kFirstColourRow = 3;
constexpr int kColourTextColumn = 44;
constexpr int kColourDigitsColumn = kColourTextColumn + kColourDigitsOffset;  // 56

// Texts of the frame that exist only while it is shown: the output unit and
// the page length, built from their values at every draw.
struct PrintTexts {
  uint8_t unit[2];
  uint8_t lines[2];
};

// Keys K and R are offered only while no replay runs and the start part of a
// command file is not cut short.
bool CommandFileOffered(const CommandFileState& command) {
  return !command.replay_active && command.exit_armed;
}

void Write(Screen& screen, uint8_t attribute, const char* text, int row, int column) {
  WriteText(screen, attribute, text, row, column);
}

void Write(Screen& screen, uint8_t attribute, const uint8_t* text, int count, int row, int column) {
  WriteText(screen, attribute, text, count, CellNumber(row, column));
}

// A message or an item marker, in the HELP colour.
void Message(Screen& screen, StatusRecord& status, const char* text, int row, int column) {
  Write(screen, status.HelpColour(), text, row, column);
}

// P0 to P2 for a printer port, DA to DD for a disk drive.
void BuildUnitText(const OutputState& output, uint8_t* text) {
  text[0] = output.unit_letter;
  text[1] = static_cast<uint8_t>((output.unit_letter == 'D' ? 0x40 : 0x30) | output.unit_number);
}

void Draw(Planx& planx, const PrintTexts& texts) {
  Screen& screen = planx.screen;
  ConfigState& config = planx.config;
  StatusRecord& status = planx.status;
  const uint8_t data_base = planx.DataBaseColour();
  const uint8_t format = planx.FormatColour();

  planx.shell.current_frame_key = key::kF10;
  ClearWindow(screen, 0, 0, 23, 79, data_base);
  config.help_item = ' ';

  Write(screen, format, status.HeaderLine(), kHeaderLineLength, 0, 1);
  for (const FixedText& caption : kCaptions)
    Write(screen, format, caption.text, caption.row, caption.column);
  if (CommandFileOffered(planx.command)) {
    for (const FixedText& caption : kCommandFileCaptions)
      Write(screen, format, caption.text, caption.row, caption.column);
  }
  for (int i = 0; i < kPlotCount; ++i)
    Write(screen, config.plot.colour[i], config.plot_lines[i], kPlotLineLength, kFirstPlotRow + i,
          kPlotLineColumn);
  for (int i = 0; i < kColourCount; ++i)
    Write(screen, ColourOf(status, static_cast<ColourIndex>(i)), config.colour_texts[i],
          kColourTextLength, kFirstColourRow + i, kColourTextColumn);
  Write(screen, status.DateTimeColour(), config.slip_text, 7, 3, 68);

  Write(screen, data_base, texts.unit, 2, 19, 20);
  Write(screen, data_base, texts.lines, 2, 20, 20);
  Write(screen, data_base, &config.selection_letter, 1, 22, 17);
  if (config.flag_overdue) Write(screen, data_base, "=>", 4, 62);
  if (config.note_all) Write(screen, data_base, "=>", 5, 62);
  if (planx.command.recording) Write(screen, data_base, "=>", 18, 40);
  if (config.selection_letter == 'E') Write(screen, data_base, "=>", 17, 0);
}

// The selection field, until a letter completes it (Enter, cursor up or
// down ask again; Tab or cursor right take the letter already there).
uint8_t Select(FieldEntryServices& field_entry, ConfigState& config) {
  for (;;) {
    field_entry.state.entry_mode = entry_mode::kUpperCase | entry_mode::kBracketed;
    field_entry.state.start_offset = 0;
    FieldResult result = FieldEntry(field_entry, &config.selection_letter, 22, 17, 1);
    if (result.outcome == EntryOutcome::kCompleted) return config.selection_letter;
  }
}

// One move in the grid of plot fields: five rows of a code field and a
// colour field. False when the move ends the item.
bool PlotMove(const FieldResult& result, int* row, bool* on_colour) {
  const bool last_row = *row == kPlotCount - 1;
  // Cursor left or back-tab at the start of the field, rather than cursor up,
  // page up or Home.
  const bool sideways = result.key == key::kLeft || result.key == key::kShiftTab;
  switch (result.outcome) {
    case EntryOutcome::kForward:
      if (result.key == key::kEnter || last_row) return false;
      ++*row;
      return true;
    case EntryOutcome::kCompleted:
      if (!*on_colour) {
        *on_colour = true;
        return true;
      }
      if (last_row) return false;
      ++*row;
      *on_colour = false;
      return true;
    case EntryOutcome::kBackward:
      if (*on_colour) {
        if (sideways || *row == 0)
          *on_colour = false;
        else
          --*row;
      } else if (*row == 0) {
        *on_colour = true;
      } else {
        --*row;
        *on_colour = sideways;
      }
      return true;
  }
  return false;
}

void PlotItem(FieldEntryServices& field_entry, ConfigState& config) {
  Message(field_entry.screen, field_entry.status, "=>", 2, 0);
  field_entry.state.start_offset = 0;
  int row = 0;
  bool on_colour = false;
  FieldResult result;
  do {
    field_entry.state.entry_mode = entry_mode::kNumeric | entry_mode::kBracketed;
    uint8_t* line = config.plot_lines[row];
    if (on_colour)
      result = FieldEntry(field_entry, line + kPlotColourOffset, kFirstPlotRow + row,
                          kPlotColourColumn, 2);
    else
      result =
          FieldEntry(field_entry, line + kPlotCodeOffset, kFirstPlotRow + row, kPlotCodeColumn, 3);
  } while (PlotMove(result, &row, &on_colour));
}

void ColourItem(FieldEntryServices& field_entry, ConfigState& config) {
  Message(field_entry.screen, field_entry.status, "=>", 2, 40);
  field_entry.state.start_offset = 0;
  int field = 0;
  for (;;) {
    field_entry.state.entry_mode = entry_mode::kUpperCase | entry_mode::kBracketed;
    FieldResult result = FieldEntry(field_entry, config.colour_texts[field] + kColourDigitsOffset,
                                    kFirstColourRow + field, kColourDigitsColumn, 2);
    if (result.outcome == EntryOutcome::kBackward) {
      if (field > 0) --field;
      continue;
    }
    if (result.outcome == EntryOutcome::kForward && result.key == key::kEnter) return;
    if (field == kColourCount - 1) return;
    ++field;
  }
}

void SlipItem(FieldEntryServices& field_entry, ConfigState& config) {
  Message(field_entry.screen, field_entry.status, "=>", 2, 62);
  field_entry.state.entry_mode = entry_mode::kNumeric | entry_mode::kBracketed;
  field_entry.state.start_offset = 0;
  FieldEntry(field_entry, config.slip_text, 3, 68, 7);
}

void HeaderItem(FieldEntryServices& field_entry) {
  Message(field_entry.screen, field_entry.status, "=>", 18, 0);
  field_entry.state.entry_mode = entry_mode::kRaw | entry_mode::kBracketed;
  field_entry.state.start_offset = 0;
  FieldEntry(field_entry, field_entry.status.HeaderLine(), 0, 1, kHeaderLineLength);
}

// How an item ends: the frame is drawn again, or a message of the item
// stays on the screen and the selection is asked for at once.
enum class ItemEnd { kRedraw, kKeepMessage };

// A page eject or a page-length command is a print job of its own, ended
// at once so that a failing printer or printer command is told: its message
// stays on the screen.
ItemEnd SendPrinterCommand(OutputUnit& unit, const uint8_t* bytes, int count) {
  const OutputState& output = unit.state;
  const bool aborted_before = output.print_aborted;
  bool failed = false;
  if (count == 1) {
    failed = SendByte(unit, bytes[0]).failed;  // whatever print_aborted says
  } else {
    SendBytes(unit, bytes, count);
    failed = output.print_aborted && !aborted_before;
  }
  const bool job_failed = EndPrintJob(unit);
  return job_failed || failed ? ItemEnd::kKeepMessage : ItemEnd::kRedraw;
}

ItemEnd LinesItem(FieldEntryServices& field_entry, OutputUnit& unit, PrintTexts* texts) {
  Message(field_entry.screen, field_entry.status, "=>", 20, 0);
  field_entry.state.start_offset = 0;
  OutputState& output = unit.state;
  for (;;) {
    field_entry.state.entry_mode = entry_mode::kNumeric | entry_mode::kBracketed;
    FieldEntry(field_entry, texts->lines, 20, 20, 2);
    int value = TwoDigitValue(texts->lines);
    if (value == 0) {
      output.LinesPerPage() = 0;  // continuous paper
      return ItemEnd::kRedraw;
    }
    if (value >= 16) {
      output.LinesPerPage() = static_cast<uint8_t>(value);
      return SendPrinterCommand(unit, output.page_length_command, 4);
    }
    Message(field_entry.screen, field_entry.status, "Must be 16 to 99", 20, 23);
    Beep(field_entry);
  }
}

bool ValidUnit(const uint8_t* unit) {
  if (unit[0] == 'P') return unit[1] >= '0' && unit[1] <= '2';
  if (unit[0] == 'D') return unit[1] >= 'A' && unit[1] <= 'D';
  return false;
}

void OutputItem(FieldEntryServices& field_entry, Dos& dos, OutputState& output, DosFile& printer,
                PrintTexts* texts) {
  Message(field_entry.screen, field_entry.status, "=>", 19, 0);
  field_entry.state.start_offset = 0;
  for (;;) {
    field_entry.state.entry_mode = entry_mode::kUpperCase | entry_mode::kBracketed;
    FieldEntry(field_entry, texts->unit, 19, 20, 2);
    if (!ValidUnit(texts->unit)) {
      Message(field_entry.screen, field_entry.status, "Must be P0 to P2", 19, 23);
      Message(field_entry.screen, field_entry.status, "or DA to DD", 20, 28);
      Beep(field_entry);
      continue;
    }
    // The printer file of a disk unit is closed only now that another unit
    // is accepted: a field left with a function key keeps the unit working.
    // A close fails only when the program is to end, which the next key
    // wait carries out.
    if (output.unit_letter == 'D') (void)dos.Close(&printer);
    output.unit_letter = texts->unit[0];
    output.unit_number = texts->unit[1] & 0x0F;
    if (output.unit_letter == 'P') return;
    printer.drive = output.unit_number;  // 1 to 4, drives A to D
    if (dos.Create(&printer) == DosResult::kOk) return;
    // The typed text stays in the field, so that the drive letter can be
    // corrected; the unit meanwhile is printer port 1.
    Message(field_entry.screen, field_entry.status, "UNABLE TO CREATE PRINTER FILE", 22, 40);
    output.unit_letter = 'P';
    output.unit_number = 1;
    Beep(field_entry);
  }
}

// Starts a recording, which enters the help frame. When the command file
// could not be created, the message StartRecording showed (in
// `message_colour`) stays on the screen (the frame is not drawn again) and
// the selection is asked for once more.
ItemEnd Record(Planx& planx, bool continue_file, uint8_t message_colour) {
  if (StartRecording(planx.command_file, continue_file, message_colour)) SwitchTo(planx, key::kF1);
  Beep(planx);
  return ItemEnd::kKeepMessage;
}

ItemEnd KeyboardCopyItem(Planx& planx) {
  CommandFileState& command = planx.command;
  // On replay, the K that ended a recording leaves for the help frame, as
  // it did when the recording began.
  if (command.replay_active) SwitchTo(planx, key::kF1);
  if (!CommandFileOffered(command)) return ItemEnd::kRedraw;
  if (command.recording) {
    StopRecording(planx.command_file);
    return ItemEnd::kRedraw;
  }
  return Record(planx, command.replay_finished, planx.HelpColour());
}

ItemEnd ResetItem(Planx& planx) {
  if (!CommandFileOffered(planx.command)) return ItemEnd::kRedraw;
  Message(planx.screen, planx.status, "Are you sure (Y or N)", 20, 42);
  // The answer of the previous time stays, and is shown: Tab confirms it.
  Write(planx.screen, planx.DataBaseColour(), &planx.config.reset_answer, 1, 20, 65);
  planx.entry.entry_mode = entry_mode::kUpperCase | entry_mode::kBracketed;
  planx.entry.start_offset = 0;
  FieldResult result = FieldEntry(planx, &planx.config.reset_answer, 20, 65, 1);
  if (result.outcome != EntryOutcome::kCompleted || planx.config.reset_answer != 'Y')
    return ItemEnd::kRedraw;
  // A failure to create the file is shown in the colour of the answer typed.
  return Record(planx, false, planx.KeyboardColour());
}

ItemEnd RunItem(Planx& planx, uint8_t letter, PrintTexts* texts) {
  ConfigState& config = planx.config;
  switch (letter) {
    case 'P': PlotItem(planx.field_entry, config); break;
    case 'C': ColourItem(planx.field_entry, config); break;
    case 'S': SlipItem(planx.field_entry, config); break;
    case 'H': HeaderItem(planx.field_entry); break;
    case 'L': return LinesItem(planx.field_entry, planx.output_unit, texts);
    case 'O':
      OutputItem(planx.field_entry, planx.dos, planx.output, planx.files.printer, texts);
      break;
    case 'E': return SendPrinterCommand(planx.output_unit, &kFormFeed, 1);
    case 'F': config.flag_overdue = !config.flag_overdue; break;
    case 'N': config.note_all = !config.note_all; break;
    case 'K': return KeyboardCopyItem(planx);
    case 'R': return ResetItem(planx);
    default: break;  // the frame is drawn again, nothing changes
  }
  return ItemEnd::kRedraw;
}

// The frame is left for another: the values typed into its texts take
// effect, and the colour field's notice on row 24 goes.
void TakeOverOnLeaving(Screen& screen, StatusRecord& status, ConfigState* config) {
  if (config->selection_letter == 'C') ClearWindow(screen, 24, 59, 24, 79, status.DataBaseColour());
  TakeOverConfiguration(config, status);
}

}  // namespace

void ConfigFrame(Planx& planx) {
  try {
    PrintTexts texts;
    BuildUnitText(planx.output, texts.unit);
    TwoDigitText(planx.output.LinesPerPage(), texts.lines);
    Draw(planx, texts);
    while (RunItem(planx, Select(planx.field_entry, planx.config), &texts) ==
           ItemEnd::kKeepMessage) {
    }
    SwitchTo(planx, key::kF10);
  } catch (const FrameSwitch&) {
    TakeOverOnLeaving(planx.screen, planx.status, &planx.config);
    throw;
  }
}

}  // namespace planx
