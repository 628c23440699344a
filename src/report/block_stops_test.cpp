#include "report/block_stops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace planx {
namespace {

constexpr int kBlock = 4096;

// What every marker must give: bit i of word w for byte 64 w + i.
void ExpectedStops(const uint8_t* block, uint64_t* bits) {
  std::memset(bits, 0, 64 * sizeof *bits);
  for (int i = 0; i < kBlock; ++i) {
    if (block[i] < 0x20 || block[i] == 0x5C) bits[i / 64] |= uint64_t{1} << (i % 64);
  }
}

void ExpectAllMarkersAgree(const uint8_t* block, const std::string& what) {
  uint64_t expected[64];
  ExpectedStops(block, expected);
  for (const NamedBlockStopMarker& marker : RunnableBlockStopMarkers()) {
    uint64_t bits[64];
    std::memset(bits, 0xA5, sizeof bits);
    marker.mark(block, bits);
    for (int word = 0; word < 64; ++word) {
      ASSERT_EQ(bits[word], expected[word]) << marker.name << ", " << what << ", word " << word;
    }
  }
}

TEST(BlockStops, EveryMarkerMarksEveryByteValueAtEveryPlaceOfAWord) {
  // Each byte value in each of the 64 places of a word (and so in each lane
  // of the wider registers), the rest plain text or all stops.
  for (const uint8_t background : {uint8_t{'A'}, uint8_t{0x0D}}) {
    uint8_t block[kBlock];
    for (int value = 0; value < 256; ++value) {
      std::memset(block, background, sizeof block);
      for (int place = 0; place < 64; ++place)
        block[64 * place + place] = static_cast<uint8_t>(value);
      ExpectAllMarkersAgree(block, "value " + std::to_string(value));
    }
  }
}

TEST(BlockStops, EveryMarkerAgreesOnRandomBlocks) {
  std::mt19937 random(20270102);
  uint8_t block[kBlock];
  for (int round = 0; round < 200; ++round) {
    // Mostly text with some line ends, or any bytes at all.
    const bool any = round % 4 == 0;
    for (uint8_t& b : block) {
      const unsigned r = random();
      b = any           ? static_cast<uint8_t>(r)
          : r % 40 == 0 ? "\r\n\t\\\x0c\x02"[r % 6]
                        : static_cast<uint8_t>(0x20 + r % 95);
    }
    ExpectAllMarkersAgree(block, "round " + std::to_string(round));
  }
}

TEST(BlockStops, ThePortableMarkerIsAlwaysThereAndTheFastestIsTheLast) {
  const auto markers = RunnableBlockStopMarkers();
  ASSERT_FALSE(markers.empty());
  EXPECT_STREQ(markers.front().name, "portable");
  EXPECT_EQ(FastestBlockStopMarker(), markers.back().mark);
}

}  // namespace
}  // namespace planx
