// The span scans in pieces against one plain reading of the same file.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "charts/chart_frame.h"
#include "charts/span_scan.h"
#include "fuzz_harness.h"

namespace planx {
namespace {

// Print files of pages of activity lines, lines longer than a report line,
// TABs, NUL, dropped bytes and page ends of every kind, often short lines
// before their form feeds, so that they can be cut into many pieces.
std::string PagedFile(std::mt19937& rng) {
  static const char* const kLines[] = {
      "03/10/87 08:00 03/10/87 10:00 JOB\r\n", "03/09/87*07:30 03/11/87*09:00*X\r\n",
      "12/31/86 23:59 01/01/91 00:00\r\n",     "\t03/10/87\t08:00\r\n",
      "ACTIVITIES FOR CRANE\r\n",              "activities for crew\r\n",
      "ACTIVITIES SUB TOTAL\r\n",              "\r\n",
      "\f", "\\", "\x02", "\r\n\f", "\x1b" "E", "\0"};
  std::string data;
  const size_t size = rng() % 9000;
  while (data.size() < size) {
    const uint32_t r = rng() % 10;
    if (r == 0) {  // often a line that fills up just before its form feed
      data += std::string(100 + rng() % 100, 'L') + (rng() % 2 ? "\f" : "");
    } else if (r == 1) {
      data += static_cast<char>(rng());
    } else {
      const char* line = kLines[rng() % std::size(kLines)];
      data += line[0] == 0 ? std::string(1, '\0') : std::string(line);
    }
  }
  return data;
}

// Texts that differ in one column or in none, with bytes of every value
// (the scans compare whatever stands in those columns).
TEST(SpanScanCompare, QuickComparisonOrdersAsCompareSpanTexts) {
  std::mt19937 rng(1314);
  for (int pair = 0; pair < 20000; ++pair) {
    uint8_t a[kGraphStartLength], b[kGraphStartLength];
    for (uint8_t& byte : a) byte = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : '0' + rng() % 3);
    std::memcpy(b, a, sizeof a);
    const int column = static_cast<int>(rng() % (kGraphStartLength + 1));
    if (column < kGraphStartLength) b[column] = static_cast<uint8_t>(rng());
    if (rng() % 4 == 0) b[rng() % kGraphStartLength] = static_cast<uint8_t>(rng());
    ASSERT_EQ(CompareSpanTextsQuickly(a, b), CompareSpanTexts(a, b)) << "pair " << pair;
    ASSERT_EQ(CompareSpanTextsQuickly(b, a), CompareSpanTexts(b, a)) << "pair " << pair;
  }
}

TEST(SpanScanPieces, FindWhatOnePlainReadingFinds) {
  std::mt19937 rng(8715);
  for (int file = 0; file < 1200; ++file) {
    const std::string data = PagedFile(rng);
    SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(data.size()) + " bytes");
    ASSERT_EQ(fuzz::CheckPieceScans(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
              "");
  }
}

}  // namespace
}  // namespace planx
