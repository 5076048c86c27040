#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "util/descriptors.h"

namespace lumetra::util {
namespace {

// False when `fd` is closed, in which case /dev/null takes its number.
bool HeldOpen(int fd) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return true;
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0 && null != fd) {
    dup2(null, fd);
    close(null);
  }
  return false;
}

// Caught rather than ignored: the programs the run starts get the default action back.
void OnBrokenPipe(int /*signal*/) {}

}  // namespace

long WriteToDescriptor(int fd, const char* data, std::size_t size) {
  ssize_t written;
  do {
    written = ::write(fd, data, size);
  } while (written < 0 && errno == EINTR);
  return static_cast<long>(written);
}

long ReadFromDescriptor(int fd, char* data, std::size_t size) {
  ssize_t got;
  do {
    got = ::read(fd, data, size);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

bool IsTerminal(int fd) {
  return isatty(fd) == 1;
}

OpenDescriptors PrepareStandardDescriptors() {
  OpenDescriptors open;
  open.in = HeldOpen(STDIN_FILENO);
  open.out = HeldOpen(STDOUT_FILENO);
  open.err = HeldOpen(STDERR_FILENO);
  struct sigaction broken_pipe {};
  broken_pipe.sa_handler = OnBrokenPipe;
  broken_pipe.sa_flags = SA_RESTART;
  sigemptyset(&broken_pipe.sa_mask);
  sigaction(SIGPIPE, &broken_pipe, nullptr);
  return open;
}

void RestoreStandardDescriptors() {}

}  // namespace lumetra::util
