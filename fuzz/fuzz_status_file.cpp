// The status file: header line and colours, drawn by every frame.
#include <cstdio>
#include <cstdlib>

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static planx::fuzz::Workspace workspace;
  const std::string error = planx::fuzz::CheckStatusFile(workspace, data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz_status_file: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
