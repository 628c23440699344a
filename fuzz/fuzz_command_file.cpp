// The command file replayed over a small print file, with no key typed.
#include <cstdio>
#include <cstdlib>

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static planx::fuzz::Workspace workspace;
  const std::string error = planx::fuzz::CheckCommandFile(workspace, data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz_command_file: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
