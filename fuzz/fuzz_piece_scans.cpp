// The span scans in pieces against one plain reading of the same print
// file: the input is the print file, read in one form chosen by its size.
#include <cstdio>
#include <cstdlib>

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string error =
      planx::fuzz::CheckPieceScans(data, size, planx::fuzz::PieceScanForms::kOneBySize);
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz_piece_scans: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
