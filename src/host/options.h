// The command line of the planx executable.
#pragma once

#include <string>
#include <vector>

#include "host/system_host.h"

namespace planx {

enum class BatchOutput { kText, kAnsi, kHtml };

struct Options {
  SystemHostOptions system;
  bool mono = false;
  bool batch = false;
  BatchOutput batch_output = BatchOutput::kText;
  std::string keys;  // --keys, written as in a command file
  bool help = false;
  bool version = false;
  std::string project;  // the PROJECT argument as given
};

// Parses argv[1..]. False with `*error` set to one line for an unknown
// option or a malformed value.
bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error);

// Splits PROJECT into the directory for the default drive ("" for the
// current one) and the file name that names the project.
void SplitProjectPath(const std::string& project, std::string* directory, std::string* name);

extern const char kUsage[];

}  // namespace planx
