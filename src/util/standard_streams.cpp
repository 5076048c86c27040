#include "util/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumetra::util {

bool FdOutputBuffer::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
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

StandardStreams::StandardStreams() : StandardStreams(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO) {}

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

}  // namespace lumetra::util
