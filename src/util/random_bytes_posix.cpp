#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

#include "util/random_bytes.h"

namespace lumetra::util {
namespace {

bool FillFromUrandom(unsigned char* data, std::size_t size) {
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t filled = 0;
  while (filled < size) {
    ssize_t n = ::read(fd, data + filled, size - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return filled == size;
}

}  // namespace

bool FillRandom(unsigned char* data, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    ssize_t n = ::getrandom(data + filled, size - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FillFromUrandom(data + filled, size - filled);
    filled += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace lumetra::util
