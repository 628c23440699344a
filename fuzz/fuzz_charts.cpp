// The print file through every chart: the first byte picks a key script,
// the rest is the project's print file.
#include <cstdio>
#include <cstdlib>

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static planx::fuzz::Workspace workspace;
  const std::string error = planx::fuzz::CheckCharts(workspace, data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz_charts: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
