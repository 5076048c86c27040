#include "util/standard_streams.h"

#include <cerrno>
#include <cstring>

#include "util/descriptors.h"

namespace lumetra::util {

bool FdOutputBuffer::WriteAll(const char* data, std::size_t size) {
  if (error_ != 0) return false;
  while (size > 0) {
    const long written = WriteToDescriptor(fd_, data, size);
    if (written < 0) {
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
  const long got = ReadFromDescriptor(fd_, buffer_, sizeof buffer_);
  if (got <= 0) return traits_type::eof();
  setg(buffer_, buffer_, buffer_ + got);
  return traits_type::to_int_type(*gptr());
}

// The standard descriptors, each -1 when it was found closed.
struct StandardDescriptors {
  int in;
  int out;
  int err;
};

namespace {

StandardDescriptors Prepared() {
  const OpenDescriptors open = PrepareStandardDescriptors();
  return {open.in ? kStandardInput : -1, open.out ? kStandardOutput : -1,
          open.err ? kStandardError : -1};
}

}  // namespace

StandardStreams::StandardStreams() : StandardStreams(Prepared()) {}

StandardStreams::StandardStreams(const StandardDescriptors& fds)
    : StandardStreams(fds.in, fds.out, fds.err) {
  owns_process_streams_ = true;
}

StandardStreams::StandardStreams(int in_fd, int out_fd, int err_fd)
    : out_is_terminal_(IsTerminal(out_fd)),
      out_buffer_(out_fd, out_is_terminal_ ? FdOutputBuffer::Buffering::kLine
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
  if (owns_process_streams_) RestoreStandardDescriptors();
  const int failure = out_buffer_.error();
  if (failure == 0 || failure == EPIPE) return status;
  err_ << "error writing output: " << std::strerror(failure) << "\n";
  return status != 0 ? status : 1;
}

}  // namespace lumetra::util
