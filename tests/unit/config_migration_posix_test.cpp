// Migration failures made with POSIX means: modes and a file-size limit in a child process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/migration.h"
#include "config/store.h"
#include "support/temp_dir.h"

namespace lumetra::config {
namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Used as input and compared byte for byte as output, so the one-space indent and the missing
// final line break both count.
constexpr const char* kVersion2 = "{\n \"version\": \"2.0\"\n}";

// A file already at the current layout is read once and left in place, not rewritten; only a
// loose mode is tightened (it holds tokens).
TEST(MigrationTest, FileAtTheCurrentLayoutIsNotRewritten) {
  TempDir temp;
  const std::string dir = temp.path() + "/";
  WriteFile(dir + ".config_version", kVersion2);
  WriteFile(dir + "config.json", R"([{"jwt":"a","authId":"account-0"}])");
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = Context(out, err, in).WithConfigDir(dir);
  ASSERT_FALSE(UpdateConfigStructure(ctx));  // rewritten once, in the account-file form
  const std::string settled = ReadFile(dir + "config.json");

  // Loosened only after the first run has settled the content, so the second run has nothing but
  // the mode to correct.
  ASSERT_EQ(chmod((dir + "config.json").c_str(), 0644), 0);
  struct stat before {};
  ASSERT_EQ(stat((dir + "config.json").c_str(), &before), 0);
  ASSERT_FALSE(UpdateConfigStructure(ctx));
  struct stat after {};
  ASSERT_EQ(stat((dir + "config.json").c_str(), &after), 0);
  // Replacing the file through a rename would give the path another inode, even with equal
  // content.
  EXPECT_EQ(after.st_ino, before.st_ino) << "replaced although nothing changed";
  // The mask drops the file type bits and keeps the permission bits together with setuid, setgid
  // and sticky.
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(dir + "config.json"), settled);
  EXPECT_EQ(out.str(), "");
}

// The old layout found without a version file: when its conversion cannot be written, no version
// file may appear, or the next run would take the old file for the intermediate layout.
TEST(MigrationFailureTest, FailedOldConversionWritesNoVersionFile) {
  TempDir temp;
  const std::string dir = temp.path() + "/";
  const std::string old = R"([{"jwt":"a","realmName":"r0","current":true}])";
  WriteFile(dir + "config.json", old);

  // The size limit holds for a whole process, and an unprivileged process cannot raise a lowered
  // hard limit again. A child takes it, so the parent can still write files afterwards.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, write fails with EFBIG instead, the "file too large" of the message.
    signal(SIGXFSZ, SIG_IGN);
    // The converted account record is longer than 64 bytes, while the version file needs only 21.
    // A missing version file thus shows that it was not written, not that it did not fit.
    struct rlimit limit = {64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::ostringstream out, err;
    std::istringstream in;
    Context ctx = Context(out, err, in).WithConfigDir(dir);
    MaybeError failed = UpdateConfigStructure(ctx);
    bool expected = failed && failed->message() == "Error writing updated config: write " + dir +
                                                       "config.json: file too large";
    // The verdict travels in the exit status, as a failed expectation in the child would not reach
    // the parent's test. _exit also skips destructors, so the child's copy of `temp` does not run
    // its clean-up on the directory the parent still uses.
    _exit(expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first; a child
  // killed by a signal counts as a failure.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(dir + "config.json"), old);
  EXPECT_FALSE(FileExists(dir + ".config_version"));

  // The next run, with room to write, still converts it as the old layout.
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = Context(out, err, in).WithConfigDir(dir);
  ASSERT_FALSE(UpdateConfigStructure(ctx));
  std::vector<Configuration> accounts = ReadAccounts(dir);
  ASSERT_EQ(accounts.size(), 1u);
  // realmName has become the current realm and the "current" mark the active one, which shows that
  // the file was read as the old layout.
  EXPECT_EQ(accounts[0].current_realm, "r0");
  EXPECT_TRUE(accounts[0].active);
  EXPECT_EQ(ReadFile(dir + ".config_version"), kVersion2);
}

// Runs `step` in a child process whose files may not grow beyond `file_size_limit` bytes (0: no
// limit); returns what it printed and its error message ("" for none).
struct StepOutcome {
  std::string out;
  // Also carries the helper's own failures, such as "pipe failed", so that they show up as a
  // mismatch in the test.
  std::string error;
};
// The child runs the step and sends one report through a pipe: the output, a NUL byte, the error
// message. The parent reads up to the end of the pipe, reaps the child and splits the report at
// the first NUL.
StepOutcome RunInChild(const std::string& dir, rlim_t file_size_limit,
                       MaybeError (*step)(Context&)) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {"", "pipe failed"};
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    // Set before the step runs. The limit concerns regular files, so the report can still go
    // through the pipe.
    if (file_size_limit > 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::ostringstream out, err;
    std::istringstream in;
    Context ctx = Context(out, err, in).WithConfigDir(dir);
    MaybeError failed = step(ctx);
    // The NUL is appended as a char and the report is written by size, so it survives. With no
    // output and the error "x" the report is two bytes, NUL and x, and splits into "" and "x".
    const std::string report = out.str() + '\0' + (failed ? failed->message() : "");
    (void)!write(pipe_fds[1], report.data(), report.size());
    _exit(0);
  }
  // The parent has to close its own write end, or read would never see the end of the pipe and the
  // loop below would hang.
  close(pipe_fds[1]);
  std::string report;
  char buffer[4096];
  // The pipe is emptied before waitpid: a child with a report larger than the pipe's buffer would
  // otherwise block in write while the parent waits for it.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  close(pipe_fds[0]);
  waitpid(child, nullptr, 0);
  const std::size_t split = report.find('\0');
  // Without a separator the child ended before it could report, for example by a crash in the
  // step.
  if (split == std::string::npos) return {report, "no report from the child"};
  return {report.substr(0, split), report.substr(split + 1)};
}

MaybeError RunUpdateConfigStructure(Context& ctx) {
  return UpdateConfigStructure(ctx);
}
MaybeError RunEnsureAllConfigsHaveAuthId(Context& ctx) {
  return EnsureAllConfigsHaveAuthId(ctx);
}

// One failing run. `version` and `accounts` describe the files beforehand and serve as the
// expected state afterwards too, since a failed step must leave both as they were.
struct FailureCase {
  const char* name;
  std::optional<std::string> version;   // nullopt: absent
  std::optional<std::string> accounts;  // nullopt: absent; kDirectory: a directory in its place
  rlim_t file_size_limit;
  MaybeError (*step)(Context&);
  std::string message;  // "<dir>" stands for the configuration directory
};

// A marker compared by value, not file content. Reading a directory fails whatever its mode, so
// these cases do not depend on the user who runs the tests.
constexpr const char* kDirectory = "(a directory)";
constexpr const char* kIntermediate = R"([{"jwt":"a","accountId":"account-1","currentRealm":"r"}])";

TEST(MigrationFailureTest, EachStepNamesItsFailure) {
  // The limits pick the write that fails: 8 bytes are too few even for the version file, while 64
  // leave room for it but not for the rewritten accounts.
  const FailureCase cases[] = {
      {"version file that cannot be rewritten, no account file", R"({"version":"1.0"})",
       std::nullopt, 8, RunUpdateConfigStructure,
       "Failed to update version file: write <dir>.config_version: file too large"},
      {"version file that cannot be rewritten, later layout", R"({"version":"1.0"})", kIntermediate,
       8, RunUpdateConfigStructure,
       "Failed to update version file: write <dir>.config_version: file too large"},
      {"unreadable account file at version 2.0", kVersion2, kDirectory, 0, RunUpdateConfigStructure,
       "failed to migrate from accountId to authId: Error reading config file: read "
       "<dir>config.json: is a directory"},
      {"unreadable account file without a version file: none is written", std::nullopt, kDirectory,
       0, RunUpdateConfigStructure,
       "Error reading config file: read <dir>config.json: is a directory"},
      {"unreadable account file at version 1.0", R"({"version":"1.0"})", kDirectory, 0,
       RunUpdateConfigStructure,
       "Error reading config file: read <dir>config.json: is a directory"},
      {"intermediate layout that cannot be rewritten", kVersion2, kIntermediate, 64,
       RunUpdateConfigStructure,
       "failed to migrate from accountId to authId: Error writing updated config: write "
       "<dir>config.json: file too large"},
      {"auth IDs that cannot be written", kVersion2, R"([{"jwt":"a"}])", 64,
       RunEnsureAllConfigsHaveAuthId,
       "Error writing config file: write <dir>config.json: file too large"},
      {"auth IDs of an unreadable file", kVersion2, kDirectory, 0, RunEnsureAllConfigsHaveAuthId,
       "Error reading config file: read <dir>config.json: is a directory"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Created inside the loop, so that no case sees the files of another.
    TempDir temp;
    const std::string dir = temp.path() + "/";
    if (c.version) WriteFile(dir + ".config_version", *c.version);
    if (c.accounts && *c.accounts == kDirectory) {
      std::filesystem::create_directory(dir + "config.json");
    } else if (c.accounts) {
      WriteFile(dir + "config.json", *c.accounts);
    }
    StepOutcome outcome = RunInChild(dir, c.file_size_limit, c.step);
    std::string expected = c.message;
    // Each message must hold "<dir>", whose length is 5; without it, find would return npos and
    // replace would throw. `dir` ends in a slash, so "<dir>config.json" becomes a full path.
    expected.replace(expected.find("<dir>"), 5, dir);
    EXPECT_EQ(outcome.error, expected);
    EXPECT_EQ(outcome.out, "") << "nothing is printed on failure";
    if (c.version) {
      EXPECT_EQ(ReadFile(dir + ".config_version"), *c.version);
    } else {
      EXPECT_FALSE(FileExists(dir + ".config_version"));
    }
    // The directory cases are left out, as there is no text to read back.
    if (c.accounts && *c.accounts != kDirectory) {
      EXPECT_EQ(ReadFile(dir + "config.json"), *c.accounts);
    }
  }
}

}  // namespace
}  // namespace lumetra::config
