#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "util/error.h"

namespace lumetra::util {

// Replaces the file at `path` with `content` so that readers see either the old or the new
// content, never a part of it: the content goes to a temporary file in the directory of the real
// file (a symbolic link is followed to its target), is flushed to disk and renamed over the old
// file. A file that already holds `content` is left alone. Either way the file is left 0600
// (owner-only: such files may hold secrets), whatever mode it had. An existing target that is
// not a regular file is never replaced ("open <path>: not a regular file"). The directory is never
// created. Error messages name `path`, in the form "open <path>: no such file or directory".
//
// The temporary file never survives: it is removed whatever fails, SIGINT, SIGTERM and SIGHUP are
// held back while it exists, and temporary files left by a run killed otherwise are removed first.
// The caller holds a lock that keeps other writers of the same file out, so that no temporary
// file removed belongs to a write in progress.
MaybeError WriteFileAtomically(const std::string& path, std::string_view content);

// Leaves the file at `path` (a symbolic link followed) 0600 when its mode is looser or otherwise
// different, as WriteFileAtomically does: for a caller that found the content already right.
MaybeError KeepOwnerOnly(const std::string& path);

// Reads a whole file of any kind (a FIFO waits for its writer). Errors read "open <path>: ..." or
// "read <path>: ...".
Result<std::string> ReadWholeFile(const std::string& path);
// Reads a whole regular file, following symbolic links. Anything else (a FIFO, a device, a
// directory) is unreadable, "open <path>: not a regular file", and opening it never blocks.
Result<std::string> ReadRegularFile(const std::string& path);

// True when nothing exists at `path` (a failure to look for another reason counts as existing).
bool IsMissing(const std::string& path);

// A file created with a unique name from `pattern` (mkstemp's, ending in "XXXXXX"), removed when
// this ends unless released (after a rename into place).
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {}
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // False, with errno set, when the file cannot be created.
  bool Create();
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int Close();
  void Release() { path_.clear(); }

 private:
  std::string path_;
  int fd_ = -1;
};

// Lexical clean-up of a path: repeated slashes, "." and ".." elements resolved, no trailing
// slash (except for "/"); an empty path gives ".".
std::string CleanPath(std::string_view path);

// An operating-system failure as "<op> <path>: <reason>", the reason in lower case.
Error SystemError(std::string_view op, const std::string& path, int error_number);

}  // namespace lumetra::util
