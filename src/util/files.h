#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "util/error.h"
#include "util/paths.h"

namespace lumetra::util {

// Replaces the file at `path` with `content` so that readers see either the old or the new
// content, never a part of it: the content goes to a temporary file in the directory of the real
// file (a symbolic link is followed to its target), is flushed to disk and renamed over the old
// file. A file that already holds `content` is left alone. Either way the file is left 0600
// (owner-only: such files may hold secrets), whatever mode it had; on Windows its access list
// grants the current user alone, nothing inherited. An existing target that is not a regular
// file is never replaced ("open <path>: not a regular file"), nor is a Windows device name (NUL,
// CON, COM1...) ever written. The directory is never
// created. Error messages name `path`, in the form "open <path>: no such file or directory".
//
// The temporary file never survives: it is removed whatever fails, SIGINT, SIGTERM and SIGHUP (on
// Windows Ctrl+C, Ctrl+Break and the console's close) are held back while it exists, and temporary
// files left by a run killed otherwise are removed first. The caller holds a lock that keeps other
// writers of the same file out, so that no temporary file removed belongs to a write in progress.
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

// A directory created with a unique name from `pattern` (mkdtemp's, ending in "XXXXXX"), mode
// 0700 (on Windows an access list granting its owner alone: only its owner can see, add or
// replace what it holds), removed with everything in it when this ends. Symbolic links (and
// Windows' junctions) in it are removed, never followed.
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
  std::string File(std::string_view name) const;

 private:
  std::string path_;
  bool created_ = false;
};

// A pattern for TemporaryDirectory in the temporary directory `temporary_dir` (the TMPDIR
// setting): "<temporary_dir>/<prefix>XXXXXX", with the system's temporary directory (/tmp; on
// Windows the one GetTempPath names) when `temporary_dir` is empty or not an absolute path.
std::string TemporaryPattern(std::string_view temporary_dir, std::string_view prefix);

// Creates `dir` and its missing parents, each owner-only (0700; on Windows an access list granting
// the current user alone). A directory already there is left as it is; anything else there is
// "mkdir <dir>: not a directory".
MaybeError MakePrivateDirectories(const std::string& dir);

// The names of the temporary files WriteFileAtomically makes beside a file named `base`:
// "." + base + ".tmp-" and six letters or digits. A run that was killed may leave one, which the
// next write removes (each may hold secrets).
bool IsTemporaryNameOf(std::string_view name, std::string_view base);
std::string TemporaryNameOf(std::string_view base, std::string_view six_letters);

// An operating-system failure as "<op> <path>: <reason>", the reason in lower case.
Error SystemError(std::string_view op, const std::string& path, int error_number);

}  // namespace lumetra::util
