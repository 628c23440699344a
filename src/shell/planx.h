// The program: one object that owns the state of every subsystem and the
// host it runs on. A frame, a chart or a dialog is a function that takes the
// parts of this state it needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "charts/chart_state.h"
#include "config/configuration.h"
#include "config/status_file.h"
#include "console/command_file.h"
#include "console/field_entry.h"
#include "console/screen_writer.h"
#include "host/host.h"
#include "host/keys.h"
#include "output/output_unit.h"
#include "output/print_command.h"
#include "report/clock.h"
#include "report/piece_scan.h"
#include "report/print_file_reader.h"
#include "shell/dos.h"

namespace planx {

struct ProjectName {
  int drive = 0;  // 0 = default drive, 1 to 26 = A to Z
  uint8_t name[8] = {'P', 'R', 'O', 'J', 'E', 'C', 'T', ' '};
};

struct ProjectFiles {
  DosFile status;
  DosFile print;
  DosFile printer;
  DosFile command;
};

// True when `frame_key`, a CurrentFrameKey, is one of F3 to F9: those of the
// charts (F4 to F7; the job chart waits with F7 also when entered with F8)
// and of the notes (F9), where F2 prints and F3 starts a fixup. The other
// frames that wait are help (F1) and configuration (F10).
constexpr bool IsChartFrameKey(int frame_key) {
  switch (frame_key) {
    case key::kF3: case key::kF4: case key::kF5: case key::kF6:
    case key::kF7: case key::kF8: case key::kF9:
      return true;
    default:
      return false;
  }
}

struct ShellState {
  ProjectName project;
  uint8_t ExitCode = 0;
  bool Terminating = false;
  int CurrentFrameKey = 0;  // 0: no frame waits
  bool FrameEntered = false;
  bool FixupActive = false;
  FieldEntryState SavedEntry;  // the field entry that received F3
  int ExitSignal = 0;          // the termination signal that ended the run
  // The colour of the prompt of the last critical error answered with Retry;
  // start-up writes its messages in it (see StartUpMessageColour).
  std::optional<uint8_t> RetriedErrorColour;
  // How the print file opened at start-up: kOk, or why the run ended there.
  HostStatus PrintFileStatus = HostStatus::kOk;
  // The critical error that ended a batch run because no key was left to
  // answer it; empty otherwise.
  std::string UnansweredError;
  // Host milliseconds when the screen was last shown or a key was last taken.
  uint64_t QuietSinceMs = 0;
};

// Feeds the print file reader from the project's print file. Blocks read in
// sequence come from one larger host read; any other block is read afresh,
// so a redraw (which starts again at block 0) sees the file as it is now.
//
// Between two blocks a long scan shows its progress (Planx::ShowProgress),
// and a termination signal ends the scan as the end of the file would: the
// program goes on to its next key wait, which takes the exit path. Nothing
// here leaves the program by itself, so no exception of the exit path passes
// through the reader.
//
// Other threads may read the file at the same time through ReadAt, which
// goes to the host directly: a read error there is only reported, and the
// reading is done again through ReadBlock, which takes it to the
// critical-error handler.
class DosPrintSource : public PrintFileSource, public SharedPrintFile {
 public:
  explicit DosPrintSource(Planx& planx) : planx_(planx) {}
  size_t ReadBlock(uint32_t number, uint8_t* buffer) override;
  void PageSkipped() override;
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count, size_t* got) override;
  // The version of the print file as it is now (see Host::SettledVersion);
  // true when it is settled.
  bool Version(FileVersion* version);

 private:
  static constexpr uint32_t kWindowBlocks = 16;
  Planx& planx_;
  uint8_t window_[kWindowBlocks * kBlockSize];
  uint32_t window_first_ = 0;   // the block at the start of the window
  size_t window_bytes_ = 0;     // bytes of the file in the window
  bool window_valid_ = false;
  uint32_t last_block_ = 0;     // the block served last
};

class Planx {
 public:
  explicit Planx(Host& host);
  Planx(const Planx&) = delete;
  Planx& operator=(const Planx&) = delete;

  // Runs the program on the command-line file name `project` (may be empty)
  // and returns the process's return code.
  int Run(std::string_view project);

  // Shows the screen buffer on the host.
  void Present();

  // During long work: shows the screen, with the clock brought up to date,
  // once kProgressIntervalMs have passed since it was last shown or a key was
  // last taken. Work shorter than that shows nothing more.
  void ShowProgress();
  // A key has been taken: the work it starts counts its time from now.
  void KeyTaken();
  static constexpr uint64_t kProgressIntervalMs = 250;

  uint8_t DataBaseColour() { return status.DataBaseColour(); }
  uint8_t FormatColour() { return status.FormatColour(); }
  uint8_t HelpColour() { return status.HelpColour(); }
  uint8_t KeyboardColour() { return status.KeyboardColour(); }

  Host& host;
  Screen screen;
  ShellState shell;
  ProjectFiles files;
  FieldEntryState entry;
  CommandFileState command;
  ClockState clock;
  StatusRecord status;
  ConfigState config;
  OutputState output;
  PrintState print;
  ChartState chart;
  JobState job;
  DosPrintSource print_source;
  PrintFileReader reader;
};

}  // namespace planx
