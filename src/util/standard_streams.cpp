#include "util/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumetra::util {

bool FdOutputBuffer::WriteAll(const char* data, std::size_t size) {
  if (error_ != 0) return false;
  while (size > 0) {
    ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool FdOutputBuffer::Flush() {
  std::size_t used = used_;
  used_ = 0;
  return WriteAll(buffer_, used);
}

std::streamsize FdOutputBuffer::xsputn(const char* data, std::streamsize size) {
  const auto length = static_cast<std::size_t>(size);
  if (buffering_ == Buffering::kNone) return WriteAll(data, length) ? size : 0;
  if (used_ + length > sizeof buffer_) {
    if (!Flush()) return 0;
    if (length >= sizeof buffer_) return WriteAll(data, length) ? size : 0;
  }
  std::memcpy(buffer_ + used_, data, length);
  used_ += length;
  if (buffering_ == Buffering::kLine && std::memchr(data, '\n', length) != nullptr) {
    if (!Flush()) return 0;
  }
  return size;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char letter = traits_type::to_char_type(c);
  return xsputn(&letter, 1) == 1 ? c : traits_type::eof();
}

int FdOutputBuffer::sync() {
  return Flush() ? 0 : -1;
}

FdInputBuffer::int_type FdInputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t got;
  do {
    got = ::read(fd_, buffer_, sizeof buffer_);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return traits_type::eof();
  setg(buffer_, buffer_, buffer_ + got);
  return traits_type::to_int_type(*gptr());
}

namespace {

// `fd`, or -1 when it is closed, in which case /dev/null takes its number.
int HeldOpen(int fd) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return fd;
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0 && null != fd) {
    dup2(null, fd);
    close(null);
  }
  return -1;
}

// Caught rather than ignored: the programs the run starts get the default action back.
void OnBrokenPipe(int /*signal*/) {}

}  // namespace

StandardStreams::StandardStreams()
    : StandardStreams(HeldOpen(STDIN_FILENO), HeldOpen(STDOUT_FILENO), HeldOpen(STDERR_FILENO)) {
  struct sigaction broken_pipe {};
  broken_pipe.sa_handler = OnBrokenPipe;
  broken_pipe.sa_flags = SA_RESTART;
  sigemptyset(&broken_pipe.sa_mask);
  sigaction(SIGPIPE, &broken_pipe, nullptr);
}

StandardStreams::StandardStreams(int in_fd, int out_fd, int err_fd)
    : out_buffer_(out_fd, isatty(out_fd) == 1 ? FdOutputBuffer::Buffering::kLine
                                              : FdOutputBuffer::Buffering::kFull),
      err_buffer_(err_fd, FdOutputBuffer::Buffering::kNone),
      in_buffer_(in_fd),
      out_(&out_buffer_),
      err_(&err_buffer_),
      in_(&in_buffer_) {
  err_.tie(&out_);
  in_.tie(&out_);
}

int StandardStreams::Finish(int status) {
  out_.flush();
  const int failure = out_buffer_.error();
  if (failure == 0 || failure == EPIPE) return status;
  err_ << "error writing output: " << std::strerror(failure) << "\n";
  return status != 0 ? status : 1;
}

}  // namespace lumetra::util
