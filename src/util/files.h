#pragma once

#include <cstddef>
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
// The same for the first `max_bytes` bytes of the file at most: a caller that refuses files
// beyond a limit asks for one byte more than the limit and never holds more.
Result<std::string> ReadRegularFileUpTo(const std::string& path, std::size_t max_bytes);

// Creates the file at `path`, mode 0600, holding `content`. Nothing that exists at `path` is
// opened, a symbolic link included ("open <path>: file exists").
MaybeError WriteNewFile(const std::string& path, std::string_view content);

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

// A directory created with a unique name from `pattern` (mkdtemp's, ending in "XXXXXX"), mode
// 0700 (only its owner can see, add or replace what it holds), removed with everything in it
// when this ends. Symbolic links in it are removed, never followed.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(std::string pattern) : path_(std::move(pattern)) {}
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  // An error naming the pattern when the directory cannot be created.
  MaybeError Create();
  const std::string& path() const { return path_; }
  // The path of `name` in the directory.
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
  bool created_ = false;
};

// A pattern for TemporaryFile or TemporaryDirectory in the temporary directory
// `temporary_dir` (the TMPDIR setting): "<temporary_dir>/<prefix>XXXXXX", with /tmp when
// `temporary_dir` is empty or not an absolute path.
std::string TemporaryPattern(std::string_view temporary_dir, std::string_view prefix);

// Lexical clean-up of a path: repeated slashes, "." and ".." elements resolved, no trailing
// slash (except for "/"); an empty path gives ".".
std::string CleanPath(std::string_view path);

// An operating-system failure as "<op> <path>: <reason>", the reason in lower case.
Error SystemError(std::string_view op, const std::string& path, int error_number);

}  // namespace lumetra::util
