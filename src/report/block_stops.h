// The bits of a 4096-byte block of the print file that mark its bytes below
// 20h and its backslashes: where the print file reader's runs of ordinary
// bytes end, and where its line searches stop. Made for every block read, so
// they are made with the widest registers the processor has.
#pragma once

#include <cstdint>
#include <vector>

namespace planx {

// Sets bit i of bits[w] (64 words) exactly when byte 64 w + i of the
// 4096-byte `block` is below 20h or a backslash.
using BlockStopMarker = void (*)(const uint8_t* block, uint64_t* bits);

struct NamedBlockStopMarker {
  const char* name;
  BlockStopMarker mark;
};

// The markers this processor can run, from the portable one to the widest.
std::vector<NamedBlockStopMarker> RunnableBlockStopMarkers();

// The last of RunnableBlockStopMarkers.
BlockStopMarker FastestBlockStopMarker();

}  // namespace planx
