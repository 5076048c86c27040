#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "util/error.h"

namespace lumetra::util {

// Where a child's standard output and standard error go. Its standard input is always empty.
enum class ChildOutput {
  kPassThrough,    // the program's own streams
  kDiscard,        // /dev/null
  kCaptureOutput,  // standard output into ChildExit::output, standard error to /dev/null
};

// At most this much of a child's standard output is kept (the rest is read and dropped).
constexpr std::size_t kMaxCapturedOutput = 64 * 1024;

// How a child ended.
struct ChildExit {
  int code = 0;        // exit status when it exited
  int signal = 0;      // the signal that ended it, or 0
  std::string output;  // with ChildOutput::kCaptureOutput: its standard output

  bool success() const { return signal == 0 && code == 0; }
  // "exit status 2", or "signal: killed" for a child ended by a signal.
  std::string Describe() const;
};

// The absolute path of an executable regular file named `program` in a directory of
// `search_path` (the PATH setting, directories separated by ':'), or nothing. Relative and empty
// entries are skipped, so a program in the current directory is never picked up by accident.
std::optional<std::string> FindOnPath(const std::string& program, const std::string& search_path);

// Runs `program`, found through `search_path`, with `args` (the program name is added as the
// first argument), directly (no shell), and waits for it. An error when it is not on the search
// path ("exec: \"bash\": executable file not found in $PATH") or cannot be started.
Result<ChildExit> RunProgram(const std::string& program, const std::vector<std::string>& args,
                             ChildOutput output, const std::string& search_path);

}  // namespace lumetra::util
