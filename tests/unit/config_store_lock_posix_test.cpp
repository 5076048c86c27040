/*
 * Checks that AccountFileLock keeps read-change-write cycles on the account file apart between
 * processes, can be nested within one process, and tolerates a directory that does not exist. The
 * race uses forked children because locks within one process do not wait for each other.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/store.h"
#include "support/temp_dir.h"

namespace lumetra::config {
namespace {

using testsupport::TempDir;

// Adds one account under the lock, as the commands that add accounts do.
void AddAccountLocked(const std::string& dir, const std::string& auth_id) {
  // Taken before the read and held until the function returns, after the write. Otherwise two
  // processes could both read n accounts and both write n + 1, losing one.
  AccountFileLock lock(dir);
  std::vector<Configuration> accounts = ReadAccounts(dir);
  Configuration account;
  account.auth_id = auth_id;
  accounts.push_back(account);
  usleep(200);  // widen the window between reading and writing
  // The status 2 carries a failed write to the parent, which accepts only 0.
  if (WriteAccounts(dir, accounts)) _exit(2);
}

TEST(AccountFileLockTest, RacingWritersLoseNoAccount) {
  TempDir temp;
  const std::string dir = temp.path() + "/";
  ASSERT_FALSE(WriteAccounts(dir, {}));
  constexpr int kWriters = 4;
  constexpr int kAccountsEach = 25;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < kAccountsEach; ++i) {
        // The ids run from "w0-0" to "w3-24", all distinct, so the set below must hold 4 * 25 =
        // 100.
        AddAccountLocked(dir, "w" + std::to_string(writer) + "-" + std::to_string(i));
      }
      // _exit runs no destructors, so the child's copy of `temp` cannot clean up the directory its
      // siblings still use, and the child does not go on into the parent's part of the test.
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> ids;
  for (const Configuration& account : ReadAccounts(dir)) ids.insert(account.auth_id);
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kWriters * kAccountsEach));
  // The account file is the one entry left: neither the lock nor the writes leave a file of their
  // own.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(AccountFileLockTest, HoldsTheDirectoryAgainstOtherProcesses) {
  TempDir temp;
  const std::string dir = temp.path() + "/";
  auto locked_elsewhere = [&] {
    // flock ties a lock to the open file description, so this separate open conflicts with the
    // held lock even inside the same process and can play the other process. LOCK_NB makes it fail
    // at once instead of waiting.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return busy;
  };
  {
    AccountFileLock outer(dir);
    {
      AccountFileLock inner(dir);  // nesting in one process never waits
      // Another spelling of the same directory must count as nesting too, which a comparison of
      // path strings would miss.
      AccountFileLock respelled(temp.path() + "/./");
      EXPECT_TRUE(locked_elsewhere());
    }
    EXPECT_TRUE(locked_elsewhere()) << "the inner lock released the outer one";
  }
  EXPECT_FALSE(locked_elsewhere());
}

TEST(AccountFileLockTest, NeverCreatesTheDirectory) {
  TempDir temp;
  const std::string dir = temp.path() + "/absent/";
  {
    // Construction must not throw or block when there is no directory to lock.
    AccountFileLock lock(dir);
    EXPECT_TRUE(ReadAccounts(dir).empty());
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
}  // namespace lumetra::config
