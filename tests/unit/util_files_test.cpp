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

// Temporary files that a killed run left (each may hold every token) go before the next write,
// also one that finds the content unchanged; files that only look alike stay.
TEST(WriteFileAtomically, RemovesStaleTemporaryFilesOfOurs) {
  testsupport::TempDir dir;
  const std::string path = dir.File("config.json");
  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  const std::vector<std::string> stale = {".config.json.tmp-AbC123", ".config.json.tmp-zzzzzz"};
  const std::vector<std::string> kept = {".config.json.tmp-AbC12",  ".config.json.tmp-AbC1234",
                                         ".config.json.tmp-AbC12_", ".other.json.tmp-AbC123",
                                         "config.json.tmp-AbC123",  ".config.json.bak-AbC123"};
  for (const char* content : {"[]", "[\n {}\n]"}) {
    SCOPED_TRACE(content);
    for (const std::string& name : stale) testsupport::WriteFile(dir.File(name), "token");
    for (const std::string& name : kept) testsupport::WriteFile(dir.File(name), "mine");
    ASSERT_FALSE(WriteFileAtomically(path, content).has_value());
    std::vector<std::string> expected = kept;
    expected.push_back("config.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testsupport::DirectoryEntries(dir.path()), expected);
  }
}

// SIGINT, SIGTERM and SIGHUP wait while a temporary file exists: a run killed by one at any moment
// of a write leaves the old or the new file and nothing else.
TEST(WriteFileAtomically, TerminationSignalsLeaveNoTemporaryFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File("config.json");
  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  for (int round = 0; round < 30; ++round) {
    const int signal_number = std::vector<int>{SIGTERM, SIGINT, SIGHUP}[round % 3];
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        (void)WriteFileAtomically(path, std::string(1000 + i % 2, 'x'));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + round % 7));
    ASSERT_EQ(kill(child, signal_number), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(testsupport::DirectoryEntries(dir.path()), std::vector<std::string>{"config.json"})
        << "round " << round;
  }
}

}  // namespace
}  // namespace lumetra::util
