#pragma once

#include <functional>
#include <string>
#include <vector>

// What the operating system hands a run when it starts, in UTF-8: for main alone.
namespace lumetra::util {

// The words of the command line after the program's name. Windows' own command line (UTF-16,
// split by CommandLineToArgvW's rules) is used there instead of `argv`, whose text is in the
// ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Reads one environment variable: its value, or nullptr when it is not set. The text stays valid
// for the whole run.
using EnvironmentLookup = std::function<const char*(const char*)>;
EnvironmentLookup ProcessEnvironment();

// True when the program was started from the desktop (Windows' Explorer), not from a command
// line: its console was made for it and holds no other process. Always false on POSIX systems.
bool StartedFromTheDesktop();

}  // namespace lumetra::util
