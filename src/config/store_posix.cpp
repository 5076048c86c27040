#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "config/store.h"
#include "config/store_system.h"

namespace lumetra::config {
namespace {

// Locks held by this process, per directory: the descriptor and how many holders share it.
struct HeldLock {
  int fd = -1;
  int holders = 0;
};
using LockKey = std::pair<unsigned long long, unsigned long long>;
std::map<LockKey, HeldLock>& HeldLocks() {
  static std::map<LockKey, HeldLock> locks;
  return locks;
}

}  // namespace

std::string HomeDirectory(const Settings& settings) {
  if (settings.home && !settings.home->empty()) return *settings.home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "";
}

bool NothingAt(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

AccountFileLock::AccountFileLock(const std::string& config_dir) {
  int fd = open(config_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // no directory: nothing to guard, and nothing is created
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return;
  }
  key_ = {static_cast<unsigned long long>(info.st_dev),
          static_cast<unsigned long long>(info.st_ino)};
  counted_ = true;
  HeldLock& held = HeldLocks()[key_];
  if (held.holders++ > 0) {
    close(fd);  // already locked by this process: a second lock would wait for ourselves
    return;
  }
  held.fd = fd;
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

AccountFileLock::~AccountFileLock() {
  if (!counted_) return;
  auto found = HeldLocks().find(key_);
  if (found == HeldLocks().end() || --found->second.holders > 0) return;
  close(found->second.fd);  // closing releases the lock
  HeldLocks().erase(found);
}

}  // namespace lumetra::config
