// The span scans in pieces against one plain reading of the same file.
#include "charts/span_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "charts/chart_frame.h"
#include "fuzz_harness.h"

namespace planx {
namespace {

// Print files of pages of activity lines, lines longer than a report line,
// TABs, NUL, dropped bytes and page ends of every kind, often short lines
// before their form feeds, so that they can be cut into many pieces.
std::string PagedFile(std::mt19937& rng) {
  // clang-format off
  static const char* const kLines[] = {
      "03/10/87 08:00 03/10/87 10:00 JOB\r\n", "03/09/87*07:30 03/11/87*09:00*X\r\n",
      "12/31/86 23:59 01/01/91 00:00\r\n",     "\t03/10/87\t08:00\r\n",
      "ACTIVITIES FOR CRANE\r\n",              "activities for crew\r\n",
      "ACTIVITIES FOR HOIST\f",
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
  // clang-format on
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

// Activity lines taken in batches of every size give the span that the
// rule gives line by line: an earlier or equal start becomes the earliest,
// a later or equal finish the latest. The lines have few dates, so that
// equal ones are frequent, with markers that the comparison passes over:
// of equal ones the last one stays.
TEST(SpanScanCompare, ActivitiesTakenInBatchesGiveTheSpanOfTheRule) {
  std::mt19937 rng(606);
  auto text = [&rng](char* to) {
    std::snprintf(to, 15, "%02u/%02u/8%u%c%02u:%02u", 1 + static_cast<unsigned>(rng() % 2),
                  1 + static_cast<unsigned>(rng() % 2), static_cast<unsigned>(rng() % 2),
                  rng() % 2 ? '*' : ' ', 7 + static_cast<unsigned>(rng() % 2),
                  static_cast<unsigned>(rng() % 2) * 30);
  };
  for (int run = 0; run < 200; ++run) {
    std::vector<std::string> lines(1 + rng() % 60);
    for (std::string& line : lines) {
      char start[15], finish[15];
      text(start);
      text(finish);
      line = std::string(start) + " " + finish + " NAME";
    }
    Span expected;
    for (const std::string& line : lines) {
      const uint8_t* columns = reinterpret_cast<const uint8_t*>(line.data());
      if (!expected.found || CompareSpanTexts(columns, expected.earliest) <= 0)
        std::memcpy(expected.earliest, columns, kGraphStartLength);
      if (!expected.found || CompareSpanTexts(columns + 15, expected.latest) >= 0)
        std::memcpy(expected.latest, columns + 15, kGraphStartLength);
      expected.found = true;
      ++expected.lines;
    }
    Span span;
    std::vector<const uint8_t*> batch;
    for (size_t i = 0; i < lines.size(); ++i) {
      batch.push_back(reinterpret_cast<const uint8_t*>(lines[i].data()));
      if (i + 1 == lines.size() || rng() % 8 == 0) {
        TakeActivities(&span, batch.data(), static_cast<int>(batch.size()));
        batch.clear();
      }
    }
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_EQ(span.lines, expected.lines);
    ASSERT_EQ(std::string(span.earliest, span.earliest + 14),
              std::string(expected.earliest, expected.earliest + 14));
    ASSERT_EQ(std::string(span.latest, span.latest + 14),
              std::string(expected.latest, expected.latest + 14));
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
