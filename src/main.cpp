// planx: charts the schedule report of one project on the terminal, or in a
// batch run without one.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/command_file.h"
#include "dos/dos.h"
#include "dos/exit_code.h"
#include "host/batch_host.h"
#include "host/cp437.h"
#include "host/keys.h"
#include "host/options.h"
#include "host/posix_files.h"
#include "host/printer_port.h"
#include "host/process.h"
#include "host/replacing_file.h"
#include "host/terminal_host.h"
#include "report/export.h"
#include "shell/planx.h"
#include "shell/startup.h"

namespace {

// The title of the HTML page of a batch run: the project and the frame its
// screen belongs to.
std::string PageTitle(const planx::Planx& program) {
  using namespace planx;
  std::string title = "PLANX - ";
  for (const uint8_t c : program.shell.project.name) {
    if (c != ' ') AppendUtf8(&title, Cp437ToUnicode(c));
  }
  switch (program.shell.current_frame_key) {
    case key::kF1: return title + " - Help";
    case key::kF4: return title + " - Project summary";
    case key::kF5: return title + " - Resource allocation";
    case key::kF6: return title + " - Resource level";
    case key::kF7:
    case key::kF8: return title + " - Job chart";
    case key::kF9: return title + " - Job notes";
    case key::kF10: return title + " - Configuration";
    default: return title;
  }
}

// NO_COLOR, set and not empty, asks every program for no colour: as --mono.
bool NoColour() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

}  // namespace

namespace planx {
namespace {

// Where an export goes: the --output file, written whole or not at all, or
// standard output.
class ExportOutput final : public ExportSink {
 public:
  explicit ExportOutput(ReplacingFile* file) : file_(file) {}
  bool Write(const char* bytes, size_t count) override {
    return file_ != nullptr ? file_->Write(bytes, count, &error_)
                            : WriteAll(STDOUT_FILENO, bytes, count, &error_);
  }
  const std::string& error() const { return error_; }

 private:
  ReplacingFile* file_;
  std::string error_;
};

int OutputFailed(const Options& options, const std::string& reason) {
  const std::string name = options.output.empty() ? "the standard output" : options.output;
  std::fprintf(stderr, "planx: cannot write %s: %s\n", name.c_str(), reason.c_str());
  return 1;
}

// --export: the print file's activity lines as data, without a screen. The
// print file is looked for as the program looks for it; no other project
// file is opened, created or changed.
int RunExport(const Options& options, ExportFormat format, const std::string& name) {
  const ProjectName project = ParseProjectName(name);
  SystemHost host(options.system);
  const std::string stem = ProjectFileStem(host, project, name);
  const std::string file_name = stem + ".PRT";
  const std::string shown =
      PrintFileShownName(project.drive, options.system.default_directory, file_name);
  FileHandle handle = -1;
  const HostStatus opened =
      host.OpenFile(project.drive, file_name, OpenMode::kReadRegular, &handle);
  if (opened == HostStatus::kNotFound || opened == HostStatus::kNotAFile ||
      opened == HostStatus::kRefused) {
    const DosResult status = opened == HostStatus::kNotFound   ? DosResult::kNotFound
                             : opened == HostStatus::kNotAFile ? DosResult::kNotAFile
                                                               : DosResult::kRefused;
    std::fputs(PrintFileNote(status, shown, host.LastFileError()).c_str(), stderr);
    return ReturnCodeOf(ExitFlag::kPrintFile);
  }
  if (opened != HostStatus::kOk) {
    std::fprintf(stderr, "planx: the project print file cannot be opened: %s\n", shown.c_str());
    return ReturnCodeOf(ExitFlag::kCriticalError);
  }

  // Only the file's identity and size are wanted here, settled or not.
  FileVersion version;
  (void)host.SettledVersion(handle, &version);
  struct stat output_stat;
  if (!options.output.empty() && stat(options.output.c_str(), &output_stat) == 0 &&
      output_stat.st_dev == version.device && output_stat.st_ino == version.inode) {
    std::fprintf(stderr, "planx: --output %s is the project print file\n", options.output.c_str());
    return 2;
  }
  ReplacingFile file;
  std::string reason;
  if (!options.output.empty() && !file.Open(options.output, &reason))
    return OutputFailed(options, reason);
  ExportOutput output(options.output.empty() ? nullptr : &file);
  HostPrintFile print_file(host, handle);
  bool read_failed = false;
  const bool written = ExportActivitiesInPieces(print_file, version.size, format,
                                                ExportNames{stem, shown}, output, &read_failed);
  if (read_failed) {
    std::fprintf(stderr, "planx: the project print file could not be read to its end: %s\n",
                 shown.c_str());
    return ReturnCodeOf(ExitFlag::kCriticalError);
  }
  if (!written) return OutputFailed(options, output.error());
  if (!options.output.empty() && !file.Commit(&reason)) return OutputFailed(options, reason);
  return 0;
}

}  // namespace
}  // namespace planx

int main(int argc, char** argv) {
  using namespace planx;
  // An allocation that fails before the memory check of the start-up cannot
  // even be reported: the exception has no memory to be thrown in, and the
  // process ends in std::terminate. So the heap the start-up needs is tried
  // first, and a process that cannot have it ends as the memory check would.
  constexpr size_t kStartHeapBytes = 128 * 1024;
  void* start_heap = std::malloc(kStartHeapBytes);
  if (start_heap == nullptr) {
    std::fputs("planx: there is not enough main storage to run PLANX\n", stderr);
    return ReturnCodeOf(ExitFlag::kNoMemory);
  }
  std::free(start_heap);
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  for (int port = 0; port < 3; ++port) {
    if (!CheckPrinterTarget(options.system.printers[port], port, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  ExportFormat export_format = ExportFormat::kCsv;
  if (options.export_format && !ParseExportFormat(*options.export_format, &export_format)) {
    std::fprintf(stderr, "planx: --export wants csv or json, not \"%s\"\n",
                 options.export_format->c_str());
    return 2;
  }
  std::string name;
  if (!PlaceProject(&options, &name, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!options.system.default_directory.empty() && !IsDirectory(options.system.default_directory)) {
    std::fprintf(stderr, "planx: no such directory: %s\n",
                 options.system.default_directory.c_str());
    return ReturnCodeOf(ExitFlag::kPrintFile);
  }

  IgnoreBrokenPipesAndSizeLimits();
  if (options.export_format) return RunExport(options, export_format, name);
  // What ended a run that did not end normally goes to standard error: in a
  // terminal the screen is gone once the terminal is given back, and a
  // script reads it there.
  std::string note;
  if (options.batch) {
    BatchHost host(options.system, DecodeKeyText(options.keys), options.mono || NoColour());
    int code;
    std::string title;
    {
      Planx program(host);
      code = program.Run(name);
      note = EndNote(program, options.system.default_directory);
      title = PageTitle(program);
    }
    host.CloseAll();
    if (options.batch_output == BatchOutput::kSvg || options.batch_output == BatchOutput::kPng) {
      // A screen that could not be pictured ends the run as a failure.
      if (!host.WritePicture(options.batch_output, STDOUT_FILENO, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        code = 1;
      }
    } else {
      std::string output = host.Output(options.batch_output, title);
      std::fwrite(output.data(), 1, output.size(), stdout);
      std::fflush(stdout);
    }
    host.CopyPrinterMessages(STDERR_FILENO);
    std::fputs(note.c_str(), stderr);
    if (host.PrinterTimedOut() && code < 128) code |= ReturnCodeOf(ExitFlag::kPrinterTimeOut);
    return code;
  }

  int code;
  {
    const char* term = std::getenv("TERM");
    if (!CanPlaceCursor(term)) {
      const std::string named = term == nullptr ? "TERM is not set" : "TERM=" + std::string(term);
      std::fprintf(stderr,
                   "planx: %s: the terminal cannot place the cursor (use --batch to run "
                   "without one)\n",
                   named.c_str());
      return 1;
    }
    TerminalOptions terminal;
    terminal.mono = options.mono || NoColour();
    terminal.escape_delay_ms = EscapeDelayMs(std::getenv("ESCDELAY"));
    terminal.mouse = options.mouse;
    terminal.watch = options.watch;
    TerminalHost host(options.system, terminal);
    switch (host.Start()) {
      case TerminalStart::kStarted: break;
      case TerminalStart::kInputNotTerminal:
        std::fprintf(stderr,
                     "planx: standard input is not a terminal (use --batch to run without one)\n");
        return 1;
      case TerminalStart::kOutputNotTerminal:
        std::fprintf(
            stderr, "planx: standard output is not a terminal (--batch writes the screen to it)\n");
        return 1;
    }
    Planx program(host);
    code = program.Run(name);
    host.CloseAll();
    note = EndNote(program, options.system.default_directory);
    // What the spooler or a printer command said goes to the terminal once
    // it is given back.
    host.Shutdown();
    host.CopyPrinterMessages(STDERR_FILENO);
  }
  std::fputs(note.c_str(), stderr);
  return code;
}
