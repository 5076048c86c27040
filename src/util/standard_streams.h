#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>

namespace lumetra::util {

struct StandardDescriptors;

// Output to a file descriptor (util/descriptors.h), buffered the way C's stdio buffers its standard
// streams: not at all, by line (a terminal), or in blocks.
class FdOutputBuffer : public std::streambuf {
 public:
  enum class Buffering { kNone, kLine, kFull };
  FdOutputBuffer(int fd, Buffering buffering) : fd_(fd), buffering_(buffering) {}
  FdOutputBuffer(const FdOutputBuffer&) = delete;
  FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;
  ~FdOutputBuffer() override { Flush(); }

  // The errno of the first write that failed, 0 while none has. Nothing is written after it.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool Flush();
  bool WriteAll(const char* data, std::size_t size);

  int fd_;
  Buffering buffering_;
  int error_ = 0;
  std::size_t used_ = 0;
  char buffer_[4096];
};

// Input from a file descriptor, read in blocks.
class FdInputBuffer : public std::streambuf {
 public:
  explicit FdInputBuffer(int fd) : fd_(fd) {}
  FdInputBuffer(const FdInputBuffer&) = delete;
  FdInputBuffer& operator=(const FdInputBuffer&) = delete;

 protected:
  int_type underflow() override;

 private:
  int fd_;
  char buffer_[4096];
};

// The process's standard input, output and error as C++ streams, with the behaviour of the
// standard stream objects of <iostream>: output buffered by line on a terminal and in blocks
// elsewhere, error unbuffered, and reading input or writing an error first flushes the output.
// Used instead of those objects, whose set-up (eight streams, the wide ones included) every run
// would otherwise pay before its first line.
class StandardStreams {
 public:
  // The process's own, readied by PrepareStandardDescriptors (util/descriptors.h). A standard
  // descriptor found closed is taken by the null device, while its stream still fails (EBADF);
  // a write to a pipe whose reader went away fails with EPIPE instead of ending the run.
  StandardStreams();
  // The same over other descriptors (tests).
  StandardStreams(int in_fd, int out_fd, int err_fd);
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }
  std::istream& in() { return in_; }
  // Whether standard output is a terminal (a console on Windows).
  bool out_is_terminal() const { return out_is_terminal_; }

  // The end of the run: flushes the output and gives the exit status. When a write to standard
  // output failed, standard error says so in one line ("error writing output: No space left on
  // device") and a status 0 becomes 1. A reader that went away (EPIPE: a pipe into "head -1")
  // is no failure.
  int Finish(int status);

 private:
  explicit StandardStreams(const StandardDescriptors& fds);

  bool owns_process_streams_ = false;
  bool out_is_terminal_ = false;
  FdOutputBuffer out_buffer_;
  FdOutputBuffer err_buffer_;
  FdInputBuffer in_buffer_;
  std::ostream out_;
  std::ostream err_;
  std::istream in_;
};

}  // namespace lumetra::util
