#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "util/files.h"
#include "util/interruption.h"

namespace lumetra::util {
namespace {

constexpr int kMaxSymlinkHops = 40;
// The files may hold secrets: owner-only, whatever mode an earlier file had.
constexpr mode_t kFileMode = 0600;

// Follows symbolic links at `path` (the target itself may not exist yet).
Result<std::string> FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t length = readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0) return SystemError("open", path, errno);
    std::string target(buffer.data(), static_cast<std::size_t>(length));
    current = (!target.empty() && target[0] == '/') ? target : DirectoryOf(current) + "/" + target;
  }
  return SystemError("open", path, ELOOP);
}

Error NotRegular(const std::string& path) {
  return Error("open " + path + ": not a regular file");
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t written = write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Removes the temporary files that a killed run left beside `target` (each may hold secrets).
// Only regular files with our name pattern go; the caller holds the directory lock, so none of
// them belongs to a write in progress.
void RemoveStaleTemporaryFiles(const std::string& target) {
  DIR* directory = opendir(DirectoryOf(target).c_str());
  if (directory == nullptr) return;
  const std::string base = BaseOf(target);
  while (const dirent* entry = readdir(directory)) {
    if (!IsTemporaryNameOf(entry->d_name, base)) continue;
    struct stat info {};
    if (fstatat(dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      (void)unlinkat(dirfd(directory), entry->d_name, 0);
    }
  }
  closedir(directory);
}

// A file created with a unique name from `pattern` (mkstemp's, ending in "XXXXXX"), removed when
// this ends unless released (after a rename into place).
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {}
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // False, with errno set, when the file cannot be created.
  bool Create() {
    fd_ = mkstemp(path_.data());
    if (fd_ < 0) path_.clear();
    return fd_ >= 0;
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int Close() {
    int status = close(fd_);
    fd_ = -1;
    return status;
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

namespace {

MaybeError KeepOwnerOnly(const std::string& path, const struct stat& existing,
                         const std::string& target) {
  if ((existing.st_mode & 07777) != kFileMode && chmod(target.c_str(), kFileMode) != 0) {
    return SystemError("chmod", path, errno);
  }
  return std::nullopt;
}

}  // namespace

MaybeError KeepOwnerOnly(const std::string& path) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) != 0) return SystemError("stat", path, errno);
  return KeepOwnerOnly(path, existing, path);
}

MaybeError WriteFileAtomically(const std::string& path, std::string_view content) {
  Result<std::string> target = FollowLinks(path);
  if (!target) return target.error();

  RemoveStaleTemporaryFiles(*target);

  struct stat existing {};
  bool exists = stat(target->c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) return SystemError("open", path, EISDIR);
    // A FIFO or a device is never replaced: it is not a file of ours.
    if (!S_ISREG(existing.st_mode)) return NotRegular(path);
    // Many writes repeat what the file already holds; leaving it alone saves a
    // sync to disk on every start. Only a loose mode is tightened.
    Result<std::string> current = ReadRegularFile(*target);
    if (current && *current == content) return KeepOwnerOnly(path, existing, *target);
  }

  // Declared first, so that it ends last: no signal ends the run while the temporary file exists.
  HeldInterruptions hold_interruptions;
  TemporaryFile temporary(DirectoryOf(*target) + "/" + TemporaryNameOf(BaseOf(*target), "XXXXXX"));
  if (!temporary.Create()) return SystemError("open", path, errno);
  if (exists) {
    if (existing.st_uid != geteuid() || existing.st_gid != getegid()) {
      // Best effort: only a privileged run can give the file back to its owner.
      (void)!fchown(temporary.fd(), existing.st_uid, existing.st_gid);
    }
  }
  if (fchmod(temporary.fd(), kFileMode) != 0) return SystemError("chmod", path, errno);
  if (!WriteAll(temporary.fd(), content)) return SystemError("write", path, errno);
  if (fsync(temporary.fd()) != 0) return SystemError("sync", path, errno);
  if (temporary.Close() != 0) return SystemError("close", path, errno);
  if (rename(temporary.path().c_str(), target->c_str()) != 0) {
    return SystemError("rename", path, errno);
  }
  temporary.Release();

  // Make the rename itself durable; a failure here leaves a complete file either way.
  int directory = open(DirectoryOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    (void)fsync(directory);
    close(directory);
  }
  return std::nullopt;
}

namespace {

Result<std::string> ReadOpenFile(int fd, const std::string& path,
                                 std::size_t max_bytes = std::string::npos) {
  // Read straight into the string, which grows as needed: no large buffer on the stack, whose
  // pages a hardened build would probe on every read.
  std::string content;
  std::size_t used = 0;
  while (used < max_bytes) {
    if (used == content.size()) {
      content.resize(std::min(max_bytes, std::max<std::size_t>(4096, used * 2)));
    }
    ssize_t count = read(fd, content.data() + used, std::min(content.size(), max_bytes) - used);
    if (count < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      close(fd);
      return SystemError("read", path, saved);
    }
    if (count == 0) break;
    used += static_cast<std::size_t>(count);
  }
  close(fd);
  content.resize(used);
  return content;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemError("open", path, errno);
  return ReadOpenFile(fd, path);
}

Result<std::string> ReadRegularFile(const std::string& path) {
  return ReadRegularFileUpTo(path, std::string::npos);
}

Result<std::string> ReadRegularFileUpTo(const std::string& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting for one; the
  // type is then checked on what was opened, so a swap in between changes nothing.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return SystemError("open", path, errno);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int saved = errno;
    close(fd);
    return SystemError("open", path, saved);
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return S_ISDIR(info.st_mode) ? SystemError("read", path, EISDIR) : NotRegular(path);
  }
  return ReadOpenFile(fd, path, max_bytes);
}

MaybeError WriteNewFile(const std::string& path, std::string_view content) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) return SystemError("open", path, errno);
  if (!WriteAll(fd, content)) {
    const int saved = errno;
    close(fd);
    return SystemError("write", path, saved);
  }
  if (close(fd) != 0) return SystemError("close", path, errno);
  return std::nullopt;
}

namespace {

// Removes everything in the directory open as `fd` (closed here), not following links.
void RemoveEntries(int fd) {
  DIR* directory = fdopendir(fd);
  if (directory == nullptr) {
    close(fd);
    return;
  }
  std::vector<std::string> names;  // read whole first: removing while reading may skip entries
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  for (const std::string& name : names) {
    const int inner =
        openat(dirfd(directory), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
      RemoveEntries(inner);
      (void)unlinkat(dirfd(directory), name.c_str(), AT_REMOVEDIR);
    } else {
      (void)unlinkat(dirfd(directory), name.c_str(), 0);
    }
  }
  closedir(directory);
}

}  // namespace

MaybeError TemporaryDirectory::Create() {
  const std::string pattern = path_;  // mkdtemp fills in the X's even when it fails
  if (mkdtemp(path_.data()) == nullptr) return SystemError("mkdir", pattern, errno);
  created_ = true;
  return std::nullopt;
}

TemporaryDirectory::~TemporaryDirectory() {
  if (!created_) return;
  const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) RemoveEntries(fd);
  (void)rmdir(path_.c_str());
}

std::string TemporaryPattern(std::string_view temporary_dir, std::string_view prefix) {
  std::string root = IsAbsolutePath(temporary_dir) ? std::string(temporary_dir) : "/tmp";
  return root + "/" + std::string(prefix) + "XXXXXX";
}

MaybeError MakePrivateDirectories(const std::string& dir) {
  std::string trimmed = dir;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  struct stat info {};
  if (stat(dir.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return std::nullopt;
    return SystemError("mkdir", dir, ENOTDIR);
  }
  const std::size_t slash = trimmed.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    if (MaybeError parent = MakePrivateDirectories(trimmed.substr(0, slash))) return parent;
  }
  if (mkdir(dir.c_str(), 0700) != 0) {
    const int error = errno;
    // Another run may have made it meanwhile.
    if (stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return std::nullopt;
    return SystemError("mkdir", dir, error);
  }
  return std::nullopt;
}

bool IsMissing(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace lumetra::util
