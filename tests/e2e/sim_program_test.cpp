// The simulator program (lumetractl-sim) and the files it is given: a state file that is no file,
// bytes that are no text, an account file to replace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testsupport::RunProgram;
using testsupport::RunResult;
using testsupport::TempDir;

TEST(SimInputs, StateFileMustBeARegularFile) {
  TempDir dir;
  const std::string fifo = dir.File("state.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  testsupport::RunOptions options;
  options.time_limit = std::chrono::seconds(15);  // a time-out for a hung simulator
  const RunResult run =
      RunProgram(LUMETRACTL_SIM_BIN, {"serve", "--port", "0", "--state", fifo}, options);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.err, "lumetractl-sim: open " + fifo + ": not a regular file\n");
}

TEST(SimInputs, IssueAccountRefusesTextThatIsNotUtf8) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--email", "\xff@x"}, "lumetractl-sim: --email is not UTF-8 text\n"},
      {{"--email", "ada\xc3@acme.example"}, "lumetractl-sim: --email is not UTF-8 text\n"},
      {{"--url", "http://127.0.0.1:87\xff"},
       "lumetractl-sim: --url must be the simulator's own "
       "http(s)://127.0.0.1:PORT\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"issue-account", "--out", dir.File("account.json")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    const RunResult run = RunProgram(LUMETRACTL_SIM_BIN, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(testsupport::FileExists(dir.File("account.json")));
  }
}

// The account file opens the login: it ends owner-only even when it was there, readable by all.
TEST(SimInputs, IssueAccountWritesTheFileOwnerOnly) {
  TempDir dir;
  const std::string out = dir.File("account.json");
  testsupport::WriteFile(out, "old");
  ASSERT_EQ(chmod(out.c_str(), 0644), 0);
  const RunResult run = RunProgram(LUMETRACTL_SIM_BIN, {"issue-account", "--out", out});
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_NE(testsupport::ReadFile(out), "old");
  EXPECT_EQ(testsupport::DirectoryEntries(dir.path()), std::vector<std::string>{"account.json"});
}

}  // namespace
