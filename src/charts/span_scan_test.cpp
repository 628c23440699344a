// The span scans in pieces against one plain reading of the same file.
#include <gtest/gtest.h>

#include <random>
#include <string>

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

TEST(SpanScanPieces, FindWhatOnePlainReadingFinds) {
  std::mt19937 rng(8715);
  for (int file = 0; file < 300; ++file) {
    const std::string data = PagedFile(rng);
    SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(data.size()) + " bytes");
    ASSERT_EQ(fuzz::CheckPieceScans(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
              "");
  }
}

}  // namespace
}  // namespace planx
