// planx: charts the schedule report of one project on the terminal, or in a
// batch run without one.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/command_file.h"
#include "host/batch_host.h"
#include "host/options.h"
#include "host/terminal_host.h"
#include "shell/planx.h"

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// After the terminal is restored the screen is gone; a failed start-up says
// in one line why it ended.
void ReportStartUpFailure(int code, const std::string& project) {
  if (code & 8) std::fprintf(stderr, "planx: there is not enough main storage to run PLANX\n");
  if ((code & 6) == 6)
    std::fprintf(stderr, "planx: the project print file was not found (%s)\n", project.c_str());
}

// A batch run has nobody to press Esc: a replay that never ends stops the
// run, and says so.
void ReportEndlessReplay(int code) {
  if (code >= 128 || (code & planx::kEndlessReplayExitCode) == 0) return;
  std::fprintf(stderr,
               "planx: the command file was stopped after %d laps of its loops (or %u KiB "
               "read without a jump): nothing ends its replay in a batch run\n",
               planx::kLapsWithoutKeys, planx::kEndlessReplayBytes / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace planx;
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("planx %s\n", PLANX_VERSION);
    return 0;
  }
  std::string name;
  SplitProjectPath(options.project, &options.system.default_directory, &name);
  if (!options.system.default_directory.empty() && !IsDirectory(options.system.default_directory)) {
    std::fprintf(stderr, "planx: no such directory: %s\n", options.system.default_directory.c_str());
    return 6;
  }

  if (options.batch) {
    BatchHost host(options.system, DecodeKeyText(options.keys));
    int code;
    {
      Planx program(host);
      code = program.Run(name);
    }
    host.CloseAll();
    std::string output = host.Output(options.batch_output);
    std::fwrite(output.data(), 1, output.size(), stdout);
    ReportEndlessReplay(code);
    return code;
  }

  int code;
  {
    TerminalOptions terminal;
    terminal.mono = options.mono;
    TerminalHost host(options.system, terminal);
    if (!host.Start()) {
      std::fprintf(stderr, "planx: standard input is not a terminal (use --batch to run without one)\n");
      return 1;
    }
    Planx program(host);
    code = program.Run(name);
    host.CloseAll();
  }
  ReportStartUpFailure(code, options.project.empty() ? "PROJECT.PRT" : options.project + ".PRT");
  return code;
}
