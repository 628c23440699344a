// planx: charts the schedule report of one project on the terminal, or in a
// batch run without one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/command_file.h"
#include "host/batch_host.h"
#include "host/cp437.h"
#include "host/keys.h"
#include "host/options.h"
#include "host/posix_files.h"
#include "host/printer_port.h"
#include "host/process.h"
#include "host/terminal_host.h"
#include "shell/exit_code.h"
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
  switch (program.shell.CurrentFrameKey) {
    case key::kF1: return title + " - Help";
    case key::kF4: return title + " - Project summary";
    case key::kF5: return title + " - Resource allocation";
    case key::kF6: return title + " - Resource level";
    case key::kF7: case key::kF8: return title + " - Job chart";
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
  std::string name;
  if (!PlaceProject(&options, &name, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!options.system.default_directory.empty() && !IsDirectory(options.system.default_directory)) {
    std::fprintf(stderr, "planx: no such directory: %s\n", options.system.default_directory.c_str());
    return ReturnCodeOf(ExitFlag::kPrintFile);
  }

  IgnoreBrokenPipesAndSizeLimits();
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
      case TerminalStart::kStarted:
        break;
      case TerminalStart::kInputNotTerminal:
        std::fprintf(stderr, "planx: standard input is not a terminal (use --batch to run without one)\n");
        return 1;
      case TerminalStart::kOutputNotTerminal:
        std::fprintf(stderr,
                     "planx: standard output is not a terminal (--batch writes the screen to it)\n");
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
