#include "shell/startup.h"

#include <signal.h>

#include <cstring>

#include "console/command_file.h"
#include "console/field_entry.h"
#include "host/posix_files.h"
#include "screen/screen_writer.h"
#include "shell/planx.h"
#include "shell/transfers.h"

namespace planx {

namespace {

constexpr size_t kWorkAreaBytes = 64 * 1024;

// The sign-on picture, eight rows of 80 cells written as one run from row 3,
// column 13, so that it ends at row 11, column 12. It is drawn here in
// screen rows 3 to 11; Picture() turns it into the run.
const char* const kPictureRows[9] = {
    "                                                                                ",
    "             ######  ##         ####   ##    ##  ##    ##                        ",
    "             ##   ## ##        ##  ##  ###   ##   ##  ##     ------------        ",
    "             ##   ## ##       ##    ## ####  ##    ####      == == == ==         ",
    "             ######  ##       ######## ## ## ##     ##       ====  ======        ",
    "             ##      ##       ##    ## ##  ####    ####        ========          ",
    "             ##      ##       ##    ## ##   ###   ##  ##     ------------        ",
    "             ##      ######## ##    ## ##    ##  ##    ##                        ",
    "                                                                                ",
};

// '#' is a full block, '=' a lower half block, '-' an upper half block.
uint8_t PictureCell(char c) {
  switch (c) {
    case '#': return 0xDB;
    case '=': return 0xDC;
    case '-': return 0xDF;
    default: return ' ';
  }
}

// The sign-on screen's colours: bright white, then normal white for the
// start-up's messages.
constexpr uint8_t kSignOnColour = 0x0F;
constexpr uint8_t kMessageColour = 0x07;

// The colour of a start-up message: that of the sign-on screen's messages,
// or, once a critical error has been answered with Retry, the colour its
// prompt was written in, as the messages follow that prompt.
uint8_t StartUpMessageColour(const CriticalErrorHandler& critical_errors) {
  return critical_errors.RetriedColour().value_or(kMessageColour);
}

void DrawPicture(Screen& screen) {
  uint8_t run[640];
  int first = CellNumber(3, 13);
  for (int i = 0; i < 640; ++i) {
    int cell = first + i;
    run[i] = PictureCell(kPictureRows[cell / 80 - 3][cell % 80]);
  }
  WriteText(screen, kSignOnColour, run, 640, first);
}

void DrawSignOnScreen(Screen& screen) {
  WriteText(screen, kSignOnColour, "Bar charts from the print file of your project", 1, 17);
  DrawPicture(screen);
  WriteText(screen, kSignOnColour, "PLANX developers  ", 11, 31);
  WriteText(screen, kSignOnColour, "PLANX Version 1.0  -  schedule charts for the screen  ", 13,
            13);
  WriteText(screen, kSignOnColour, "Free software, 2026. ", 14, 29);
  WriteText(screen, kSignOnColour, "It reads NAME.PRT and never changes your schedule.", 15, 15);
  WriteText(screen, kSignOnColour,
            "F1 help  F4 summary  F5/F6 resources  F7 job  F10 configuration", 16, 8);
  WriteText(screen, kMessageColour, "Project \"        \" has been selected", 19, 5);
}

bool IsDosNameCharacter(unsigned char c) {
  if (c <= ' ' || c >= 0x7F) return false;
  return std::strchr(".\"/\\[]:|<>+=;,*?", c) == nullptr;
}

// The stem of the project's files as the DOS way gives it: the eight
// name cells without their padding.
std::string DosStem(const ProjectName& project) {
  std::string stem(reinterpret_cast<const char*>(project.name), 8);
  stem.erase(stem.find_last_not_of(' ') + 1);
  return stem;
}

// Names the project's files `stem` and their extensions, on the project's
// drive.
void NameFiles(const ProjectName& project, const std::string& stem, ProjectFiles* project_files) {
  DosFile* files[] = {&project_files->status, &project_files->print, &project_files->printer,
                      &project_files->command};
  const char* extensions[] = {".STA", ".PRT", ".GPT", ".GKB"};
  const uint32_t sizes[] = {kStatusRecordSize, 4096, 1, 1};
  for (int i = 0; i < 4; ++i) {
    files[i]->drive = project.drive;
    files[i]->name = stem + extensions[i];
    files[i]->record_size = sizes[i];
  }
}

// The part of a file name after a drive letter and colon; `*drive` is set
// to that drive, 1 to 26, or left alone when there is none.
std::string_view AfterDrive(std::string_view argument, int* drive) {
  size_t slash = argument.find_last_of('/');
  if (slash != std::string_view::npos) argument.remove_prefix(slash + 1);
  if (argument.size() >= 2 && argument[1] == ':' &&
      ((argument[0] >= 'A' && argument[0] <= 'Z') || (argument[0] >= 'a' && argument[0] <= 'z'))) {
    *drive = (argument[0] & 0x1F);
    argument.remove_prefix(2);
  }
  return argument;
}

std::string InCapitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return capitals;
}

// The whole name given, in capitals and without its .PRT, when it names a
// print file that is there: NAME.PRT for a NAME without that extension, the
// name as given for one with it. "" when there is no such file, so that the
// DOS way names the project. A file that is there but cannot be read still
// counts: the start-up then says why it cannot be charted.
std::string ExistingWholeStem(Host& host, const ProjectName& project, std::string_view argument) {
  int drive = project.drive;
  std::string name = InCapitals(AfterDrive(argument, &drive));
  constexpr std::string_view kExtension = ".PRT";
  std::string stem = name;
  if (name.size() >= kExtension.size() &&
      std::string_view(name).substr(name.size() - kExtension.size()) == kExtension) {
    stem.resize(name.size() - kExtension.size());
  } else {
    name += kExtension;
  }
  if (stem.empty()) return {};
  FileHandle file;
  switch (host.OpenFile(drive, name, OpenMode::kReadRegular, &file)) {
    case HostStatus::kOk:
      // Only read to see that it is there: nothing to lose at its close.
      (void)host.CloseFile(file);
      return stem;
    case HostStatus::kRefused:
    case HostStatus::kNotAFile:
    case HostStatus::kReadFault: return stem;
    default: return {};
  }
}

}  // namespace

std::string ProjectFileStem(Host& host, const ProjectName& project, std::string_view argument) {
  std::string whole = ExistingWholeStem(host, project, argument);
  return whole.empty() ? DosStem(project) : whole;
}

namespace {

// The eight cells that show a stem longer than a DOS name or with
// characters a DOS name cannot hold: its first eight characters, or, when
// it is longer, its first seven and a '~'; a byte outside printable ASCII
// shows as '?'.
void ShowWholeStem(const std::string& stem, uint8_t* cells) {
  std::memset(cells, ' ', 8);
  const size_t shown = stem.size() > 8 ? 7 : stem.size();
  for (size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(stem[i]);
    cells[i] = c >= ' ' && c < 0x7F ? c : '?';
  }
  if (stem.size() > 8) cells[7] = '~';
}

void LoadStatusFile(Dos& dos, DosFile* file, StatusRecord* status) {
  if (dos.Open(file, OpenMode::kRead) != DosResult::kOk) return;
  uint8_t record[kStatusRecordSize];
  size_t got = 0;
  // `got` tells how much of the record the file held, from all of it to
  // nothing (an empty file, a failed read), and the record takes what is
  // there. A failure that is to end the program ends it once start-up has
  // opened the files (LeaveIfEndRequested); until then each operation
  // returns at once, and so does this close.
  (void)dos.ReadRecord(file, 0, record, &got);
  LoadStatusRecord(status, record, static_cast<int>(got));
  (void)dos.Close(file);
}

// Opens the file for writing, or creates it. Whether that worked is not
// looked at here: the printer file is created again when a disk unit is
// chosen, and the command file when a recording starts, and each says there
// when it cannot be.
bool OpenOrCreate(Dos& dos, DosFile* file) {
  return dos.Open(file, OpenMode::kReadWrite) == DosResult::kOk ||
         dos.Create(file) == DosResult::kOk;
}

// The start-up message for a print file that is there but cannot be used.
const char* PrintFileProblem(DosResult status) {
  return status == DosResult::kNotAFile
             ? "The project print file is not a regular file"
             : "The project print file cannot be read: permission denied";
}

}  // namespace

ProjectName ParseProjectName(std::string_view argument) {
  ProjectName project;
  argument = AfterDrive(argument, &project.drive);
  uint8_t name[8];
  int length = 0;
  for (char c : argument) {
    if (length == 8 || !IsDosNameCharacter(static_cast<unsigned char>(c))) break;
    name[length++] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  if (length > 0) {
    std::memset(project.name, ' ', 8);
    std::memcpy(project.name, name, length);
  }
  return project;
}

bool StartUp(Planx& planx, std::string_view project) {
  Screen& screen = planx.screen;
  const CriticalErrorHandler& critical_errors = planx.critical_errors;
  // A fresh screen: every cell blank in the built-in DATA BASE colour.
  ClearWindow(screen, 0, 0, 24, 79, 6);
  DrawSignOnScreen(screen);

  if (!planx.host.ReserveWorkArea(kWorkAreaBytes)) {
    // Too little memory may be too little to throw the program end as well:
    // the exit path runs here and the caller returns.
    WriteText(screen, StartUpMessageColour(critical_errors),
              "There is not enough main storage to run PLANX   ", 20, 0);
    planx.shell.exit_code.Add(ExitFlag::kNoMemory);
    WriteText(screen, StartUpMessageColour(critical_errors), "Returning to DOS", 21, 0);
    RunExitPath(planx);
    return false;
  }

  planx.shell.project = ParseProjectName(project);
  // A name the DOS way would cut or change names the project whole when its
  // print file is there.
  std::string stem = DosStem(planx.shell.project);
  if (std::string whole = ExistingWholeStem(planx.host, planx.shell.project, project);
      !whole.empty() && whole != stem) {
    stem = whole;
    ShowWholeStem(stem, planx.shell.project.name);
  }
  WriteText(screen, StartUpMessageColour(critical_errors), planx.shell.project.name, 8,
            CellNumber(19, 14));
  std::memcpy(planx.output.printer_file_name_text + 9, planx.shell.project.name, 8);
  NameFiles(planx.shell.project, stem, &planx.files);

  if (planx.dos.Open(&planx.files.command, OpenMode::kRead) == DosResult::kOk) {
    planx.command.replay_active = true;
    (void)planx.dos.Close(&planx.files.command);  // fails only with an end pending
  }
  LoadStatusFile(planx.dos, &planx.files.status, &planx.status);
  LeaveIfEndRequested(planx);
  PrepareConfigurationTexts(&planx.config, planx.status);

  // Only a regular file: a device or a pipe would never end, or never come.
  planx.shell.print_file_status = planx.dos.Open(&planx.files.print, OpenMode::kReadRegular);
  LeaveIfEndRequested(planx);
  if (planx.shell.print_file_status == DosResult::kNotFound) {
    planx.shell.exit_code.Add(ExitFlag::kPrintFile);
    WriteText(screen, StartUpMessageColour(critical_errors), "The project print file was not found",
              20, 0);
    LeaveWithMessage(planx);
  }
  if (planx.shell.print_file_status != DosResult::kOk) {
    planx.shell.exit_code.Add(ExitFlag::kPrintFile);
    WriteText(screen, StartUpMessageColour(critical_errors),
              PrintFileProblem(planx.shell.print_file_status), 20, 0);
    LeaveWithMessage(planx);
  }
  planx.host.FollowNameCaseOf(planx.files.print.drive, planx.files.print.name);
  planx.host.WatchFile(planx.files.print.handle);
  WriteText(screen, StartUpMessageColour(critical_errors), "Press any key to continue", 20, 5);

  (void)OpenOrCreate(planx.dos, &planx.files.printer);
  // A command file that may not be written is still replayed; one that
  // cannot be read either stays closed, which replays as an empty file.
  if (!OpenOrCreate(planx.dos, &planx.files.command)) {
    (void)planx.dos.Open(&planx.files.command, OpenMode::kRead);
  }

  LeaveIfEndRequested(planx);  // a critical error answered with End, a signal
  planx.display.RefreshClock();

  // The sign-on wait: one key on a hidden field past the end of row 25.
  planx.entry.entry_mode = entry_mode::kPlain;
  uint8_t field = ' ';
  FieldEntry(planx, &field, 26, 1, 1);
  return true;
}

void RunExitPath(Planx& planx) {
  if (!planx.shell.terminating) {
    ClearWindow(planx.screen, 22, 0, 24, 79, planx.DataBaseColour());
    planx.shell.terminating = true;
    // The run is ending: a close that fails has nothing left to change (a
    // critical error during the exit path adds its own exit flag).
    (void)planx.dos.Close(&planx.files.printer);
    (void)planx.dos.Close(&planx.files.command);
  }
  PlaceCursor(planx.screen, 23, 0);
  planx.display.Present();
  planx.shell.exit_code.Add(planx.ends.flags());
}

void Leave(Planx& planx) {
  planx.ends.CarryOut(&planx.screen);
  RunExitPath(planx);
  throw ProgramEnd{planx.shell.exit_code.value()};
}

void LeaveWithMessage(Planx& planx) {
  WriteText(planx.screen, StartUpMessageColour(planx.critical_errors), "Returning to DOS", 21, 0);
  Leave(planx);
}

void LeaveIfEndRequested(Planx& planx) {
  if (planx.ends.SignalArrived(planx.screen)) Leave(planx);
}

namespace {

// The name of a signal that ends the program through its exit path.
const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    default: return "SIGTERM";
  }
}

}  // namespace

std::string EndNote(const Planx& planx, std::string_view directory) {
  const ShellState& shell = planx.shell;
  if (planx.ends.signal() != 0) {
    return std::string("planx: ended by ") + SignalName(planx.ends.signal()) +
           "; the files were closed\n";
  }
  if (!planx.ends.unanswered_error().empty()) {
    return "planx: " + planx.ends.unanswered_error() + "; no key was left to answer Retry or End\n";
  }
  if (shell.exit_code.Has(ExitFlag::kEndlessReplay)) {
    return "planx: the command file was stopped after " + std::to_string(kLapsWithoutKeys) +
           " laps of its loops (or " + std::to_string(kEndlessReplayBytes / 1024) +
           " KiB read without a jump): nothing ends its replay in a batch run\n";
  }
  if (shell.exit_code.Has(ExitFlag::kNoMemory))
    return "planx: there is not enough main storage to run PLANX\n";
  if (shell.exit_code.Has(ExitFlag::kPrintFile)) {
    const DosFile& print = planx.files.print;
    return PrintFileNote(shell.print_file_status,
                         PrintFileShownName(print.drive, directory, print.name), print.error);
  }
  return "";
}

std::string PrintFileShownName(int drive, std::string_view directory, std::string_view name) {
  std::string shown;
  if (drive != 0) {
    shown = std::string(1, static_cast<char>('A' + drive - 1)) + ":";
  } else if (!directory.empty()) {
    shown = std::string(directory) + "/";
  }
  return shown + std::string(name);
}

std::string PrintFileNote(DosResult status, std::string_view shown_name, int error) {
  std::string what = "was not found";
  if (status == DosResult::kNotAFile) what = "is not a regular file";
  // A refusal without the system's reason is taken for the usual one.
  if (status == DosResult::kRefused) {
    what = error != 0 ? "cannot be read" : "cannot be read: permission denied";
  }
  std::string note = "planx: the project print file " + what + ": " + std::string(shown_name);
  if (error != 0) note += ": " + SystemReason(error);
  return note + "\n";
}

}  // namespace planx
