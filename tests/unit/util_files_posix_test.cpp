/*
 * Checks file writing on POSIX systems by what the file system shows afterwards: inode numbers,
 * permission bits, directory listings and exact error texts. Each test works in temporary
 * directories of its own, so no test depends on what another one left. The calls under test return
 * an optional error, so an empty optional means success.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "util/files.h"

namespace lumetra::util {
namespace {

// Tells a replaced file from an untouched one: a rename over the path brings in another inode,
// which the content alone would not show. A failed stat is recorded as a failure and yields 0 from
// the zeroed struct.
ino_t InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return info.st_ino;
}

TEST(WriteFileAtomically, SameContentLeavesTheFileAloneOtherContentReplacesIt) {
  testsupport::TempDir dir;
  const std::string path = dir.File("config.json");
  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  const ino_t first = InodeOf(path);

  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  EXPECT_EQ(InodeOf(path), first);

  ASSERT_FALSE(WriteFileAtomically(path, "[\n {}\n]").has_value());
  EXPECT_NE(InodeOf(path), first);
  EXPECT_EQ(testsupport::ReadFile(path), "[\n {}\n]");
}

// SIGINT, SIGTERM and SIGHUP wait while a temporary file exists: a run killed by one at any moment
// of a write leaves the old or the new file and nothing else.
TEST(WriteFileAtomically, TerminationSignalsLeaveNoTemporaryFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File("config.json");
  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  // Thirty rounds give each signal ten turns. The delay runs from 2 to 8 ms by round % 7, and
  // since 3 and 7 share no factor, a pair of signal and delay comes back only after 21 rounds.
  for (int round = 0; round < 30; ++round) {
    const int signal_number = std::vector<int>{SIGTERM, SIGINT, SIGHUP}[round % 3];
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Lengths alternate between 1000 and 1001, so every write finds other content and has to
      // replace the file; equal content would leave it alone and put no temporary file at risk.
      // Only the signal ends this loop.
      for (int i = 0;; ++i) {
        (void)WriteFileAtomically(path, std::string(1000 + i % 2, 'x'));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + round % 7));
    ASSERT_EQ(kill(child, signal_number), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Death by the signal itself shows that a signal held back during a write still takes its
    // default effect afterwards and is not swallowed.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(testsupport::DirectoryEntries(dir.path()), std::vector<std::string>{"config.json"})
        << "round " << round;
  }
}

// The directory is the owner's alone and goes with all it holds; a link in it goes, not what it
// points at.
TEST(TemporaryDirectory, IsPrivateAndRemovedWithEverythingInIt) {
  testsupport::TempDir root, elsewhere;
  testsupport::WriteFile(elsewhere.File("kept"), "kept\n");
  // Declared outside the block, whose end destroys `scratch`, because the name is still needed to
  // look for the directory.
  std::string path;
  {
    TemporaryDirectory scratch(root.File("scratch-XXXXXX"));
    ASSERT_FALSE(scratch.Create().has_value());
    path = scratch.path();
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    testsupport::WriteFile(scratch.File("file"), "x");
    std::filesystem::create_directories(scratch.File("inner/deeper"));
    testsupport::WriteFile(scratch.File("inner/deeper/file"), "x");
    std::filesystem::create_symlink(elsewhere.path(), scratch.File("link"));
    // One link at the top and one further down, so that a removal following links at either depth
    // would delete "kept".
    std::filesystem::create_symlink(elsewhere.path(), scratch.File("inner/link"));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(testsupport::DirectoryEntries(elsewhere.path()), std::vector<std::string>{"kept"});

  TemporaryDirectory missing(root.File("no-such-dir/scratch-XXXXXX"));
  std::optional<Error> failed = missing.Create();
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->message(),
            "mkdir " + root.File("no-such-dir/scratch-XXXXXX") + ": no such file or directory");
}

TEST(WriteNewFile, CreatesOnlyANewFileNeverThroughALink) {
  testsupport::TempDir dir;
  ASSERT_FALSE(WriteNewFile(dir.File("new"), "content").has_value());
  EXPECT_EQ(testsupport::ReadFile(dir.File("new")), "content");
  struct stat info {};
  ASSERT_EQ(stat(dir.File("new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  testsupport::WriteFile(dir.File("target"), "target");
  std::filesystem::create_symlink(dir.File("target"), dir.File("link"));
  std::filesystem::create_symlink(dir.File("absent"), dir.File("dangling"));
  // An existing file, a link to a file and a link to nothing. An open that followed the last one
  // would create "absent".
  for (const char* name : {"new", "link", "dangling"}) {
    SCOPED_TRACE(name);
    std::optional<Error> failed = WriteNewFile(dir.File(name), "other");
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->message(), "open " + dir.File(name) + ": file exists");
  }
  EXPECT_EQ(testsupport::ReadFile(dir.File("new")), "content");
  EXPECT_EQ(testsupport::ReadFile(dir.File("target")), "target");
  EXPECT_FALSE(std::filesystem::exists(dir.File("absent")));
}

}  // namespace
}  // namespace lumetra::util
