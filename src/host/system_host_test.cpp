/*
 * Exercises the POSIX host against real folders, descriptors, child programs and clocks. A file
 * test fills a temporary folder through plain streams, acts on it through a host, and in many
 * cases reads the folder again through plain streams, so that the host's own reads are not the
 * sole witness. Cases that turn on permissions run inside RunAsNobody with a host of their own and
 * hand their findings back as text. The host may hold written bytes in memory, so a test closes
 * the file, or calls CloseAll, before it looks at what was written. Further groups check the errno
 * mapping, the name and date helpers, the work area and the printer ports.
 */
#include "host/system_host.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/posix_files.h"
#include "host/printer_port.h"
#include "scenario.h"
#include "temp_dir.h"

namespace planx {
namespace {

// These tests need no keyboard and no display: the POSIX host alone.
using TestHost = SystemHost;

// The stream is a temporary that closes at the end of the statement, so the content has left the
// stream's buffer before a host opens the file. An existing file is replaced.
void WriteHostFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A missing file gives an empty string too. A test that expects "" therefore needs a second check
// that the file is there, as CreateEmptiesAnExistingFileOfAnyCase makes with Listing.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Sorted because a directory iterator promises no order. The comparison goes by character code, so
// capitals come first: "Demo.Gpt" stands before "demo.prt" in the expected lists.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The iterator holds a descriptor on the listed folder while it counts, and that one is counted as
// well. The number is thus good for comparing two calls, not as an absolute count.
int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// ---- Files -----------------------------------------------------------------

class SystemHostFilesTest : public ::testing::Test {
 protected:
  // No drive letter is mapped, so drive 0 (the default) and drive 3 (C) both lead to the temporary
  // folder, and the other drives are not ready.
  SystemHostOptions Options() const {
    SystemHostOptions options;
    options.default_directory = dir_.path();
    return options;
  }

  // The whole content of the file `name` on `drive`, read through the host.
  std::string ReadThroughHost(TestHost& host, int drive, const std::string& name) {
    // Handles start at 1, so -1 names no file: if the open fails, the read and the close below
    // fail as well instead of acting on some other file.
    FileHandle file = -1;
    EXPECT_EQ(host.OpenFile(drive, name, OpenMode::kRead, &file), HostStatus::kOk) << name;
    // One read of at most 256 bytes, so the files read this way have to stay within that size.
    char buffer[256];
    size_t got = 0;
    EXPECT_EQ(host.ReadFile(file, 0, buffer, sizeof buffer, &got), HostStatus::kOk);
    EXPECT_EQ(host.CloseFile(file), HostStatus::kOk);
    return std::string(buffer, got);
  }

  // A member of the fixture, which is made anew for each test, so the files of one test do not
  // show up in the next. It outlives the hosts, which are locals of the test bodies.
  TempDir dir_;
};

TEST_F(SystemHostFilesTest, OpenFindsTheFileWhateverTheCaseOfItsName) {
  // The two names need different lookups: "demo.prt" could be found by lowering the name asked
  // for, but "Plan.Prt" is found just by comparing without regard to case.
  WriteHostFile(dir_ / "demo.prt", "lower");
  WriteHostFile(dir_ / "Plan.Prt", "mixed");
  TestHost host(Options());
  EXPECT_EQ(ReadThroughHost(host, 0, "DEMO.PRT"), "lower");
  EXPECT_EQ(ReadThroughHost(host, 0, "PLAN.PRT"), "mixed");
}

// Needs a file system that tells cases apart, or the three names would be one file. Folder order
// is not fixed, so a lookup that took the first match of any case could return any of the three.
TEST_F(SystemHostFilesTest, OpenPrefersTheExactSpelling) {
  WriteHostFile(dir_ / "demo.prt", "lower");
  WriteHostFile(dir_ / "DEMO.PRT", "exact");
  WriteHostFile(dir_ / "Demo.prt", "mixed");
  TestHost host(Options());
  EXPECT_EQ(ReadThroughHost(host, 0, "DEMO.PRT"), "exact");
}

// Files are found by listing their folder: a folder that can be searched
// but not listed holds nothing to open, even under the exact name, while
// one that can be listed gives the exact name and the other cases alike.
TEST_F(SystemHostFilesTest, FilesOfAFolderThatCannotBeListedAreNotFound) {
  WriteHostFile(dir_ / "DEMO.PRT", "exact");
  WriteHostFile(dir_ / "plan.prt", "lower");
  const SystemHostOptions options = Options();
  // The host is made inside the function, so its opens run with the rights of the user that
  // RunAsNobody gives it, not those of the test.
  const auto opens = [&options] {
    TestHost host(options);
    std::string seen;
    for (const char* name : {"DEMO.PRT", "PLAN.PRT"}) {
      FileHandle file = -1;
      const HostStatus status = host.OpenFile(0, name, OpenMode::kRead, &file);
      seen += std::string(name) + (status == HostStatus::kOk         ? " ok\n"
                                   : status == HostStatus::kNotFound ? " not found\n"
                                                                     : " other\n");
    }
    return seen;
  };
  chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(RunAsNobody(opens), "DEMO.PRT ok\nPLAN.PRT ok\n");
  // Mode 0711 lets others pass through the folder but not list it. An open by the exact path would
  // still succeed for "DEMO.PRT", so the expected "not found" shows that the name comes from the
  // listing alone.
  chmod(dir_.path().c_str(), 0711);
  EXPECT_EQ(RunAsNobody(opens), "DEMO.PRT not found\nPLAN.PRT not found\n");
  chmod(dir_.path().c_str(), 0755);
}

TEST_F(SystemHostFilesTest, MissingFileIsNotFound) {
  WriteHostFile(dir_ / "demo.prt", "x");
  std::filesystem::create_directory(dir_ / "folder.prt");
  TestHost host(Options());
  FileHandle file = -1;
  EXPECT_EQ(host.OpenFile(0, "OTHER.PRT", OpenMode::kRead, &file), HostStatus::kNotFound);
  EXPECT_EQ(host.OpenFile(0, "DEMO", OpenMode::kRead, &file), HostStatus::kNotFound);
  // A folder cannot be opened for writing: the system's EISDIR maps to kNotFound for an open.
  // Opened for reading, it would pass open() and meet the folder check after fstat, with the same
  // answer.
  EXPECT_EQ(host.OpenFile(0, "FOLDER.PRT", OpenMode::kReadWrite, &file), HostStatus::kNotFound);
  // The slash makes this no plain file name, so it is turned down before any lookup and cannot
  // reach a file above the drive's directory. The empty name below ends at the same check.
  EXPECT_EQ(host.OpenFile(0, "../DEMO.PRT", OpenMode::kReadWrite, &file), HostStatus::kNotFound);
  EXPECT_EQ(host.OpenFile(0, "", OpenMode::kReadWrite, &file), HostStatus::kNotFound);
}

TEST_F(SystemHostFilesTest, DrivesMapToTheirDirectories) {
  std::filesystem::create_directory(dir_ / "default");
  std::filesystem::create_directory(dir_ / "a");
  std::filesystem::create_directory(dir_ / "c");
  WriteHostFile(dir_ / "default/X.DAT", "default");
  WriteHostFile(dir_ / "a/x.dat", "drive a");
  WriteHostFile(dir_ / "c/X.DAT", "drive c");
  SystemHostOptions unmapped_c;
  unmapped_c.default_directory = dir_ / "default";
  // The two numberings differ by one: the map counts letters from 0 for A, while the calls take 0
  // for the default drive and 1 for A. Key 3 is therefore D, asked for as drive 4 in the table,
  // and key 2 is C, asked for as drive 3.
  unmapped_c.drives = {{0, dir_ / "a"}, {3, dir_ / "gone"}};
  SystemHostOptions mapped_c = unmapped_c;
  mapped_c.drives[2] = dir_ / "c";

  struct Case {
    const char* what;
    const SystemHostOptions* options;
    int drive;
    HostStatus status;
    const char* content;
  };
  const Case cases[] = {
      {"default drive", &unmapped_c, 0, HostStatus::kOk, "default"},
      {"A: mapped", &unmapped_c, 1, HostStatus::kOk, "drive a"},
      {"B: unmapped", &unmapped_c, 2, HostStatus::kNotReady, ""},
      {"C: unmapped is the default directory", &unmapped_c, 3, HostStatus::kOk, "default"},
      {"D: mapped to a missing directory", &unmapped_c, 4, HostStatus::kNotReady, ""},
      {"Z: unmapped", &unmapped_c, 26, HostStatus::kNotReady, ""},
      {"beyond Z", &unmapped_c, 27, HostStatus::kNotReady, ""},
      {"negative drive", &unmapped_c, -1, HostStatus::kNotReady, ""},
      {"C: mapped", &mapped_c, 3, HostStatus::kOk, "drive c"},
      {"default drive with C: mapped", &mapped_c, 0, HostStatus::kOk, "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A host for each case, because the file opened in it is not closed here: the host's
    // destructor does that.
    TestHost host(*c.options);
    EXPECT_EQ(host.DefaultDriveLetter(), 2);
    FileHandle file = -1;
    // The status is compared before the branch on it, and ASSERT leaves the test on a mismatch, so
    // the read below runs with a handle that was really opened.
    ASSERT_EQ(host.OpenFile(c.drive, "X.DAT", OpenMode::kReadWrite, &file), c.status);
    if (c.status == HostStatus::kOk) {
      char buffer[32];
      size_t got = 0;
      ASSERT_EQ(host.ReadFile(file, 0, buffer, sizeof buffer, &got), HostStatus::kOk);
      EXPECT_EQ(std::string(buffer, got), c.content);
    } else {
      // A file cannot be made where there is no drive: not a disk fault.
      EXPECT_EQ(host.CreateFile(c.drive, "X.DAT", &file), HostStatus::kRefused);
    }
  }
}

TEST_F(SystemHostFilesTest, DefaultDirectoryThatIsGoneIsNotReady) {
  SystemHostOptions options;
  options.default_directory = dir_ / "gone";
  // Making the host succeeds although the directory is missing. The directory is looked at on each
  // open and create, which then answer differently: not ready for the open, refused for the
  // create.
  TestHost host(options);
  FileHandle file = -1;
  EXPECT_EQ(host.OpenFile(0, "X.DAT", OpenMode::kReadWrite, &file), HostStatus::kNotReady);
  EXPECT_EQ(host.CreateFile(0, "X.DAT", &file), HostStatus::kRefused);
}

TEST_F(SystemHostFilesTest, NewFilesFollowTheCaseOfTheChosenFile) {
  struct Case {
    const char* print_file;  // host name of the file followed; empty: no call
    const char* expected;    // host name the new DEMO.GPT gets
  };
  // Lower case is taken over just when the followed name has no capital in it. "Demo.prt" mixes
  // both, so the new name stays as it was given, as it does when no file was followed.
  const Case cases[] = {
      {"demo.prt", "demo.gpt"},
      {"DEMO.PRT", "DEMO.GPT"},
      {"Demo.prt", "DEMO.GPT"},
      {"", "DEMO.GPT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.print_file);
    // A folder of its own for each case. In a shared one the second create would find the
    // "demo.gpt" of the first, whatever its case, and empty it instead of making a new name.
    TempDir dir;
    if (*c.print_file) WriteHostFile(dir / c.print_file, "x");
    SystemHostOptions options;
    options.default_directory = dir.path();
    TestHost host(options);
    // The call passes the DOS spelling, and the host looks up how the file is really spelled in
    // the folder. Passing c.print_file would skip what is being tested.
    if (*c.print_file) host.FollowNameCaseOf(0, "DEMO.PRT");
    FileHandle file = -1;
    ASSERT_EQ(host.CreateFile(0, "DEMO.GPT", &file), HostStatus::kOk);
    EXPECT_EQ(host.CloseFile(file), HostStatus::kOk);
    EXPECT_TRUE(std::filesystem::exists(dir / c.expected));
    // The count shows that no second spelling was made beside the expected one: the followed file
    // and the new one, or the new one alone.
    EXPECT_EQ(Listing(dir.path()).size(), *c.print_file ? 2u : 1u);
  }
}

TEST_F(SystemHostFilesTest, CreateEmptiesAnExistingFileOfAnyCase) {
  WriteHostFile(dir_ / "demo.prt", "x");
  WriteHostFile(dir_ / "Demo.Gpt", "old contents");
  TestHost host(Options());
  FileHandle file = -1;
  ASSERT_EQ(host.CreateFile(0, "DEMO.GPT", &file), HostStatus::kOk);
  ASSERT_EQ(host.CloseFile(file), HostStatus::kOk);
  // The old spelling "Demo.Gpt" stays and no "DEMO.GPT" appears beside it, so the create used the
  // name it found. The case for new names plays no part when the file exists.
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"Demo.Gpt", "demo.prt"}));
  EXPECT_EQ(ReadHostFile(dir_ / "Demo.Gpt"), "");
}

TEST_F(SystemHostFilesTest, OpenKeepsTheLengthAndWritesInPlace) {
  WriteHostFile(dir_ / "demo.cmd", "abcdef");
  TestHost host(Options());
  FileHandle file = -1;
  ASSERT_EQ(host.OpenFile(0, "DEMO.CMD", OpenMode::kReadWrite, &file), HostStatus::kOk);
  ASSERT_EQ(host.WriteFile(file, 0, "XY", 2), HostStatus::kOk);
  // The first write ended at offset 2, so this one does not follow it and whatever is still
  // gathered goes out first. The file was six bytes long, so offsets 6 and 7 become a gap that
  // reads as zeros.
  ASSERT_EQ(host.WriteFile(file, 8, "Z", 1), HostStatus::kOk);
  ASSERT_EQ(host.CloseFile(file), HostStatus::kOk);
  // The length is given because the expected content holds zero bytes, at which a plain literal
  // would end: six old or changed bytes, two zeros and the Z make nine.
  EXPECT_EQ(ReadHostFile(dir_ / "demo.cmd"), std::string("XYcdef\0\0Z", 9));
}

TEST_F(SystemHostFilesTest, ReadsStopAtTheEndOfTheFile) {
  WriteHostFile(dir_ / "demo.prt", "0123456789");
  TestHost host(Options());
  FileHandle file = -1;
  ASSERT_EQ(host.OpenFile(0, "DEMO.PRT", OpenMode::kRead, &file), HostStatus::kOk);
  struct Case {
    uint64_t offset;
    size_t count;
    const char* expected;
  };
  // Reading past the end is no error. Eight bytes asked for at 6 yield the four that remain, since
  // the host reads on until it gets nothing more; at 10 and 4096 the first read already gets
  // nothing, and a count of 0 reads nothing at all.
  const Case cases[] = {
      {0, 4, "0123"}, {6, 8, "6789"}, {10, 4, ""}, {4096, 4096, ""}, {3, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    char buffer[4096];
    // Starts at a value that none of the cases gives, so a read that left the count unset would be
    // noticed.
    size_t got = 99;
    ASSERT_EQ(host.ReadFile(file, c.offset, buffer, c.count, &got), HostStatus::kOk);
    EXPECT_EQ(std::string(buffer, got), c.expected);
  }
}

TEST_F(SystemHostFilesTest, WritingPastTheRoomThereIsIsDiskFull) {
  TestHost host(Options());
  FileHandle file = -1;
  ASSERT_EQ(host.CreateFile(0, "DEMO.GPT", &file), HostStatus::kOk);
  {
    FileSizeLimit limit(4);
    // The lack of room has to show at this write, not later at the close. Bytes are gathered in
    // memory just when space for them can be reserved up to their end, here offset 6; otherwise
    // they go straight to the file, where four fit and the rest fail.
    EXPECT_EQ(host.WriteFile(file, 0, "abcdef", 6), HostStatus::kDiskFull);
  }
  // The close succeeds because the write has already reported its failure and left nothing
  // gathered.
  EXPECT_EQ(host.CloseFile(file), HostStatus::kOk);
  EXPECT_EQ(ReadHostFile(dir_ / "DEMO.GPT"), "abcd");
}

TEST_F(SystemHostFilesTest, FileOpenedForReadingIsNeverWritten) {
  WriteHostFile(dir_ / "demo.prt", "data");
  TestHost host(Options());
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadRegular}) {
    FileHandle file = -1;
    ASSERT_EQ(host.OpenFile(0, "DEMO.PRT", mode, &file), HostStatus::kOk);
    // The entry's own read-only mark refuses this before the descriptor is touched, and both modes
    // of opening for reading set that mark.
    EXPECT_EQ(host.WriteFile(file, 0, "x", 1), HostStatus::kWriteProtected);
    EXPECT_EQ(host.CloseFile(file), HostStatus::kOk);
  }
  EXPECT_EQ(ReadHostFile(dir_ / "demo.prt"), "data");
}

// What a user without write permission meets in a folder of root's: the
// file that may be read opens for reading, and every open for writing and
// every create is refused, none of them as a disk fault.
TEST_F(SystemHostFilesTest, RefusedOpensAndCreatesAreNoDiskFaults) {
  WriteHostFile(dir_ / "demo.prt", "data");
  WriteHostFile(dir_ / "secret.prt", "hidden");
  WriteHostFile(dir_ / "old.gpt", "old");
  chmod((dir_ / "demo.prt").c_str(), 0444);
  chmod((dir_ / "old.gpt").c_str(), 0444);
  chmod((dir_ / "secret.prt").c_str(), 0);
  // The modes are taken away last, after the files are made. With 0555 others may list the folder,
  // so the names are found, but may not add to it.
  chmod(dir_.path().c_str(), 0555);
  const SystemHostOptions options = Options();
  const std::string seen = RunAsNobody([&options] {
    TestHost host(options);
    std::ostringstream out;
    // Names just the three outcomes the test expects. Anything else, such as a read or write
    // fault, prints as "other" and makes the comparison fail.
    const auto line = [&out](const char* what, HostStatus status) {
      out << what << ": "
          << (status == HostStatus::kOk               ? "ok"
              : status == HostStatus::kRefused        ? "refused"
              : status == HostStatus::kWriteProtected ? "write protected"
                                                      : "other")
          << "\n";
    };
    FileHandle file = -1;
    line("open DEMO.PRT to read", host.OpenFile(0, "DEMO.PRT", OpenMode::kRead, &file));
    char buffer[8];
    size_t got = 0;
    line("read it", host.ReadFile(file, 0, buffer, sizeof buffer, &got));
    out << std::string(buffer, got) << "\n";
    line("write it", host.WriteFile(file, 0, "x", 1));
    // The same lack of permission has two answers. A write through a handle opened for reading is
    // write protected, as above, while an open that asks for writing is refused.
    line("open DEMO.PRT to write", host.OpenFile(0, "DEMO.PRT", OpenMode::kReadWrite, &file));
    line("open SECRET.PRT", host.OpenFile(0, "SECRET.PRT", OpenMode::kReadRegular, &file));
    // The two creates fail for different reasons: a new name needs write permission on the folder,
    // while OLD.GPT exists and is refused by its own mode 0444.
    line("create DEMO.GPT", host.CreateFile(0, "DEMO.GPT", &file));
    line("create OLD.GPT", host.CreateFile(0, "OLD.GPT", &file));
    return out.str();
  });
  EXPECT_EQ(seen,
            "open DEMO.PRT to read: ok\n"
            "read it: ok\n"
            "data\n"
            "write it: write protected\n"
            "open DEMO.PRT to write: refused\n"
            "open SECRET.PRT: refused\n"
            "create DEMO.GPT: refused\n"
            "create OLD.GPT: refused\n");
  // Creating opens with truncation, so the old content shows that the refused call did not empty
  // the file on the way.
  EXPECT_EQ(ReadHostFile(dir_ / "old.gpt"), "old");
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"demo.prt", "old.gpt", "secret.prt"}));
}

// A failed call leaves the errno behind it for LastFileError, and a failure
// without one, or a success, leaves none: each case runs right after a
// failure whose errno is known, so that an errno kept too long shows.
TEST_F(SystemHostFilesTest, LastFileErrorIsTheErrnoOfTheLastFailedCall) {
  WriteHostFile(dir_ / "demo.prt", "data");
  WriteHostFile(dir_ / "secret.prt", "hidden");
  chmod((dir_ / "secret.prt").c_str(), 0);
  std::filesystem::create_directory(dir_ / "folder.gpt");
  // Others get full rights on the folder itself, so the EACCES expected below can come just from
  // the mode of SECRET.PRT.
  chmod(dir_.path().c_str(), 0777);
  const SystemHostOptions options = Options();
  const std::string seen = RunAsNobody([&options] {
    TestHost host(options);
    // Opened once and kept for the cases that write to it and read from it. The failing opens use
    // `file`, so they cannot disturb this handle.
    FileHandle demo = -1;
    if (host.OpenFile(0, "DEMO.PRT", OpenMode::kRead, &demo) != HostStatus::kOk) {
      return std::string("no DEMO.PRT");
    }
    char buffer[8];
    size_t got = 0;
    FileHandle file = -1;
    // The calls are stored, not made, so that the loop can run the known failure directly before
    // each of them. They refer to the locals above, which outlive the table.
    const struct {
      const char* what;
      std::function<HostStatus()> call;
    } cases[] = {
        {"open unreadable",
         [&] { return host.OpenFile(0, "SECRET.PRT", OpenMode::kReadRegular, &file); }},
        {"open missing", [&] { return host.OpenFile(0, "NONE.PRT", OpenMode::kRead, &file); }},
        {"open unmapped drive",
         [&] { return host.OpenFile(2, "DEMO.PRT", OpenMode::kRead, &file); }},
        {"write read-only", [&] { return host.WriteFile(demo, 0, "x", 1); }},
        {"read not open", [&] { return host.ReadFile(77, 0, buffer, sizeof buffer, &got); }},
        {"read", [&] { return host.ReadFile(demo, 0, buffer, sizeof buffer, &got); }},
    };
    std::ostringstream out;
    // The call itself has finished by the time the body runs, because its status is an argument.
    // LastFileError has to be read here, since the next open, create, read, write or close resets
    // it.
    const auto line = [&](const char* what, HostStatus status) {
      out << what << ": " << (status == HostStatus::kOk ? "ok" : "failed") << ", "
          << (host.LastFileError() == 0 ? "no reason" : SystemReason(host.LastFileError())) << "\n";
    };
    for (const auto& c : cases) {
      line("create on a folder", host.CreateFile(0, "FOLDER.GPT", &file));
      line(c.what, c.call());
    }
    return out.str();
  });
  // The expected text takes its reasons from SystemReason as the printed text does, so the test
  // does not depend on how the system words them.
  const std::string is_a_folder = "create on a folder: failed, " + SystemReason(EISDIR) + "\n";
  EXPECT_EQ(seen, is_a_folder + "open unreadable: failed, " + SystemReason(EACCES) + "\n" +
                      is_a_folder + "open missing: failed, no reason\n" + is_a_folder +
                      "open unmapped drive: failed, no reason\n" + is_a_folder +
                      "write read-only: failed, no reason\n" + is_a_folder +
                      "read not open: failed, no reason\n" + is_a_folder + "read: ok, no reason\n");
}

// A symbolic link is read through, but never written, emptied or made
// through, whatever the case of its name.
TEST_F(SystemHostFilesTest, SymbolicLinksAreReadButNeverWrittenThrough) {
  TempDir outside;
  WriteHostFile(outside / "target", "keep");
  std::filesystem::create_symlink(outside / "target", dir_ / "DEMO.GPT");
  // A lower-case link reached through the name DEMO.GKB: the lookup finds it in another case, and
  // the refusal must hold for the name that was found.
  std::filesystem::create_symlink(outside / "target", dir_ / "demo.gkb");
  std::filesystem::create_symlink(outside / "target", dir_ / "DEMO.STA");
  // The target does not exist, so a create that followed the link would make a file in the other
  // folder.
  std::filesystem::create_symlink(outside / "new", dir_ / "DEMO.NEW");
  TestHost host(Options());
  FileHandle file = -1;
  EXPECT_EQ(host.CreateFile(0, "DEMO.GPT", &file), HostStatus::kRefused);
  EXPECT_EQ(host.CreateFile(0, "DEMO.GKB", &file), HostStatus::kRefused);
  EXPECT_EQ(host.CreateFile(0, "DEMO.NEW", &file), HostStatus::kRefused);
  EXPECT_EQ(host.OpenFile(0, "DEMO.GPT", OpenMode::kReadWrite, &file), HostStatus::kRefused);
  EXPECT_EQ(host.OpenFile(0, "DEMO.GKB", OpenMode::kReadWrite, &file), HostStatus::kRefused);
  // Opening for reading does not ask for O_NOFOLLOW, so the link leads to its target here. Opens
  // for writing and creates do ask for it, and the ELOOP they get maps to refused.
  EXPECT_EQ(ReadThroughHost(host, 0, "DEMO.STA"), "keep");
  EXPECT_EQ(ReadHostFile(outside / "target"), "keep");
  EXPECT_FALSE(std::filesystem::exists(outside / "new"));
}

// Only a regular file opens for kReadRegular; a device or a pipe is
// refused at once (a pipe without a writer would block the open), while
// kRead still reads a device.
TEST_F(SystemHostFilesTest, ReadRegularOpensOnlyARegularFile) {
  WriteHostFile(dir_ / "file.prt", "data");
  // A link to the device stands in for a device file, which would take special rights to make.
  // Opens for reading follow links, so the host sees the device itself.
  std::filesystem::create_symlink("/dev/zero", dir_ / "zero.prt");
  ASSERT_EQ(mkfifo((dir_ / "pipe.prt").c_str(), 0644), 0);
  // The host asks whether it has a folder before it asks whether it has a regular file, so this
  // one is not found, where the device and the pipe are "not a file".
  std::filesystem::create_directory(dir_ / "folder.prt");
  const struct {
    const char* name;
    OpenMode mode;
    HostStatus status;
  } cases[] = {
      {"FILE.PRT", OpenMode::kReadRegular, HostStatus::kOk},
      {"ZERO.PRT", OpenMode::kReadRegular, HostStatus::kNotAFile},
      {"PIPE.PRT", OpenMode::kReadRegular, HostStatus::kNotAFile},
      {"FOLDER.PRT", OpenMode::kReadRegular, HostStatus::kNotFound},
      {"ZERO.PRT", OpenMode::kRead, HostStatus::kOk},
  };
  TestHost host(Options());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle file = -1;
    ASSERT_EQ(host.OpenFile(0, c.name, c.mode, &file), c.status);
    if (c.status != HostStatus::kOk) continue;
    char buffer[4] = {1, 1, 1, 1};
    size_t got = 0;
    EXPECT_EQ(host.ReadFile(file, 0, buffer, sizeof buffer, &got), HostStatus::kOk);
    // Four in both cases that get this far: "data" is four bytes long, and /dev/zero gives as many
    // as are asked for.
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(host.CloseFile(file), HostStatus::kOk);
  }
}

TEST_F(SystemHostFilesTest, HandlesThatAreNotOpenFail) {
  WriteHostFile(dir_ / "a.dat", "a");
  TestHost host(Options());
  FileHandle file = -1;
  ASSERT_EQ(host.OpenFile(0, "A.DAT", OpenMode::kReadWrite, &file), HostStatus::kOk);
  ASSERT_EQ(host.CloseFile(file), HostStatus::kOk);
  char buffer[4];
  size_t got = 7;
  // Closing marks the slot as free, so a second close stops at the lookup. Without that it could
  // close a descriptor number that has since gone to another file.
  EXPECT_EQ(host.CloseFile(file), HostStatus::kGeneralFailure);
  EXPECT_EQ(host.ReadFile(file, 0, buffer, 4, &got), HostStatus::kGeneralFailure);
  // The count was 7 before the call: a read clears it before it looks at the handle, so a caller
  // who goes by the count after a failure sees no bytes.
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(host.WriteFile(file, 0, "x", 1), HostStatus::kGeneralFailure);
  EXPECT_EQ(host.CloseFile(0), HostStatus::kGeneralFailure);
  EXPECT_EQ(host.CloseFile(-1), HostStatus::kGeneralFailure);
}

TEST_F(SystemHostFilesTest, HandlesAreReusedAndKeptApart) {
  WriteHostFile(dir_ / "a.dat", "a");
  WriteHostFile(dir_ / "b.dat", "b");
  TestHost host(Options());
  FileHandle a = -1, b = -1, c = -1;
  ASSERT_EQ(host.OpenFile(0, "A.DAT", OpenMode::kReadWrite, &a), HostStatus::kOk);
  ASSERT_EQ(host.OpenFile(0, "B.DAT", OpenMode::kReadWrite, &b), HostStatus::kOk);
  EXPECT_NE(a, b);
  ASSERT_EQ(host.CloseFile(a), HostStatus::kOk);
  ASSERT_EQ(host.CreateFile(0, "C.DAT", &c), HostStatus::kOk);
  // A new file takes the first free slot. A and B got handles 1 and 2, closing A frees the first
  // slot, and C therefore gets handle 1 again, while B keeps its own.
  EXPECT_EQ(c, a);
  ASSERT_EQ(host.WriteFile(c, 0, "c", 1), HostStatus::kOk);
  char ch = 0;
  size_t got = 0;
  ASSERT_EQ(host.ReadFile(b, 0, &ch, 1, &got), HostStatus::kOk);
  EXPECT_EQ(ch, 'b');
}

TEST_F(SystemHostFilesTest, CloseAllClosesEveryFile) {
  WriteHostFile(dir_ / "a.dat", "a");
  TestHost host(Options());
  // Counted after the host is made, so that anything the host itself may hold open is in both
  // numbers.
  const int before = OpenDescriptorCount();
  FileHandle a = -1, b = -1;
  ASSERT_EQ(host.OpenFile(0, "A.DAT", OpenMode::kReadWrite, &a), HostStatus::kOk);
  ASSERT_EQ(host.CreateFile(0, "B.DAT", &b), HostStatus::kOk);
  ASSERT_EQ(host.WriteFile(b, 0, "bytes", 5), HostStatus::kOk);
  EXPECT_EQ(OpenDescriptorCount(), before + 2);
  host.CloseAll();
  EXPECT_EQ(OpenDescriptorCount(), before);
  char ch;
  size_t got;
  EXPECT_EQ(host.ReadFile(a, 0, &ch, 1, &got), HostStatus::kGeneralFailure);
  // The host still exists at this point, so it was CloseAll, not the destructor, that wrote the
  // bytes out.
  EXPECT_EQ(ReadHostFile(dir_ / "B.DAT"), "bytes");
}

// ---- The errno mapping and name helpers --------------------------------------

TEST(SystemHostErrnoTest, ErrorsMapToHostStatus) {
  using Op = FileOperation;
  struct Case {
    int error;
    FileOperation operation;
    HostStatus status;
  };
  // The operation decides as much as the errno. ENOENT is "not found" for an open, refused for a
  // create, whose folder is what is missing, and a general failure for a read; EIO is a read fault
  // for a read or an open and a write fault for the rest.
  const Case cases[] = {
      {EACCES, Op::kCreate, HostStatus::kRefused},
      {EACCES, Op::kOpen, HostStatus::kRefused},
      {EACCES, Op::kWrite, HostStatus::kWriteProtected},
      {EPERM, Op::kOpen, HostStatus::kRefused},
      {EROFS, Op::kCreate, HostStatus::kRefused},
      {EROFS, Op::kWrite, HostStatus::kWriteProtected},
      {ELOOP, Op::kOpen, HostStatus::kRefused},
      {ELOOP, Op::kCreate, HostStatus::kRefused},
      {ENOENT, Op::kOpen, HostStatus::kNotFound},
      {ENOENT, Op::kCreate, HostStatus::kRefused},
      {ENOTDIR, Op::kCreate, HostStatus::kRefused},
      {EISDIR, Op::kOpen, HostStatus::kNotFound},
      {EISDIR, Op::kCreate, HostStatus::kRefused},
      {ENOSPC, Op::kWrite, HostStatus::kDiskFull},
      {EDQUOT, Op::kWrite, HostStatus::kDiskFull},
      {ENOSPC, Op::kClose, HostStatus::kDiskFull},
      {EIO, Op::kRead, HostStatus::kReadFault},
      {EIO, Op::kOpen, HostStatus::kReadFault},
      {EIO, Op::kWrite, HostStatus::kWriteFault},
      {EIO, Op::kCreate, HostStatus::kWriteFault},
      {EIO, Op::kClose, HostStatus::kWriteFault},
      {ENXIO, Op::kOpen, HostStatus::kNotReady},
      {ENODEV, Op::kRead, HostStatus::kNotReady},
      {EBADF, Op::kRead, HostStatus::kGeneralFailure},
      {EINVAL, Op::kWrite, HostStatus::kGeneralFailure},
      {ENOENT, Op::kRead, HostStatus::kGeneralFailure},
      {EMFILE, Op::kOpen, HostStatus::kGeneralFailure},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusFromErrno(c.error, c.operation), c.status)
        << "errno " << c.error << " operation " << static_cast<int>(c.operation);
  }
}

TEST(SystemHostNamesTest, NameCaseAndSpelling) {
  EXPECT_EQ(NameCaseOf("demo.prt"), NameCase::kLower);
  // Digits, the underscore and the dot have no case, so they do not keep a name from counting as
  // lower case.
  EXPECT_EQ(NameCaseOf("demo_1.prt"), NameCase::kLower);
  EXPECT_EQ(NameCaseOf("Demo.prt"), NameCase::kAsGiven);
  EXPECT_EQ(NameCaseOf("demo.pRt"), NameCase::kAsGiven);
  EXPECT_EQ(SpellName("DEMO_1.GPT", NameCase::kLower), "demo_1.gpt");
  EXPECT_EQ(SpellName("DEMO_1.GPT", NameCase::kAsGiven), "DEMO_1.GPT");
}

TEST(SystemHostNamesTest, PlainFileNames) {
  EXPECT_TRUE(IsPlainFileName("DEMO.PRT"));
  EXPECT_TRUE(IsPlainFileName("DEMO"));
  EXPECT_FALSE(IsPlainFileName(""));
  EXPECT_FALSE(IsPlainFileName("."));
  EXPECT_FALSE(IsPlainFileName(".."));
  EXPECT_FALSE(IsPlainFileName("A/B.PRT"));
  // The length of 3 keeps the zero byte inside the name. Such a name has to be refused, because a
  // C path ends at that byte and the system would open "A" instead.
  EXPECT_FALSE(IsPlainFileName(std::string_view("A\0B", 3)));
}

// ---- Clock -------------------------------------------------------------------

bool SameTime(const HostTime& a, const HostTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// For failure messages. The usual form, such as "1987-12-31 23:59:59", takes 19 characters and a
// closing zero, well within the buffer, and snprintf cuts anything longer.
std::string Show(const HostTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

TEST(SystemHostClockTest, AddSecondsCrossesDaysMonthsAndYears) {
  struct Case {
    HostTime from;
    int64_t seconds;
    HostTime to;
  };
  // The cases stand on both sides of each carry. 1900 is no leap year, being divisible by 100 but
  // not by 400, while 2000 is one. The three years from 1987 need 365 * 3 + 1 days because 1988
  // has a 29 February, and the last case goes backwards.
  const Case cases[] = {
      {{1987, 6, 15, 10, 20, 30}, 0, {1987, 6, 15, 10, 20, 30}},
      {{1987, 6, 15, 10, 20, 30}, 29, {1987, 6, 15, 10, 20, 59}},
      {{1987, 6, 15, 10, 20, 30}, 30, {1987, 6, 15, 10, 21, 0}},
      {{1987, 12, 31, 23, 59, 58}, 2, {1988, 1, 1, 0, 0, 0}},
      {{1988, 2, 28, 23, 59, 59}, 1, {1988, 2, 29, 0, 0, 0}},
      {{1987, 2, 28, 23, 59, 59}, 1, {1987, 3, 1, 0, 0, 0}},
      {{1900, 2, 28, 12, 0, 0}, 86400, {1900, 3, 1, 12, 0, 0}},
      {{2000, 2, 28, 12, 0, 0}, 86400, {2000, 2, 29, 12, 0, 0}},
      {{1987, 1, 1, 0, 0, 0}, 365LL * 86400 * 3 + 86400, {1990, 1, 1, 0, 0, 0}},
      {{1988, 1, 1, 0, 0, 0}, -1, {1987, 12, 31, 23, 59, 59}},
  };
  for (const Case& c : cases) {
    const HostTime got = AddSeconds(c.from, c.seconds);
    EXPECT_TRUE(SameTime(got, c.to))
        << Show(c.from) << " + " << c.seconds << " gave " << Show(got) << ", not " << Show(c.to);
  }
}

TEST(SystemHostClockTest, ClockStartRunsOnWithRealTime) {
  SystemHostOptions options;
  // One second before the new year, so that a single tick has to carry through every field.
  options.clock_start = HostTime{1987, 12, 31, 23, 59, 59};
  TestHost host(options);
  const HostTime first = host.Now();
  EXPECT_TRUE(SameTime(first, *options.clock_start)) << Show(first);
  // The host counts whole seconds since it was made and drops the rest, so the wait is a little
  // longer than one second to be sure of passing the mark. It also makes the host replace the date
  // it kept from the first call.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const HostTime later = host.Now();
  // One second has passed, or two on a very slow machine.
  EXPECT_TRUE(SameTime(later, {1988, 1, 1, 0, 0, 0}) || SameTime(later, {1988, 1, 1, 0, 0, 1}))
      << Show(later);
}

TEST(SystemHostClockTest, WithoutClockStartTheClockIsLocalTime) {
  TestHost host{SystemHostOptions{}};
  const HostTime t = host.Now();
  struct tm local = {};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  // The host's time does not say whether summer time is in force, so mktime is told to work it
  // out. A fixed 0 could put the result an hour off in summer.
  local.tm_isdst = -1;
  // The two clocks are read one after the other, so a second may turn between them; two seconds of
  // slack allow for that.
  EXPECT_LE(std::abs(std::difftime(std::mktime(&local), std::time(nullptr))), 2.0) << Show(t);
}

// ---- Work area -------------------------------------------------------------------

TEST(SystemHostWorkAreaTest, ReservationSucceedsOrFails) {
  TestHost host{SystemHostOptions{}};
  EXPECT_TRUE(host.ReserveWorkArea(64 * 1024));
  // More than any address space holds, so the mapping must fail. It stays a page below the maximum
  // so that rounding up to whole pages of 4096 bytes does not wrap round to a small size.
  EXPECT_FALSE(host.ReserveWorkArea(SIZE_MAX - 4096));
  // A reservation gives up the old area before it asks for the new one, so after the failure there
  // is none. This call shows that the host can start again from that state.
  EXPECT_TRUE(host.ReserveWorkArea(64 * 1024));
}

// ---- Printers through the host ------------------------------------------------------

TEST(SystemHostPrinterTest, UnconnectedPortsReadPoweredOff) {
  SystemHostOptions options;
  // Port 0 has to be named explicitly: left empty, it may go to the spooler when the lp program is
  // found on the PATH, and the result would depend on the machine.
  options.printers[0] = "none";  // ports 1 and 2 default to none
  TestHost host(options);
  for (int port = 0; port < 3; ++port) {
    EXPECT_EQ(host.PrinterStatus(port), printer_status::kPoweredOff) << port;
    EXPECT_EQ(host.PrinterWrite(port, 'x'), printer_status::kPoweredOff) << port;
  }
  // There are no such ports, so the host itself gives this answer, without asking any printer.
  EXPECT_EQ(host.PrinterStatus(3), printer_status::kPoweredOff);
  EXPECT_EQ(host.PrinterStatus(-1), printer_status::kPoweredOff);
}

TEST(SystemHostPrinterTest, EachPortGoesToItsOwnTarget) {
  TempDir dir;
  SystemHostOptions options;
  options.printers[1] = dir / "one.prn";
  options.printers[2] = dir / "two.prn";
  TestHost host(options);
  EXPECT_EQ(host.PrinterWrite(1, '1'), 0x90);
  EXPECT_EQ(host.PrinterWrite(2, '2'), 0x90);
  EXPECT_EQ(host.PrinterStatus(1), 0x90);
  // The output files are compared after the ports are closed, since a port keeps bytes in a buffer
  // until it sends them on.
  host.CloseAll();
  EXPECT_EQ(ReadHostFile(dir / "one.prn"), "1");
  EXPECT_EQ(ReadHostFile(dir / "two.prn"), "2");
}

TEST(SystemHostPrinterTest, CommandJobEndsAtJobEndAndAtCloseAll) {
  TempDir dir;
  SystemHostOptions options;
  // The path is in single quotes because the command goes to a shell, where a space in it would
  // otherwise split it.
  options.printers[0] = "|cat > '" + (dir / "out") + "'";
  TestHost host(options);
  for (char c : std::string("job")) EXPECT_EQ(host.PrinterWrite(0, c), 0x90);
  while (host.PrinterJobEnd(0).running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Read after the job is reported as no longer running, so cat has finished and the file is
  // complete.
  EXPECT_EQ(ReadHostFile(dir / "out"), "job");
  // Writing after the end of a job starts a new one on the same port. Its shell empties the output
  // file again, so the file ends up as "last", not "joblast".
  for (char c : std::string("last")) EXPECT_EQ(host.PrinterWrite(0, c), 0x90);
  host.CloseAll();
  EXPECT_EQ(ReadHostFile(dir / "out"), "last");
  // Without any child process waitpid gives -1. It would give 0 for a program still running and a
  // process number for one that has ended but was not collected, so both kinds of leftover show.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a job's program was left unreaped";
}

// Writes to port 0, whose program has stopped reading, until the port
// reads powered off or five seconds have passed; returns the last status. A
// failure shows when the port's buffer goes out, so each turn fills it.
uint8_t WriteUntilThePipeBreaks(Host& host) {
  const auto write_a_buffer_full = [&host] {
    uint8_t status = 0x90;
    // Stops at the first status other than 0x90, so a turn ends early once the port has failed.
    for (size_t i = 0; i < PrinterPort::kBufferBytes && status == 0x90; ++i) {
      status = host.PrinterWrite(0, 'x');
    }
    return status;
  };
  uint8_t status = write_a_buffer_full();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (status != printer_status::kPoweredOff && std::chrono::steady_clock::now() < deadline) {
    // The pipe breaks when its last reader has gone, so the program gets a moment to end before
    // the next buffer is tried.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = write_a_buffer_full();
  }
  return status;
}

TEST(SystemHostPrinterTest, ProgramThatStopsReadingDoesNotEndTheProcess) {
  // The host itself must keep SIGPIPE from ending the program.
  signal(SIGPIPE, SIG_DFL);
  SystemHostOptions options;
  options.printers[0] = "|exit 0";
  TestHost host(options);
  // That the test gets this far is part of the check: with the default action, a SIGPIPE from
  // writing to the broken pipe would have ended the whole test program.
  EXPECT_EQ(WriteUntilThePipeBreaks(host), printer_status::kPoweredOff);
  EXPECT_EQ(host.PrinterStatus(0), printer_status::kPoweredOff);
  while (host.PrinterJobEnd(0).running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The failure belongs to the job, not to the port: once the job has ended, the port is ready for
  // another.
  EXPECT_EQ(host.PrinterStatus(0), 0x90);
}

TEST(SystemHostPrinterTest, ABrokenPipeLeavesTheSignalSettingsAsTheyWere) {
  struct sigaction saved;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &saved), 0);
  signal(SIGPIPE, SIG_DFL);
  {
    SystemHostOptions options;
    options.printers[0] = "|exit 0";
    TestHost host(options);
    WriteUntilThePipeBreaks(host);
    // Makes sure that the pipe really broke, without which the checks below would pass and show
    // nothing. The host ends with this block, so those checks also cover what closing it does to
    // the signals.
    ASSERT_EQ(host.PrinterStatus(0), printer_status::kPoweredOff) << "the pipe never broke";
  }
  struct sigaction now;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the disposition was changed";
  sigset_t blocked;
  // With no new set given, this changes nothing and just reads the mask of the calling thread.
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_EQ(sigismember(&blocked, SIGPIPE), 0) << "SIGPIPE was left blocked";
  sigset_t pending;
  sigpending(&pending);
  // Code that blocks the signal around a write and then unblocks it has to collect the one it
  // caused. This would find a SIGPIPE that was raised but still waiting.
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "a SIGPIPE was left pending";
  // The disposition belongs to the whole process, so it is put back for the tests that run after
  // this one.
  sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace
}  // namespace planx
