#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct RunOptions {
  // Variables added to (or, with an empty optional, removed from) a minimal environment that
  // holds PATH, and TZ=UTC unless given.
  std::map<std::string, std::optional<std::string>> env;
  std::string stdin_text;  // written to the child's standard input, which is then closed
  std::string cwd;         // empty: the current directory
  // When set, a child still running after this long is killed with SIGKILL (status 137).
  std::optional<std::chrono::milliseconds> time_limit;
  // When set, the child's stack is limited to this many bytes (as "ulimit -s" would).
  std::optional<std::size_t> stack_limit;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// Runs a program and collects its output. `program` is a path (no search-path lookup).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// Runs the built lumetractl binary, or the program that the test process's environment names in
// LUMETRACTL_E2E_PROGRAM (a wrapper that runs another build of it, with the same arguments).
RunResult RunLumetractl(const std::vector<std::string>& args, const RunOptions& options = {});

// The operating system the program under test is built for. LUMETRACTL_E2E_PROGRAM_SYSTEM names
// it for the program of LUMETRACTL_E2E_PROGRAM: "linux" (the default) or "windows" (the Windows
// build under Wine, as scripts/test-windows-e2e runs it). Read once; any other value, or
// "windows" without a program, makes every run of the program throw.
enum class ProgramSystem { kLinux, kWindows };
ProgramSystem ProgramUnderTestSystem();
inline bool ProgramIsWindows() {
  return ProgramUnderTestSystem() == ProgramSystem::kWindows;
}

// `path`, a file of this test's, as the program under test writes it in a message: the Windows
// program, under Wine, writes the same path with backslashes.
std::string AsProgramWritesIt(const std::string& path);

}  // namespace testsupport
