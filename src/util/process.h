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
  kDiscard,        // /dev/null (NUL on Windows)
  kCaptureOutput,  // standard output into ChildExit::output, standard error discarded
};

// At most this much of a child's standard output is kept (the rest is read and dropped).
constexpr std::size_t kMaxCapturedOutput = 64 * 1024;

// How a child ended.
struct ChildExit {
  int code = 0;        // exit status when it exited (Windows: the process's exit code)
  int signal = 0;      // the signal that ended it, or 0 (never on Windows)
  std::string output;  // with ChildOutput::kCaptureOutput: its standard output

  bool success() const { return signal == 0 && code == 0; }
  // "exit status 2", or "signal: killed" for a child ended by a signal; on Windows an exit code
  // that is an NTSTATUS failure reads "exit status 0xc000013a".
  std::string Describe() const;
};

// The absolute path of an executable regular file named `program` in a directory of
// `search_path` (the PATH setting, directories separated by ':'), or nothing. Relative and empty
// entries are skipped, so a program in the current directory is never picked up by accident.
// On Windows the directories are separated by ';' and a name without one of the extensions
// `extensions` lists (the PATHEXT setting, ';'-separated; ".COM;.EXE;.BAT;.CMD" when empty) is
// tried with each of them in turn: "curl" finds "curl.exe". Only .exe and .com files are found:
// batch files (.bat, .cmd), which Windows would run through cmd.exe, are passed over. POSIX
// systems ignore `extensions`.
std::optional<std::string> FindOnPath(const std::string& program, const std::string& search_path,
                                      const std::string& extensions = "");

// Runs `program`, found through `search_path` (and `extensions`, as FindOnPath), with `args` (the
// program name is added as the first argument), directly (no shell), and waits for it. An error
// when it is not on the search path ("exec: \"bash\": executable file not found in $PATH") or
// cannot be started. On Windows the arguments reach the program through one command line, written
// by WindowsCommandLine.
Result<ChildExit> RunProgram(const std::string& program, const std::vector<std::string>& args,
                             ChildOutput output, const std::string& search_path,
                             const std::string& extensions = "");

// The Windows command line that hands a program exactly `args` (its own name first) as the C
// runtime and CommandLineToArgvW split it back: each word quoted when it is empty or holds a
// space, a tab or a quote, a quote escaped with a backslash and the backslashes before a quote
// (or before the closing quote) doubled.
std::string WindowsCommandLine(const std::vector<std::string>& args);

}  // namespace lumetra::util
