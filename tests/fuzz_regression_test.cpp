// The inputs that the fuzz targets of fuzz/ found (minimised), and a few
// that guard what they nearly found, run through the same harness: each file
// under tests/fixtures/fuzz/<target>/ must pass its target's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_harness.h"

namespace planx::fuzz {
namespace {

constexpr double kHangSeconds = 10;

struct Target {
  const char* name;
  std::string (*check)(Workspace&, const uint8_t*, size_t);
};

std::string CheckKeys(Workspace&, const uint8_t* data, size_t size) {
  return CheckKeyDecoder(data, size);
}

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

const Target kTargets[] = {
    {"fuzz_charts", CheckCharts},
    {"fuzz_command_file", CheckCommandFile},
    {"fuzz_status_file", CheckStatusFile},
    {"fuzz_key_decoder", CheckKeys},
    {"fuzz_printer", CheckPrinter},
};

std::vector<std::filesystem::path> Inputs(const std::string& target) {
  std::vector<std::filesystem::path> inputs;
  std::error_code ignored;
  const std::filesystem::path folder =
      std::filesystem::path(PLANX_SOURCE_DIR) / "tests" / "fixtures" / "fuzz" / target;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class FuzzRegressionTest : public testing::TestWithParam<Target> {};

TEST_P(FuzzRegressionTest, EveryInputPassesItsChecks) {
  const Target& target = GetParam();
  const std::vector<std::filesystem::path> inputs = Inputs(target.name);
  ASSERT_FALSE(inputs.empty()) << "no inputs under tests/fixtures/fuzz/" << target.name;
  Workspace workspace;
  for (const std::filesystem::path& input : inputs) {
    const std::string bytes = Contents(input);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(target.check(workspace, reinterpret_cast<const uint8_t*>(bytes.data()),
                           bytes.size()),
              "")
        << input.filename();
    // A run that takes longer is a hang, as for the fuzzer (-timeout=10).
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), kHangSeconds) << input.filename();
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& target_info) {
                           return std::string(target_info.param.name);
                         });

}  // namespace
}  // namespace planx::fuzz
