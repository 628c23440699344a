#include "host/options.h"

#include <cstdio>

namespace planx {

const char kUsage[] =
    "usage: planx [options] [PROJECT]\n"
    "\n"
    "Charts the schedule report PROJECT.PRT (default PROJECT.PRT in the current\n"
    "directory). PROJECT may carry a directory: planx ~/plans/HOUSE.\n"
    "\n"
    "  --drive L=DIR       let drive letter L stand for directory DIR (C=DIR: the\n"
    "                      project's directory, for a PROJECT without one)\n"
    "  --printer N=TARGET  printer port N (0-2): a file or device path (raw\n"
    "                      bytes), lp: or lp:QUEUE (the spooler, given a PDF),\n"
    "                      pdf:FILE, lp-letter:, pdf-letter:FILE (Letter, not\n"
    "                      A4), |COMMAND (raw bytes) or none\n"
    "  --mono              monochrome display\n"
    "  --no-mouse          leave the mouse to the terminal (no wheel, no clicks)\n"
    "  --watch             redraw a chart when the print file changes on disk\n"
    "  --clock \"YYYY-MM-DD HH:MM:SS\"  start the clock at this moment\n"
    "  --batch             run without a terminal; print the final screen\n"
    "  --keys TEXT         keys for a batch run, read as a command file is\n"
    "                      (\\0> is F4, \\0H cursor up)\n"
    "  --ansi              batch output with colours\n"
    "  --html              batch output as one HTML page\n"
    "  --export FORMAT     write the activity lines as csv or json, no screen\n"
    "  --output FILE       --export writes FILE (whole or not at all), not\n"
    "                      standard output\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "  --                  the end of the options: a PROJECT may then begin with -\n";

namespace {

bool ParseClock(const std::string& text, HostTime* time) {
  int year, month, day, hour, minute, second;
  char tail;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                  &second, &tail) != 6)
    return false;
  if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
    return false;
  *time = HostTime{year, month, day, hour, minute, second};
  return true;
}

// "L=DIR" with a letter A to Z.
bool ParseDrive(const std::string& text, int* letter, std::string* directory) {
  if (text.size() < 3 || text[1] != '=') return false;
  char c = text[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (c < 'A' || c > 'Z') return false;
  *letter = c - 'A';
  *directory = text.substr(2);
  return true;
}

bool ParsePrinter(const std::string& text, int* port, std::string* target) {
  if (text.size() < 3 || text[1] != '=' || text[0] < '0' || text[0] > '2') return false;
  *port = text[0] - '0';
  *target = text.substr(2);
  return true;
}

}  // namespace

namespace {

bool TakeProject(const std::string& argument, Options* options, std::string* error) {
  if (!options->project.empty()) {
    *error = "planx: one project only, not also \"" + argument + "\"";
    return false;
  }
  options->project = argument;
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options* options,
                  std::string* error) {
  bool keys_given = false, ansi_given = false, html_given = false, options_ended = false;
  bool terminal_given = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended) {
      if (!TakeProject(argument, options, error)) return false;
      continue;
    }
    auto value = [&](std::string* out) {
      if (i + 1 >= arguments.size()) {
        *error = "planx: " + argument + " needs a value";
        return false;
      }
      *out = arguments[++i];
      return true;
    };
    std::string text;
    if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      options->help = true;
    } else if (argument == "--version") {
      options->version = true;
    } else if (argument == "--mono") {
      options->mono = true;
    } else if (argument == "--no-mouse") {
      options->mouse = false;
      terminal_given = true;
    } else if (argument == "--watch") {
      options->watch = true;
      terminal_given = true;
    } else if (argument == "--batch") {
      options->batch = true;
    } else if (argument == "--ansi") {
      options->batch_output = BatchOutput::kAnsi;
      ansi_given = true;
    } else if (argument == "--html") {
      options->batch_output = BatchOutput::kHtml;
      html_given = true;
    } else if (argument == "--export") {
      if (!value(&text)) return false;
      options->export_format = text;
    } else if (argument == "--output") {
      if (!value(&options->output)) return false;
      if (options->output.empty()) {
        *error = "planx: --output needs a file name";
        return false;
      }
    } else if (argument == "--keys") {
      if (!value(&options->keys)) return false;
      keys_given = true;
    } else if (argument == "--clock") {
      if (!value(&text)) return false;
      HostTime time;
      if (!ParseClock(text, &time)) {
        *error = "planx: --clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"";
        return false;
      }
      options->system.clock_start = time;
    } else if (argument == "--drive") {
      if (!value(&text)) return false;
      int letter;
      std::string directory;
      if (!ParseDrive(text, &letter, &directory)) {
        *error = "planx: --drive wants L=DIR with a letter A to Z, not \"" + text + "\"";
        return false;
      }
      options->system.drives[letter] = directory;
    } else if (argument == "--printer") {
      if (!value(&text)) return false;
      int port;
      std::string target;
      if (!ParsePrinter(text, &port, &target)) {
        *error = "planx: --printer wants N=TARGET with a port 0 to 2, not \"" + text + "\"";
        return false;
      }
      options->system.printers[port] = target;
    } else if (argument.size() > 1 && argument[0] == '-') {
      *error = "planx: unknown option " + argument + " (planx --help lists the options)";
      return false;
    } else if (!TakeProject(argument, options, error)) {
      return false;
    }
  }
  if (ansi_given && html_given) {
    *error = "planx: --ansi and --html exclude each other: choose one";
    return false;
  }
  if (terminal_given && options->batch) {
    *error = "planx: --no-mouse and --watch are for a terminal, not --batch";
    return false;
  }
  if (options->export_format && (options->batch || terminal_given)) {
    *error = "planx: --export runs without a screen: not with --batch, --no-mouse or --watch";
    return false;
  }
  if (!options->output.empty() && !options->export_format) {
    *error = "planx: --output goes with --export";
    return false;
  }
  if ((keys_given || ansi_given || html_given) && !options->batch) {
    *error = "planx: --keys, --ansi and --html go with --batch";
    return false;
  }
  return true;
}

void SplitProjectPath(const std::string& project, std::string* directory, std::string* name) {
  size_t slash = project.find_last_of('/');
  if (slash == std::string::npos) {
    directory->clear();
    *name = project;
    return;
  }
  *directory = slash == 0 ? "/" : project.substr(0, slash);
  *name = project.substr(slash + 1);
}

bool PlaceProject(Options* options, std::string* name, std::string* error) {
  SystemHostOptions& system = options->system;
  SplitProjectPath(options->project, &system.default_directory, name);
  constexpr int kDriveC = 'C' - 'A';
  const auto drive_c = system.drives.find(kDriveC);
  if (drive_c == system.drives.end()) return true;
  if (!system.default_directory.empty()) {
    *error = "planx: drive C is the project's directory: give it in PROJECT or as --drive C=DIR, "
             "not both";
    return false;
  }
  system.default_directory = drive_c->second;
  return true;
}

}  // namespace planx
