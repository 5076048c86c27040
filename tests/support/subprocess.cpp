/*
 * Starts a child with posix_spawn, feeds its standard input and collects both outputs in a single
 * poll loop, then reaps it and folds exit code or signal into one status. The environment,
 * arguments and pipes are prepared before the spawn, and the parent drops the child's pipe ends
 * right after it. RunLumetractl builds on this: it checks the system setting, picks the program
 * and passes the rest on.
 */
#include "support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

// Close-on-exec leaves the child only the copies that dup2 puts on 0, 1 and 2. An inherited write
// end of its own input pipe would keep it from ever seeing end of input.
void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  // Starts empty, so other variables of the test process do not reach the child. The options come
  // last and win: a given TZ replaces UTC, and PATH without a value is removed.
  std::map<std::string, std::string> env;
  if (const char* path = std::getenv("PATH")) env["PATH"] = path;
  env["TZ"] = "UTC";
  for (const auto& [name, value] : options.env) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  std::vector<std::string> env_entries;
  for (const auto& [name, value] : env) env_entries.push_back(name + "=" + value);
  // These pointers, like those of argv below, point into the strings of the vector before them,
  // which must not grow once they are taken and must live until the spawn.
  std::vector<char*> envp;
  for (auto& entry : env_entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_storage{program};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  MakePipe(in_pipe);
  MakePipe(out_pipe);
  MakePipe(err_pipe);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

  // posix_spawn sets no resource limits of its own: the child inherits the stack limit in force
  // at the spawn, so it is lowered for that moment only.
  rlimit saved_stack{};
  const bool limit_stack = options.stack_limit && getrlimit(RLIMIT_STACK, &saved_stack) == 0;
  if (limit_stack) {
    rlimit lowered = saved_stack;
    lowered.rlim_cur = *options.stack_limit;
    setrlimit(RLIMIT_STACK, &lowered);
  }
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  if (limit_stack) setrlimit(RLIMIT_STACK, &saved_stack);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up the child's ends: while it held a write end of an output pipe
  // itself, reading that pipe would never reach end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }

  RunResult result;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (options.stdin_text.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // A text larger than the pipe's free space is then written in parts. A blocking write could
    // stall here while the child waits for its own full output pipe to be read.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  // Holds for the whole test process from here on: a child that exits without reading its input
  // makes write fail instead of ending the tests with a signal.
  signal(SIGPIPE, SIG_IGN);
  const auto deadline = std::chrono::steady_clock::now() +
                        options.time_limit.value_or(std::chrono::milliseconds::zero());
  bool killed = false;
  // Runs until both outputs reach end of file, whether or not all of the input was taken.
  while (out_fd >= 0 || err_fd >= 0) {
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[count++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
    int wait_ms = -1;
    if (options.time_limit && !killed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // Clamped because poll takes a negative timeout as "wait forever"; a deadline already passed
      // must give 0.
      wait_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    const int ready = poll(fds.data(), count, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      kill(pid, SIGKILL);  // the pipes close with the child, which ends the loop
      // Turns the timeout off, so the next rounds wait for the remaining output and the end of
      // both pipes.
      killed = true;
      continue;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t n =
            write(in_fd, options.stdin_text.data() + written, options.stdin_text.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if (n < 0 || written == options.stdin_text.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[8192];
      // A hang-up without data also comes here, and the read then returns 0, which retires the
      // descriptor.
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == out_fd ? result.out : result.err;
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
      } else {
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
        close(fds[i].fd);
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    // For example, a child that dies of SIGSEGV (11) gives 139, as a shell reports it.
    result.status = 128 + WTERMSIG(wstatus);
  }
  return result;
}

namespace {

// Another build of the program may stand in for this one: LUMETRACTL_E2E_PROGRAM names a
// program (such as scripts/wine-lumetractl, the Windows build under Wine) run in its place with
// the same arguments and environment. Empty: the built binary.
std::string StandIn() {
  const char* program = std::getenv("LUMETRACTL_E2E_PROGRAM");
  return program != nullptr ? program : "";
}

ProgramSystem ReadProgramSystem() {
  const char* value = std::getenv("LUMETRACTL_E2E_PROGRAM_SYSTEM");
  const std::string system = value != nullptr ? value : "";
  if (system.empty() || system == "linux") return ProgramSystem::kLinux;
  if (system != "windows") {
    throw std::runtime_error("LUMETRACTL_E2E_PROGRAM_SYSTEM is \"" + system +
                             "\": it must be linux or windows");
  }
  if (StandIn().empty()) {
    throw std::runtime_error(
        "LUMETRACTL_E2E_PROGRAM_SYSTEM=windows names the system of LUMETRACTL_E2E_PROGRAM, which "
        "is not set: the built binary is a Linux program");
  }
  return ProgramSystem::kWindows;
}

}  // namespace

ProgramSystem ProgramUnderTestSystem() {
  // When the reader throws, the static stays uninitialized, so the next call reads the setting
  // again and throws again.
  static const ProgramSystem system = ReadProgramSystem();
  return system;
}

std::string AsProgramWritesIt(const std::string& path) {
  if (!ProgramIsWindows()) return path;
  std::string written = path;
  std::replace(written.begin(), written.end(), '/', '\\');
  return written;
}

RunResult RunLumetractl(const std::vector<std::string>& args, const RunOptions& options) {
  // The result is not needed here, only the exception.
  ProgramUnderTestSystem();  // a wrong setting fails the run before the program is started
  const std::string program = StandIn();
  return RunProgram(program.empty() ? LUMETRACTL_BIN : program, args, options);
}

}  // namespace testsupport
