/*
 * Starts a child process with its output redirected to files in a temporary directory, then
 * follows it by rereading those files and polling waitpid. A positive pid_ means a child not yet
 * reaped; whichever method reaps it sets pid_ to -1, so no later signal can reach a reused process
 * number.
 */
#include "support/background_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

// Follows the shell's convention: an end by SIGKILL (9) gives 137.
int StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> storage{program};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into `storage`, which must be complete before this loop and outlive the
  // spawn.
  for (auto& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, dir_.File("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, dir_.File("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The error comes back as the return value, not in errno. PATH is not searched, so `program`
  // must be a path.
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
}

BackgroundProgram::~BackgroundProgram() {
  if (pid_ > 0) Stop(SIGKILL);
}

std::string BackgroundProgram::WaitForLine(const std::string& prefix,
                                           std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::istringstream lines(out());
    for (std::string line; std::getline(lines, line);) {
      // getline reaches end of file on a line without its newline, so a half-written line is left
      // for the next round.
      if (line.rfind(prefix, 0) == 0 && !lines.eof()) return line.substr(prefix.size());
    }
    if (pid_ <= 0) return "";
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      ended_status_ = StatusOf(status);
      return "";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

int BackgroundProgram::Stop(int signal_number) {
  if (pid_ <= 0) return ended_status_;
  kill(pid_, signal_number);
  int status = 0;
  // A signal to the test process can interrupt the wait, which is then repeated.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return StatusOf(status);
}

}  // namespace testsupport
