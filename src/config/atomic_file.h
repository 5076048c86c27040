#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace lumetra::config {

// Replaces the file at `path` with `content` so that readers see either the old or the new
// content, never a part of it: the content goes to a temporary file in the directory of the real
// file (a symbolic link is followed to its target), is flushed to disk and renamed over the old
// file. A file that already holds `content` is left alone. Either way the file is left 0600
// (owner-only: it holds tokens), whatever mode it had. An existing target that is not a regular
// file is never replaced ("open <path>: not a regular file"). The directory is never created.
// Error messages name `path`, in the form "open <path>: no such file or directory".
//
// The temporary file never survives: it is removed whatever fails, SIGINT, SIGTERM and SIGHUP are
// held back while it exists, and temporary files left by a run killed otherwise are removed first.
// The caller holds the configuration directory's lock (AccountFileLock), so that no temporary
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

// Lexical clean-up of a path: repeated slashes, "." and ".." elements resolved, no trailing
// slash (except for "/"); an empty path gives ".".
std::string CleanPath(std::string_view path);

// An operating-system failure as "<op> <path>: <reason>", the reason in lower case.
Error SystemError(std::string_view op, const std::string& path, int error_number);

}  // namespace lumetra::config
