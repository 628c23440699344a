// Terminal bytes through the key decoder; the byte FFh is a pause.
#include <cstdio>
#include <cstdlib>

#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string error = planx::fuzz::CheckKeyDecoder(data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz_key_decoder: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
