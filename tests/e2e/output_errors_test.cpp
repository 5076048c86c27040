// Standard output that cannot be written through the built binary: a full device and a closed
// descriptor make the run fail with one line on standard error; a reader that went away ends the
// run quietly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::FakeResponse;

constexpr const char* kDeployments = "/runtime/realms/realm-a/deployments";
constexpr const char* kDeployment =
    R"({"id": "dep-1", "pipeline": {"id": "pipe-1", "name": "orders"}, "status": "DEPLOYED"})";

struct Ended {
  int status = -1;  // exit status, or 128 + signal number
  std::string err;
};

// Where the child's standard output goes.
enum class Stdout { kFullDevice, kClosed, kPipeWithoutReader };

class OutputErrorsTest : public testsupport::FakePlatformTest {
 protected:
  // Runs the binary with standard output set up as `where`, standard error to a file and
  // SIGPIPE at its default action, as a shell starts a command of a pipeline.
  Ended RunWithStdout(const std::vector<std::string>& args, Stdout where) const {
    testsupport::RunOptions options = Options();
    std::vector<std::string> env_entries = {std::string("PATH=") + std::getenv("PATH")};
    for (const auto& [name, value] : options.env) {
      if (value) env_entries.push_back(name + "=" + *value);
    }
    std::vector<char*> envp;
    for (std::string& entry : env_entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_storage{LUMETRACTL_BIN};
    argv_storage.insert(argv_storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_storage) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string err_file = scratch_.File("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    int pipe_fds[2] = {-1, -1};
    switch (where) {
      case Stdout::kFullDevice:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
      case Stdout::kClosed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
      case Stdout::kPipeWithoutReader:
        EXPECT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
        close(pipe_fds[0]);  // the reader is gone before the first byte is written
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        break;
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc =
        posix_spawn(&pid, LUMETRACTL_BIN, &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    EXPECT_EQ(rc, 0);
    Ended ended;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    ended.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    ended.err = testsupport::ReadFile(err_file);
    return ended;
  }

  testsupport::TempDir scratch_;
};

TEST_F(OutputErrorsTest, FailedWritesEndTheRunWithTheirCause) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: it sets up the standard output of the built Linux binary itself";
  platform_.On("GET", kDeployments, FakeResponse{200, std::string("[") + kDeployment + "]"});
  struct Case {
    std::vector<std::string> args;
    Stdout where;
    int status;
    std::string err;
    std::string accounts = "";  // when set, the account file (read before the run)
  } cases[] = {
      {{"get", "deployment", "-o"},
       Stdout::kFullDevice,
       1,
       "error writing output: No space left on device\n"},
      {{"get", "deployment"}, Stdout::kClosed, 1, "error writing output: Bad file descriptor\n"},
      {{"version"}, Stdout::kClosed, 1, "error writing output: Bad file descriptor\n"},
      // A reader that stopped reading (a pipe into "head -1") is no failure of the run.
      {{"get", "deployment"}, Stdout::kPipeWithoutReader, 0, ""},
      // A run that fails on its own keeps its status and tells both.
      {{"get", "deployment-history", "-n", "flow", "-m", "1"},
       Stdout::kFullDevice,
       1,
       "error writing output: No space left on device\n",
       "[]"},
  };
  for (const Case& c : cases) {
    const std::string command =
        testing::PrintToString(c.args) + " to " + testing::PrintToString(static_cast<int>(c.where));
    if (!c.accounts.empty()) home_.WriteAccounts(c.accounts);
    const Ended ended = RunWithStdout(c.args, c.where);
    EXPECT_EQ(ended.status, c.status) << command;
    EXPECT_EQ(ended.err, c.err) << command;
  }
}

// Nothing written, nothing to report: a closed standard output alone is no failure.
TEST_F(OutputErrorsTest, AClosedOutputThatIsNeverWrittenIsNoFailure) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: it sets up the standard output of the built Linux binary itself";
  const Ended ended =
      RunWithStdout({"set", "deployment", "--id", "X", "--rollback=false"}, Stdout::kClosed);
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.err, "");
}

}  // namespace
