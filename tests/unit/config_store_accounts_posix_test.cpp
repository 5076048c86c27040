// The account file's POSIX side: modes, symbolic links, FIFOs, a file-size limit in a child.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_ended.h"
#include "config/migration.h"
#include "config/store.h"
#include "config_store_fixture.h"
#include "support/temp_dir.h"
#include "util/files.h"

namespace lumetra::config {
namespace {

using store_testing::Account;
using store_testing::StoreTest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Runs `body` in a child process whose files may not grow beyond 64 bytes; true when it
// returned true.
bool InChildWithFileSizeLimit(const std::function<bool()>& body) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The file holds tokens: every write leaves it owner-only, a loose mode included, also when the
// content stays the same.
TEST_F(StoreTest, WrittenFileIsAlwaysOwnerOnly) {
  ASSERT_FALSE(WriteAccounts(dir(), {Account("account-0")}));
  EXPECT_EQ(ModeOf(file()), 0600u);
  for (mode_t loose : {0640u, 0644u, 0666u, 0604u}) {
    SCOPED_TRACE(loose);
    ASSERT_EQ(chmod(file().c_str(), loose), 0);
    ASSERT_FALSE(WriteAccounts(dir(), {Account("account-1")}));
    EXPECT_EQ(ModeOf(file()), 0600u);
    ASSERT_EQ(chmod(file().c_str(), loose), 0);
    ASSERT_FALSE(WriteAccounts(dir(), {Account("account-1")}));  // the same content
    EXPECT_EQ(ModeOf(file()), 0600u);
  }
  EXPECT_EQ(testsupport::DirectoryEntries(temp_.path()), std::vector<std::string>{"config.json"});
}

TEST_F(StoreTest, SymbolicLinkIsFollowedToItsTarget) {
  TempDir elsewhere;
  std::string target = elsewhere.File("real.json");
  WriteFile(target, "[]");
  ASSERT_EQ(chmod(target.c_str(), 0644), 0);
  ASSERT_EQ(symlink(target.c_str(), file().c_str()), 0);

  ASSERT_FALSE(WriteAccounts(dir(), {Account("account-0", true)}));
  struct stat link {};
  ASSERT_EQ(lstat(file().c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
  EXPECT_EQ(ReadAccounts(dir()).size(), 1u);
  EXPECT_EQ(ModeOf(target), 0600u) << "the target is left owner-only";
  EXPECT_EQ(testsupport::DirectoryEntries(elsewhere.path()), std::vector<std::string>{"real.json"});
  EXPECT_EQ(testsupport::DirectoryEntries(temp_.path()), std::vector<std::string>{"config.json"});
}

TEST_F(StoreTest, DanglingSymbolicLinkCreatesItsTarget) {
  TempDir elsewhere;
  // A relative link, resolved against the directory that holds it.
  std::string relative =
      "../" + std::filesystem::path(elsewhere.path()).filename().string() + "/new.json";
  ASSERT_EQ(symlink(relative.c_str(), file().c_str()), 0);
  ASSERT_FALSE(WriteAccounts(dir(), {Account("account-0")}));
  EXPECT_NE(ReadFile(elsewhere.File("new.json")).find("account-0"), std::string::npos);
  EXPECT_EQ(ModeOf(elsewhere.File("new.json")), 0600u);
}

// A write that fails part-way (here: the file-size limit standing in for a full disk) leaves the
// old file whole and no temporary file behind.
TEST_F(StoreTest, FailedWriteKeepsTheOldFileWhole) {
  ASSERT_FALSE(WriteAccounts(dir(), {Account("account-0", true)}));
  const std::string before = ReadFile(file());
  EXPECT_TRUE(InChildWithFileSizeLimit([&] {
    MaybeError failed = WriteAccounts(dir(), std::vector<Configuration>(20, Account("account-9")));
    return failed && failed->message() == "write " + file() + ": file too large";
  }));
  EXPECT_EQ(ReadFile(file()), before);
  EXPECT_EQ(testsupport::DirectoryEntries(temp_.path()), std::vector<std::string>{"config.json"});
}

// What stands at the account file's place and is not a regular file is no file of ours: it reads
// as no account, without waiting on it, and a write leaves it alone.
TEST_F(StoreTest, AccountFileThatIsNotARegularFileIsLeftAlone) {
  TempDir elsewhere;
  const std::string fifo = elsewhere.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {"directory", [&] { std::filesystem::create_directory(file()); },
       "open " + file() + ": is a directory"},
      {"fifo", [&] { ASSERT_EQ(mkfifo(file().c_str(), 0600), 0); },
       "open " + file() + ": not a regular file"},
      {"link to a fifo", [&] { ASSERT_EQ(symlink(fifo.c_str(), file().c_str()), 0); },
       "open " + file() + ": not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file());
    c.make();
    EXPECT_TRUE(ReadAccounts(dir()).empty());
    MaybeError failed = WriteAccounts(dir(), {Account("account-0")});
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message(), c.message);
    EXPECT_EQ(testsupport::DirectoryEntries(temp_.path()), std::vector<std::string>{"config.json"});
    EXPECT_EQ(testsupport::DirectoryEntries(elsewhere.path()), std::vector<std::string>{"fifo"});
  }
}

TEST_F(StoreTest, FailedMarkingWriteStillGivesTheFirstAccount) {
  ASSERT_FALSE(WriteAccounts(dir(), {Account("account-0"), Account("account-1")}));
  const std::string before = ReadFile(file());
  EXPECT_TRUE(InChildWithFileSizeLimit([&] {
    std::vector<Configuration> loaded;
    (void)UpdateConfigStructure(ctx_, &loaded);
    Result<Configuration> active = CheckConfigIsList(loaded);
    return active.ok() && active->auth_id == "account-0" && active->active;
  }));
  EXPECT_EQ(ReadFile(file()), before);
}

}  // namespace
}  // namespace lumetra::config
