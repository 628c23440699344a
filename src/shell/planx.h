// The program: one object that owns the state of every subsystem, the
// services built over that state and the host it runs on. Only the frames
// (the charts, help, configuration, the dispatcher, start-up and exit) take
// it whole; each service below them is handed, when it is built here, the
// state and the other services it works with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "charts/chart_state.h"
#include "console/command_file.h"
#include "console/field_entry.h"
#include "dos/critical_error.h"
#include "dos/dos.h"
#include "dos/end_request.h"
#include "dos/exit_code.h"
#include "host/host.h"
#include "host/keys.h"
#include "output/output_unit.h"
#include "output/print_command.h"
#include "report/clock.h"
#include "report/piece_scan.h"
#include "report/print_file_reader.h"
#include "screen/display.h"
#include "screen/screen_writer.h"
#include "settings/configuration.h"
#include "settings/status_file.h"
#include "shell/frame_table.h"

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

struct ShellState {
  ProjectName project;
  planx::ExitCode exit_code;
  bool terminating = false;
  int current_frame_key = 0;  // 0: no frame waits
  bool frame_entered = false;
  bool fixup_active = false;
  FieldEntryState saved_entry;  // the field entry that received F3
  // How the print file opened at start-up: kOk, or why the run ended there.
  DosResult print_file_status = DosResult::kOk;
  // The frame key that starts the waiting frame again when the print file
  // changes on disk (--watch), or 0 while the wait is not one that may be
  // cut short so: set only around a chart's, the notes' or the name
  // entry's own wait, never during the dispatcher's work inside it.
  int restart_key = 0;
  // The frame being entered is that restart: it keeps its scale and goes
  // back down to its scroll position.
  bool restarting = false;
};

// Feeds the print file reader from the project's print file. Blocks read in
// sequence come from one larger host read; any other block is read afresh,
// so a redraw (which starts again at block 0) sees the file as it is now.
//
// Between two blocks a long scan shows its progress (Display::ShowProgress),
// and a termination signal or a requested end (a critical error answered
// with End) ends the scan as the end of the file would: the program goes on
// to its next key wait, which takes the exit path. Nothing here leaves the
// program, so no exception passes through the reader.
//
// Other threads may read the file at the same time through ReadAt, which
// goes to the host directly: a read error there is only reported, and the
// reading is done again through ReadBlock, which takes it to the
// critical-error handler.
class DosPrintSource : public PrintFileSource, public SharedPrintFile {
 public:
  DosPrintSource(Host& host, Dos& dos, DosFile& file, Display& display, const EndRequest& ends)
      : host_(host), dos_(dos), file_(file), display_(display), ends_(ends) {}
  size_t ReadBlock(uint32_t number, uint8_t* buffer) override;
  void PageSkipped() override;
  [[nodiscard]] bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count, size_t* got) override;
  // Counted again unless the file is the settled version counted last.
  [[nodiscard]] bool SizeAndLineFeeds(uint64_t* size, uint64_t* line_feeds) override;
  // The version of the print file as it is now (see Host::SettledVersion);
  // true when it is settled.
  [[nodiscard]] bool Version(FileVersion* version);

 private:
  static constexpr uint32_t kWindowBlocks = 16;
  Host& host_;
  Dos& dos_;
  DosFile& file_;
  Display& display_;
  const EndRequest& ends_;
  uint8_t window_[kWindowBlocks * kBlockSize];
  uint32_t window_first_ = 0;  // the block at the start of the window
  size_t window_bytes_ = 0;    // bytes of the file in the window
  bool window_valid_ = false;
  uint32_t last_block_ = 0;  // the block served last
  // The LFs counted last, and the settled version they were counted in.
  bool counted_settled_ = false;
  FileVersion counted_version_;
  uint64_t counted_size_ = 0;
  uint64_t counted_line_feeds_ = 0;
};

class Planx;

// The frames' side of field entry: keys go to the dispatcher, the end to
// the exit path.
class Frames final : public FrameHook {
 public:
  explicit Frames(Planx& planx) : planx_(planx) {}
  bool Dispatch(int key) override;
  [[noreturn]] void Leave() override;
  void RestartOnFileChange() override;

 private:
  Planx& planx_;
};

// The plain state of the program: the host it runs on and the state of each
// subsystem. It is a base of Planx, so it is whole before the first service
// is built over it and outlives the last one, whatever order either is
// declared in.
struct ProgramState {
  explicit ProgramState(Host& h) : host(h) {}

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
};

class Planx : public ProgramState {
 public:
  explicit Planx(Host& host);
  // Ends any reading ahead before the print source it reads goes.
  Planx(const Planx&) = delete;
  Planx& operator=(const Planx&) = delete;

  // Runs the program on the command-line file name `project` (may be empty)
  // and returns the process's return code.
  int Run(std::string_view project);

  static constexpr uint64_t kProgressIntervalMs = Display::kProgressIntervalMs;

  uint8_t DataBaseColour() { return status.DataBaseColour(); }
  uint8_t FormatColour() { return status.FormatColour(); }
  uint8_t HelpColour() { return status.HelpColour(); }
  uint8_t KeyboardColour() { return status.KeyboardColour(); }

  // The services, each handed what it works with by the constructor. A
  // service is handed only the state and the services above it here: the
  // constructor builds them in this order and names each in its
  // initializer list, and the compiler refuses a declaration order that
  // differs from that list (planx.cpp).
  EndRequest ends;
  Display display;
  KeySource keys;
  CriticalErrorHandler critical_errors;
  Dos dos;
  CommandFile command_file;
  Frames frames;
  FieldEntryServices field_entry;
  OutputUnit output_unit;
  PrintCommand print_command;
  DosPrintSource print_source;
  PrintFileReader reader;
  // The summary's page rows read ahead for a print continuation, on threads
  // of its own that read through print_source: declared after it, so that
  // the threads are joined before the print source goes.
  PageRowsAhead rows_ahead;
};

// Field entry and its keyboard as the frames use them.
inline FieldResult FieldEntry(Planx& planx, uint8_t* text, int row, int column, int length) {
  return FieldEntry(planx.field_entry, text, row, column, length);
}
inline void FlushKeyboard(Planx& planx) { FlushKeyboard(planx.field_entry); }
inline void Beep(Planx& planx) { Beep(planx.field_entry); }

// The print commands as the frames use them: F2 prints only where the
// frame table says so (where a chart or the notes wait).
inline void PrintScreen(Planx& planx) {
  PrintScreen(planx.print_command, PrintsWhere(planx.shell.current_frame_key));
}
inline void PrintBottomRow(Planx& planx) { PrintBottomRow(planx.print_command); }
inline void PrintJobFinished(Planx& planx) { PrintJobFinished(planx.print_command); }
[[noreturn]] inline void Fixup(Planx& planx) { Fixup(planx.print_command); }

}  // namespace planx
