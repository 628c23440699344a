// Printer port 0 busy, failing, taking bytes and ending its jobs as the
// input says, while the charts print and the configuration frame ejects.
#include <cstdio>
#include <cstdlib>

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static planx::fuzz::Workspace workspace;
  const std::string error = planx::fuzz::CheckPrinter(workspace, data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz_printer: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
