// planx: charts the schedule report of one project on the terminal, or in a
// batch run without one.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
// in one line why it ended. `print_file` is how the print file opened.
void ReportStartUpFailure(int code, planx::HostStatus print_file, const std::string& project) {
  if (code & 8) std::fprintf(stderr, "planx: there is not enough main storage to run PLANX\n");
  if ((code & 6) != 6) return;
  if (print_file == planx::HostStatus::kRefused) {
    std::fprintf(stderr, "planx: the project print file cannot be read: permission denied (%s)\n",
                 project.c_str());
  } else if (print_file == planx::HostStatus::kNotAFile) {
    std::fprintf(stderr, "planx: the project print file is not a regular file (%s)\n",
                 project.c_str());
  } else {
    std::fprintf(stderr, "planx: the project print file was not found (%s)\n", project.c_str());
  }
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
  if (!PlaceProject(&options, &name, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!options.system.default_directory.empty() && !IsDirectory(options.system.default_directory)) {
    std::fprintf(stderr, "planx: no such directory: %s\n", options.system.default_directory.c_str());
    return 6;
  }

  if (options.batch) {
    BatchHost host(options.system, options.keys);
    int code;
    {
      Planx program(host);
      code = program.Run(name);
    }
    host.CloseAll();
    std::string output = host.Output(options.batch_output);
    std::fwrite(output.data(), 1, output.size(), stdout);
    return code;
  }

  int code;
  HostStatus print_file;
  {
    TerminalOptions terminal;
    terminal.mono = options.mono;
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
    print_file = program.shell.PrintFileStatus;
    host.CloseAll();
  }
  ReportStartUpFailure(code, print_file,
                       options.project.empty() ? "PROJECT.PRT" : options.project + ".PRT");
  return code;
}
