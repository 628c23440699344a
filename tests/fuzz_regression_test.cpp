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
  // When the first byte picks a key script: how many there are. Each input
  // runs under every one of them, so that an input keeps guarding what it
  // found whatever script its first byte picks now.
  int scripts = 0;
};

std::string CheckKeys(Workspace&, const uint8_t* data, size_t size) {
  return CheckKeyDecoder(data, size);
}

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

const Target kTargets[] = {
    {"fuzz_charts", CheckCharts, kChartScriptCount},
    {"fuzz_command_file", CheckCommandFile},
    {"fuzz_status_file", CheckStatusFile},
    {"fuzz_key_decoder", CheckKeys},
    {"fuzz_printer", CheckPrinter, kPrinterScriptCount},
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
    std::string bytes = Contents(input);
    for (int script = -1; script < (bytes.empty() ? 0 : target.scripts); ++script) {
      // -1: the input as it stands.
      if (script >= 0) bytes[0] = static_cast<char>(script);
      const std::string what = input.filename().string() +
                               (script >= 0 ? " under script " + std::to_string(script) : "");
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(
          target.check(workspace, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
          << what;
      // A run that takes longer is a hang, as for the fuzzer (-timeout=10).
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      EXPECT_LT(took.count(), kHangSeconds) << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& target_info) {
                           return std::string(target_info.param.name);
                         });

// A run may change, add or remove files in its folder; the next run finds
// exactly the files it is given, whatever the last one left, and a file
// that the runs share counts as settled only while no run changed it.
TEST(WorkspaceTest, HoldsExactlyTheFilesGiven) {
  Workspace workspace;
  LastScreenHost host(workspace.directory() + "/", &workspace.folder());
  workspace.Hold({{"DEMO.PRT", "pages"}, {"DEMO.STA", "record"}});
  FileHandle print = -1, made = -1;
  ASSERT_EQ(host.OpenFile(0, "DEMO.PRT", OpenMode::kReadWrite, &print), HostStatus::kOk);
  size_t written = 0;
  ASSERT_EQ(host.WriteFileCounted(print, 0, "PAGES", 5, &written), HostStatus::kOk);
  ASSERT_EQ(host.CreateFile(0, "DEMO.GKB", &made), HostStatus::kOk);

  const auto names = [&workspace] {
    std::vector<std::string> held;
    for (const auto& [name, file] : workspace.folder().files) held.push_back(name);
    return held;
  };
  workspace.Hold({{"DEMO.PRT", "pages"}, {"EMPTY", ""}});
  EXPECT_EQ(names(), (std::vector<std::string>{"DEMO.PRT", "EMPTY"}));
  EXPECT_EQ(workspace.folder().files["DEMO.PRT"].bytes, "pages");
  EXPECT_FALSE(workspace.folder().files["DEMO.PRT"].settled) << "changed by the run before";
  workspace.Hold({{"DEMO.PRT", "pages"}});
  EXPECT_TRUE(workspace.folder().files["DEMO.PRT"].settled) << "left alone by the run before";
  workspace.Hold({{"DEMO.PRT", "longer pages"}});
  EXPECT_EQ(workspace.folder().files["DEMO.PRT"].bytes, "longer pages");
  EXPECT_FALSE(workspace.folder().files["DEMO.PRT"].settled);
}

// The files of the fuzz targets' host answer as those of the system host do
// for what the program asks of them.
TEST(WorkspaceTest, FilesInMemoryAnswerAsFilesOnDisk) {
  Workspace workspace;
  LastScreenHost host(workspace.directory() + "/", &workspace.folder());
  workspace.Hold({{"DEMO.PRT", "0123456789"}});
  FileHandle file = -1;
  EXPECT_EQ(host.OpenFile(0, "DEMO.STA", OpenMode::kRead, &file), HostStatus::kNotFound);
  EXPECT_EQ(host.OpenFile(2, "DEMO.PRT", OpenMode::kRead, &file), HostStatus::kNotReady);
  ASSERT_EQ(host.OpenFile(3, "demo.prt", OpenMode::kReadRegular, &file), HostStatus::kOk);
  char bytes[16] = {};
  size_t got = 0;
  EXPECT_EQ(host.ReadFile(file, 6, bytes, sizeof bytes, &got), HostStatus::kOk);
  EXPECT_EQ(std::string(bytes, got), "6789");
  EXPECT_EQ(host.ReadFile(file, 20, bytes, sizeof bytes, &got), HostStatus::kOk);
  EXPECT_EQ(got, 0u);
  size_t written = 1;
  EXPECT_EQ(host.WriteFileCounted(file, 0, "x", 1, &written), HostStatus::kWriteProtected);
  EXPECT_EQ(written, 0u);
  FileVersion before, after;
  EXPECT_FALSE(host.SettledVersion(file, &before)) << "written by this run's Hold";
  EXPECT_EQ(before.size, 10u);
  EXPECT_EQ(host.CloseFile(file), HostStatus::kOk);
  EXPECT_EQ(host.ReadFile(file, 0, bytes, 1, &got), HostStatus::kGeneralFailure);
  EXPECT_EQ(host.CloseFile(file), HostStatus::kGeneralFailure);

  // A file made and written past its end reads 0 where nothing was written.
  ASSERT_EQ(host.CreateFile(0, "DEMO.GPT", &file), HostStatus::kOk);
  EXPECT_EQ(host.WriteFileCounted(file, 2, "ab", 2, &written), HostStatus::kOk);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(host.ReadFile(file, 0, bytes, sizeof bytes, &got), HostStatus::kOk);
  EXPECT_EQ(std::string(bytes, got), std::string("\0\0ab", 4));
  EXPECT_TRUE(host.SettledVersion(file, &after) == false && after.size == 4);
  // Created again: emptied.
  FileHandle again = -1;
  ASSERT_EQ(host.CreateFile(0, "DEMO.GPT", &again), HostStatus::kOk);
  EXPECT_EQ(host.ReadFile(again, 0, bytes, sizeof bytes, &got), HostStatus::kOk);
  EXPECT_EQ(got, 0u);
}

// The files and folders of the tree that fuzz/README.md names in `...`
// spans outside its code blocks ("<target>" stands for each target, "{h,cpp}"
// for both endings; what lies under build-fuzz/ is made by the build).
std::vector<std::string> PathsNamedIn(std::string text) {
  for (size_t fence; (fence = text.find("```")) != std::string::npos;) {
    const size_t end = text.find("```", fence + 3);
    text.erase(fence, end == std::string::npos ? std::string::npos : end + 3 - fence);
  }
  std::vector<std::string> named;
  for (size_t open = text.find('`'); open != std::string::npos;) {
    const size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    const std::string span = text.substr(open + 1, close - open - 1);
    for (const char* top : {"fuzz/", "tests/", "src/", "examples/"})
      if (span.rfind(top, 0) == 0) named.push_back(span);
    open = text.find('`', close + 1);
  }
  std::vector<std::string> paths;
  for (const std::string& path : named) {
    std::vector<std::string> forms = {path};
    if (const size_t at = path.find("{h,cpp}"); at != std::string::npos)
      forms = {path.substr(0, at) + "h", path.substr(0, at) + "cpp"};
    for (const std::string& form : forms) {
      const size_t at = form.find("<target>");
      if (at == std::string::npos) {
        paths.push_back(form);
        continue;
      }
      for (const Target& target : kTargets)
        paths.push_back(form.substr(0, at) + target.name + form.substr(at + 8));
    }
  }
  return paths;
}

TEST(FuzzReadmeTest, NamesOnlyWhatTheTreeHolds) {
  const std::filesystem::path source(PLANX_SOURCE_DIR);
  const std::vector<std::string> paths = PathsNamedIn(Contents(source / "fuzz" / "README.md"));
  EXPECT_GT(paths.size(), 10u);
  for (const std::string& path : paths) EXPECT_TRUE(std::filesystem::exists(source / path)) << path;
}

}  // namespace
}  // namespace planx::fuzz
