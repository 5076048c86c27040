#pragma once

#include <cstddef>

// The process's file descriptors as each system reads and writes them: the layer under
// StandardStreams. Text is UTF-8 on every system; a Windows console gets it as UTF-16.
namespace lumetra::util {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// One write to `fd`: the count of bytes written, or -1 with errno set (EPIPE when the reader went
// away, on every system). A write interrupted by a signal is retried.
long WriteToDescriptor(int fd, const char* data, std::size_t size);

// One read from `fd`: the count of bytes read, 0 at the end, or -1 with errno set. A Windows
// console is read as UTF-16 and handed on as UTF-8.
long ReadFromDescriptor(int fd, char* data, std::size_t size);

// True when `fd` is a terminal (a console on Windows; never the null device).
bool IsTerminal(int fd);

// Readies the standard descriptors for a run: one found closed is taken by the null device, so
// that no file or connection the run opens lands on it; on POSIX systems SIGPIPE is caught (a write
// to a pipe whose reader went away fails with EPIPE instead of ending the run); on Windows the
// descriptors are binary (a line ends with "\n" alone, as everywhere) and a console's output
// understands escape sequences (for the screens that redraw themselves). Returns whether each of
// standard input, output and error was open.
struct OpenDescriptors {
  bool in = true;
  bool out = true;
  bool err = true;
};
OpenDescriptors PrepareStandardDescriptors();

// Puts back what PrepareStandardDescriptors changed that outlives the process (the console's
// modes on Windows); nothing on POSIX systems.
void RestoreStandardDescriptors();

}  // namespace lumetra::util
