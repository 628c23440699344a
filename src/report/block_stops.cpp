#include "report/block_stops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLANX_WIDE_REGISTERS 1
#else
#define PLANX_WIDE_REGISTERS 0
#endif

namespace planx {

namespace {

constexpr int kWords = 4096 / 64;

// The bits of the 64 bytes at `p` that are below 20h or a backslash (bit i
// for byte i).
uint64_t ControlOrBackslashBits(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i below_blank = _mm_set1_epi8(0x1F);
  const __m128i backslash = _mm_set1_epi8(0x5C);
  uint64_t bits = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    // A byte is below 20h exactly when the smaller of it and 1Fh is itself.
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(bytes, below_blank), bytes),
                                      _mm_cmpeq_epi8(bytes, backslash));
    bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
  }
  return bits;
#else
  uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) bits |= uint64_t{p[i] < 0x20 || p[i] == 0x5C} << i;
  return bits;
#endif
}

// ControlOrBackslashBits for each 64 bytes of a block, into `bits`.
void MarkBlockStops(const uint8_t* block, uint64_t* bits) {
  for (int word = 0; word < kWords; ++word) bits[word] = ControlOrBackslashBits(block + 64 * word);
}

#if PLANX_WIDE_REGISTERS
// The same with the wider registers of the processors that have them; the
// reading of every block starts here.
__attribute__((target("avx2"))) void MarkBlockStopsAvx2(const uint8_t* block, uint64_t* bits) {
  const __m256i below_blank = _mm256_set1_epi8(0x1F);
  const __m256i backslash = _mm256_set1_epi8(0x5C);
  for (int word = 0; word < kWords; ++word) {
    uint64_t word_bits = 0;
    for (int half = 0; half < 2; ++half) {
      const __m256i bytes =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 64 * word + 32 * half));
      const __m256i hits =
          _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(bytes, below_blank), bytes),
                          _mm256_cmpeq_epi8(bytes, backslash));
      word_bits |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hits))} << (32 * half);
    }
    bits[word] = word_bits;
  }
}

__attribute__((target("avx512bw"))) void MarkBlockStopsAvx512(const uint8_t* block,
                                                              uint64_t* bits) {
  const __m512i below_blank = _mm512_set1_epi8(0x1F);
  const __m512i backslash = _mm512_set1_epi8(0x5C);
  for (int word = 0; word < kWords; ++word) {
    const __m512i bytes = _mm512_loadu_si512(block + 64 * word);
    bits[word] =
        _mm512_cmple_epu8_mask(bytes, below_blank) | _mm512_cmpeq_epi8_mask(bytes, backslash);
  }
}
#endif

}  // namespace

std::vector<NamedBlockStopMarker> RunnableBlockStopMarkers() {
  std::vector<NamedBlockStopMarker> markers{{"portable", MarkBlockStops}};
#if PLANX_WIDE_REGISTERS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) markers.push_back({"avx2", MarkBlockStopsAvx2});
  if (__builtin_cpu_supports("avx512bw")) markers.push_back({"avx512bw", MarkBlockStopsAvx512});
#endif
  return markers;
}

BlockStopMarker FastestBlockStopMarker() { return RunnableBlockStopMarkers().back().mark; }

}  // namespace planx
