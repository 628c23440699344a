// The command line of the planx executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/system_host.h"

namespace planx {

enum class BatchOutput { kText, kAnsi, kHtml, kSvg, kPng };

struct Options {
  SystemHostOptions system;
  bool mono = false;
  bool mouse = true;   // --no-mouse: the terminal keeps the mouse to itself
  bool watch = false;  // --watch: charts follow changes of the print file
  bool batch = false;
  BatchOutput batch_output = BatchOutput::kText;
  std::string keys;  // --keys, written as in a command file
  // --export FORMAT: the activity lines as data, no screen; --output FILE:
  // where they go instead of standard output.
  std::optional<std::string> export_format;
  std::string output;
  bool help = false;
  bool version = false;
  std::string project;  // the PROJECT argument as given
};

// A batch run's printer that takes no byte for this long gives up its print
// (--timeout changes it, 0 never gives up); a terminal has Esc.
constexpr int kBatchPrinterTimeoutSeconds = 60;

// Parses argv[1..] with getopt_long: options and PROJECT in any order, a
// value as the next argument or after '=', long names shortened to any
// unambiguous beginning. After "--" every argument is the PROJECT, even one
// that begins with "-". False with `*error` set to one line for an unknown
// or ambiguous option, a missing or unwanted value, a malformed value, a
// printer port given twice, or options that exclude each other.
[[nodiscard]] bool ParseOptions(const std::vector<std::string>& arguments, Options* options,
                                std::string* error);

// Splits PROJECT into the directory for the default drive ("" for the
// current one) and the file name that names the project.
void SplitProjectPath(const std::string& project, std::string* directory, std::string* name);

// The default drive, C, is the project's directory: the directory part of
// PROJECT, or the directory of --drive C=DIR. Sets the default drive's
// directory and `*name`, the file name that names the project. False with
// `*error` set when both give a directory.
[[nodiscard]] bool PlaceProject(Options* options, std::string* name, std::string* error);

extern const char kUsage[];

// What --version prints: the name and version on the first line, then the
// copyright and the licence.
std::string VersionText();

}  // namespace planx
