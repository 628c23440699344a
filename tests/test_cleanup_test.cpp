// The test drivers leave nothing behind, whatever the test did.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "scenario.h"
#include "temp_dir.h"
#include "tmux_driver.h"

namespace planx {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

TEST(TestCleanupTest, TheTmuxDriverRemovesItsSocket) {
  TempDir folder;
  std::string socket;
  {
    Tmux tmux(folder.path());
    socket = tmux.SocketPath();
    struct stat st;
    ASSERT_EQ(lstat(socket.c_str(), &st), 0) << socket;
    EXPECT_TRUE(S_ISSOCK(st.st_mode)) << socket;
  }
  EXPECT_FALSE(Exists(socket)) << socket;
}

// A test that took the rights of folders away and failed before giving
// them back still leaves no folder. Run as a user whom the rights bind.
TEST(TestCleanupTest, ATempDirGoesWithFoldersWithoutRights) {
  const std::string left = RunAsNobody([] {
    std::string path;
    {
      TempDir folder;
      path = folder.path();
      const std::string inner = folder / "a";
      if (mkdir(inner.c_str(), 0700) != 0 || mkdir((inner + "/b").c_str(), 0700) != 0)
        return std::string("mkdir failed");
      std::ofstream(inner + "/b/FILE.PRT") << "x";
      std::ofstream(inner + "/FILE.GPT") << "x";
      chmod((inner + "/b").c_str(), 0);
      chmod(inner.c_str(), 0500);
      chmod(path.c_str(), 0500);
    }
    return Exists(path) ? "left: " + path : std::string();
  });
  EXPECT_EQ(left, "");
}

}  // namespace
}  // namespace planx
