/*
 * Finds programs on a search path and runs them with posix_spawn, without a shell. RunProgram
 * resolves the name, lists the stream changes the child is to make, spawns it, drains its output
 * if that is captured, and then waits for it. SpawnActions and Pipe release their resources in
 * their destructors, so each early return cleans up. Failures to start or wait come back as an
 * Error, while a child that ran and failed is a normal ChildExit.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/process.h"
#include "util/strings.h"

extern char** environ;

namespace lumetra::util {
namespace {

std::string LowerFirst(std::string text) {
  if (!text.empty()) text[0] = ToLower(text.substr(0, 1))[0];
  return text;
}

// Closes the file actions whatever way the spawn goes.
class SpawnActions {
 public:
  // When this fails, ok_ stays false, and Open and Duplicate then report failure without touching
  // the uninitialised actions.
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  bool Open(int fd, const char* path, int flags) {
    return ok_ && posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0) == 0;
  }
  bool Duplicate(int from, int to) {
    return ok_ && posix_spawn_file_actions_adddup2(&actions_, from, to) == 0;
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

// Both ends of a pipe, closed when this ends.
class Pipe {
 public:
  // O_CLOEXEC keeps both original ends out of the child. The copy that the child makes on its
  // standard output does not carry the flag, so it survives the exec.
  Pipe() { ok_ = pipe2(fds_, O_CLOEXEC) == 0; }
  ~Pipe() {
    CloseReadEnd();
    CloseWriteEnd();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool ok() const { return ok_; }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void CloseReadEnd() { CloseEnd(fds_[0]); }
  void CloseWriteEnd() { CloseEnd(fds_[1]); }

 private:
  static void CloseEnd(int& fd) {
    if (fd >= 0) close(fd);
    // Makes a second close harmless: RunProgram closes the write end early and the destructor
    // closes it again, when the number might already belong to another open file.
    fd = -1;
  }
  int fds_[2] = {-1, -1};
  bool ok_ = false;
};

// Reads `fd` to its end, keeping the first kMaxCapturedOutput bytes.
std::string ReadToEnd(int fd) {
  std::string kept;
  char buffer[4096];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return kept;
    // Does not wrap, since kept never grows past the limit. Once room is 0 the loop still reads
    // and drops data, so that the child does not block on a full pipe.
    std::size_t room = kMaxCapturedOutput - kept.size();
    kept.append(buffer, std::min(room, static_cast<std::size_t>(count)));
  }
}

}  // namespace

std::string ChildExit::Describe() const {
  if (signal != 0) {
    const char* name = strsignal(signal);
    return "signal: " + LowerFirst(name != nullptr ? name : std::to_string(signal));
  }
  return "exit status " + std::to_string(code);
}

std::optional<std::string> FindOnPath(const std::string& program, const std::string& search_path,
                                      const std::string& /*extensions*/) {
  // A name with a slash would be a path of its own and bypass the search, so it is refused.
  if (program.empty() || program.find('/') != std::string::npos) return std::nullopt;
  for (const std::string& dir : Split(search_path, ":")) {
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + "/" + program;
    struct stat info {};
    // The mode bits ask whether anyone may execute the file, and access asks whether this
    // process's user may. A directory can have execute bits too, hence the regular-file test.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & 0111) != 0 && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

Result<ChildExit> RunProgram(const std::string& program, const std::vector<std::string>& args,
                             ChildOutput output, const std::string& search_path,
                             const std::string& /*extensions*/) {
  std::optional<std::string> executable = FindOnPath(program, search_path);
  if (!executable) {
    return Error("exec: " + Quote(program) + ": executable file not found in $PATH");
  }

  SpawnActions actions;
  // Filled only when capturing. It lives until the function returns, so both ends are closed on
  // the error paths as well.
  std::optional<Pipe> captured;
  // With kPassThrough this is the only action, and the child inherits the program's output
  // streams.
  bool prepared = actions.Open(STDIN_FILENO, "/dev/null", O_RDONLY);
  if (output == ChildOutput::kDiscard) {
    prepared = prepared && actions.Open(STDOUT_FILENO, "/dev/null", O_WRONLY) &&
               actions.Open(STDERR_FILENO, "/dev/null", O_WRONLY);
  } else if (output == ChildOutput::kCaptureOutput) {
    captured.emplace();
    prepared = prepared && captured->ok() &&
               actions.Duplicate(captured->write_end(), STDOUT_FILENO) &&
               actions.Open(STDERR_FILENO, "/dev/null", O_WRONLY);
  }
  if (!prepared) return Error("exec: " + Quote(program) + ": cannot prepare the child's streams");

  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text, which must therefore be complete before this loop and stay
  // unchanged until the spawn. The null pointer added afterwards marks the end of the list.
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  int failed =
      posix_spawn(&child, executable->c_str(), actions.get(), nullptr, argv.data(), environ);
  if (failed != 0) {
    // posix_spawn returns the error number itself, so the message is made from that and not from
    // errno.
    return Error("fork/exec " + *executable + ": " + LowerFirst(std::strerror(failed)));
  }
  ChildExit exit;
  if (captured) {
    captured->CloseWriteEnd();  // the end of the output is seen once the child's copy closes
    // Reading comes before waitpid: a child with more output than the pipe holds would block on
    // writing and never exit if it were waited for first.
    exit.output = ReadToEnd(captured->read_end());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A signal handled by this process can interrupt the wait; the child is then still unreaped,
    // so the loop waits again.
    if (errno != EINTR) return Error("wait: " + LowerFirst(std::strerror(errno)));
  }
  if (WIFEXITED(status)) {
    exit.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    exit.signal = WTERMSIG(status);
    // Replaces the default 0, so that code alone does not look like a successful exit.
    exit.code = -1;
  }
  return exit;
}

}  // namespace lumetra::util
