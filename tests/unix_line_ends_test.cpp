// A print file with Unix line ends (LF alone, as a report comes out of a
// Unix tool) charts exactly as its twin with CR LF line ends.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/keys.h"
#include "scenario.h"

namespace planx {
namespace {

std::string DemoReport() {
  std::ifstream in(std::string(PLANX_SOURCE_DIR) + "/examples/DEMO.PRT", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The twin: every CR LF an LF.
std::string WithUnixLineEnds(const std::string& report) {
  std::string twin;
  for (size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\r' && i + 1 < report.size() && report[i + 1] == '\n') continue;
    twin += report[i];
  }
  return twin;
}

std::string Keys(int scan_code, int times = 1) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += Ext(scan_code);
  return keys;
}

// The screen after `keys` on `report`.
std::array<Cell, kVisibleCells> ScreenAfter(const std::string& report, const std::string& keys) {
  Scenario s;
  s.WriteFile("DEMO.PRT", report);
  s.host().Type("x" + keys);
  s.Run();
  return s.host().screens.back();
}

// One screen after each step of the keys of every chart: the twins give
// the same cells, characters and colours.
TEST(UnixLineEndsTest, EveryChartOfTheTwinsIsTheSameScreenForScreen) {
  const std::string report = DemoReport();
  ASSERT_NE(report.find("\r\n"), std::string::npos) << "the demo has CR LF line ends";
  const std::string twin = WithUnixLineEnds(report);
  ASSERT_EQ(twin.find('\r'), std::string::npos);
  ASSERT_LT(twin.size(), report.size() - 600) << "the twin is shorter by its CRs";
  const struct {
    const char* name;
    std::vector<std::string> steps;
  } cases[] = {
      {"summary",
       {Keys(key::kF4), Keys(key::kDown, 5), "+", Keys(key::kRight), Keys(key::kPgDn),
        Keys(key::kUp)}},
      {"allocation", {Keys(key::kF5), Keys(key::kPgDn), "-", Keys(key::kHome)}},
      {"level", {Keys(key::kF6), Keys(key::kDown, 3), "-", Keys(key::kTab)}},
      {"job chart", {Keys(key::kF7), "FRAMING - WALLS\r", Keys(key::kDown, 2), "+"}},
      {"job chart again", {Keys(key::kF7), "FOUND\r", Keys(key::kF8), Keys(key::kDown)}},
      {"notes", {Keys(key::kF7), "FRAMING\r", Keys(key::kF9), Keys(key::kDown, 2)}},
      {"all notes", {Keys(key::kF10), "N", Keys(key::kF9), "FRAMING\r", Keys(key::kPgDn)}},
      {"name list", {Keys(key::kF7), "NO SUCH JOB\r", "\r"}},
  };
  // The demo, and the demo after a first line longer than a block, so that
  // the line ends are told by a later block.
  const std::string long_line = std::string(kBlockSize + 700, '=') + "\r\n";
  const struct {
    const char* name;
    std::string report;
  } reports[] = {{"", report}, {"after a long first line: ", long_line + report}};
  for (const auto& r : reports) {
    const std::string lf = WithUnixLineEnds(r.report);
    for (const auto& c : cases) {
      std::string keys;
      for (size_t step = 0; step < c.steps.size(); ++step) {
        keys += c.steps[step];
        EXPECT_TRUE(ScreenAfter(lf, keys) == ScreenAfter(r.report, keys))
            << r.name << c.name << ", step " << step;
      }
    }
  }
  // Not a check that cannot fail: the steps show different screens.
  EXPECT_FALSE(ScreenAfter(report, Keys(key::kF4)) ==
               ScreenAfter(report, Keys(key::kF4) + Keys(key::kDown, 5)));
}

// Twins of which only one is a multiple of 4096 bytes long, the demo with a
// last page after it: the blanks after the last form feed make the same
// last row of the summary and the same last name of the list for both.
TEST(UnixLineEndsTest, TwinsOfWhichOneIsWholeBlocksChartAlike) {
  auto report_of = [](int tail) {
    return DemoReport() + "\fNOTES\r\n" + std::string(tail, 'n') + "\r\n\f";
  };
  auto blanks = [](size_t size) { return (kBlockSize - size % kBlockSize) % kBlockSize; };
  const struct {
    const char* name;
    bool (*fits)(size_t lf_blanks, size_t twin_blanks);
  } cases[] = {
      {"the LF file whole blocks", [](size_t lf, size_t twin) { return lf == 0 && twin >= 200; }},
      {"the CR LF file whole blocks",
       [](size_t lf, size_t twin) { return twin == 0 && lf >= 200; }},
  };
  const std::vector<std::string> steps = {Keys(key::kF4) + Keys(key::kDown, 150),
                                          Keys(key::kF7) + "NO SUCH JOB\r" + Keys(key::kPgDn)};
  for (const auto& c : cases) {
    int tail = 0;
    while (tail < 2 * kBlockSize && !c.fits(blanks(WithUnixLineEnds(report_of(tail)).size()),
                                            blanks(report_of(tail).size())))
      ++tail;
    ASSERT_LT(tail, 2 * kBlockSize) << c.name;
    const std::string report = report_of(tail);
    for (const std::string& keys : steps)
      EXPECT_TRUE(ScreenAfter(WithUnixLineEnds(report), keys) == ScreenAfter(report, keys))
          << c.name << ", keys " << keys.size();
  }
}

}  // namespace
}  // namespace planx
