/*
 * Carries one client connection, plain or TLS, as a byte stream with limits on time and size. The
 * socket is non-blocking, and waiting goes through WaitFor, which also watches a stop descriptor.
 * AwaitRequest must succeed before each request, since it performs a pending TLS handshake, starts
 * the request deadline and resets the counters. After that, read fills a shared buffer and checks
 * head and body against their limits, while write sends everything or fails.
 */
#include "sim/connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lumetra::sim {
namespace {

constexpr std::size_t kBufferSize = 16 * 1024;
// After a refusal, what the client still sends is dropped for at most this long or this much.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr std::size_t kLingerBytes = 4 * 1024 * 1024;

// A complete answer in itself: no body follows, and the client is told that the connection ends.
constexpr std::string_view kHeadTooLarge =
    "HTTP/1.1 431 Request Header Fields Too Large\r\n"
    "Content-Length: 0\r\n"
    "Connection: close\r\n\r\n";

// On failure, or for an address that is not IPv4, the caller gets an empty ip and port -1. The
// port is converted from network byte order.
void AddressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  const int status = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                          : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  char text[INET_ADDRSTRLEN] = "";
  if (status != 0 || address.sin_family != AF_INET ||
      inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr) {
    ip.clear();
    port = -1;
    return;
  }
  ip = text;
  port = ntohs(address.sin_port);
}

}  // namespace

Connection::Connection(int fd, SSL_CTX* tls, int stop_fd, const ConnectionLimits& limits)
    : fd_(fd), stop_fd_(stop_fd), limits_(limits), buffer_(kBufferSize) {
  // Without O_NONBLOCK a call could block inside recv or send, where neither a deadline nor the
  // stop descriptor would end it.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  if (tls != nullptr) {
    ssl_ = SSL_new(tls);
    if (ssl_ == nullptr || SSL_set_fd(ssl_, fd_) != 1) Fail();
  }
}

Connection::~Connection() {
  if (ssl_ != nullptr) {
    // The close_notify is tried only on a session that finished its handshake and has not failed.
    // SSL_free does not close a descriptor given through SSL_set_fd, so the socket is closed
    // separately afterwards.
    if (handshaken_ && !broken_) {
      ERR_clear_error();
      SSL_shutdown(ssl_);  // one try: the close_notify goes out when there is room for it
    }
    SSL_free(ssl_);
  }
  close(fd_);
}

// The time left is computed anew in each round, so interrupted polls do not extend the wait. One
// poll lasts at most 60 seconds, which keeps the value within an int: a 90-second wait takes two
// rounds. A stop wins over readiness when both arrive together.
Connection::Ready Connection::WaitFor(short events, Clock::time_point until) const {
  pollfd watched[2] = {{fd_, events, 0}, {stop_fd_, POLLIN, 0}};
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return Ready::kTimeOut;
    const int count = poll(watched, 2, static_cast<int>(std::min<long long>(left, 60'000)));
    if (count < 0 && errno != EINTR) return Ready::kStopped;
    if (watched[1].revents != 0) return Ready::kStopped;
    if (count > 0) return Ready::kYes;  // readiness, or an error that the next call reports
  }
}

bool Connection::Handshake() {
  // One deadline covers the whole handshake, however many rounds it takes.
  const Clock::time_point until = Clock::now() + limits_.request;
  for (;;) {
    ERR_clear_error();
    const int status = SSL_accept(ssl_);
    if (status == 1) return handshaken_ = true;
    const int error = SSL_get_error(ssl_, status);
    const short events = error == SSL_ERROR_WANT_READ    ? POLLIN
                         : error == SSL_ERROR_WANT_WRITE ? POLLOUT
                                                         : 0;
    if (events == 0 || WaitFor(events, until) != Ready::kYes) return false;
  }
}

bool Connection::AwaitRequest() {
  if (broken_) return false;
  // Bytes already in the buffer or decrypted inside the SSL object are invisible to poll, so
  // waiting on the socket for them could time out although a request is there.
  const auto data_waiting = [&] {
    return buffer_begin_ < buffer_end_ || (ssl_ != nullptr && SSL_pending(ssl_) > 0);
  };
  if (!data_waiting()) {
    if (WaitFor(POLLIN, Clock::now() + limits_.idle) != Ready::kYes) return false;
    if (ssl_ != nullptr && !handshaken_) {
      if (!Handshake()) return false;
      if (!data_waiting() && WaitFor(POLLIN, Clock::now() + limits_.idle) != Ready::kYes) {
        return false;
      }
    }
  }
  // The clock starts once data is waiting, so idle time is not charged to the request. The buffer
  // is left alone, as it may already hold the start of this request.
  deadline_ = Clock::now() + limits_.request;
  in_head_ = true;
  head_bytes_ = head_lines_ = line_bytes_ = body_bytes_ = 0;
  last_byte_ = 0;
  return true;
}

// Returns the byte count, 0 when the peer ended the stream, or -1 on an error, a timeout or a
// stop.
ssize_t Connection::Receive(char* buffer, std::size_t size, Clock::time_point until) {
  for (;;) {
    short events = POLLIN;
    if (ssl_ != nullptr) {
      ERR_clear_error();
      const int count = SSL_read(ssl_, buffer, static_cast<int>(size));
      if (count > 0) return count;
      const int error = SSL_get_error(ssl_, count);
      if (error == SSL_ERROR_ZERO_RETURN) return 0;
      // TLS may have to send before it can go on reading, so the wait is then for room to write.
      if (error == SSL_ERROR_WANT_WRITE) {
        events = POLLOUT;
      } else if (error != SSL_ERROR_WANT_READ) {
        return -1;
      }
    } else {
      const ssize_t count = recv(fd_, buffer, size, 0);
      if (count >= 0) return count;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    }
    if (WaitFor(events, until) != Ready::kYes) return -1;
  }
}

bool Connection::SendAll(const char* data, std::size_t size) {
  Clock::time_point until = Clock::now() + limits_.write;
  while (size > 0) {
    short events = POLLOUT;
    if (ssl_ != nullptr) {
      ERR_clear_error();
      const int count =
          SSL_write(ssl_, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
      if (count > 0) {
        data += count;
        size -= static_cast<std::size_t>(count);
        // Progress renews the deadline, so the write limit bounds a stall and not the whole
        // transfer.
        until = Clock::now() + limits_.write;
        continue;
      }
      const int error = SSL_get_error(ssl_, count);
      if (error == SSL_ERROR_WANT_READ) {
        events = POLLIN;
      } else if (error != SSL_ERROR_WANT_WRITE) {
        return false;
      }
    } else {
      // MSG_NOSIGNAL turns a closed peer into an error return in place of a SIGPIPE that could end
      // the process.
      const ssize_t count = send(fd_, data, size, MSG_NOSIGNAL);
      if (count > 0) {
        data += count;
        size -= static_cast<std::size_t>(count);
        until = Clock::now() + limits_.write;
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    }
    if (WaitFor(events, until) != Ready::kYes) return false;
  }
  return true;
}

// The counters live in the object, so a line or a CRLF split between two reads is still
// recognised. For "GET / HTTP/1.1", "Host: a" and an empty line, head_lines_ reaches 2 and the
// empty line ends the head.
bool Connection::CountHead(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size && in_head_; ++i) {
    ++head_bytes_;
    ++line_bytes_;
    if (data[i] == '\n') {
      // cpp-httplib ends the head at the first line that is exactly CRLF after the request line.
      if (head_lines_ > 0 && line_bytes_ == 2 && last_byte_ == '\r') {
        in_head_ = false;
      } else {
        ++head_lines_;
      }
      line_bytes_ = 0;
    }
    last_byte_ = data[i];
  }
  // The extra 1 is for the request line, which is not a header.
  return head_bytes_ <= limits_.head_bytes && head_lines_ <= 1 + limits_.header_lines;
}

void Connection::RefuseHead() {
  // Called first so that later use of the connection is refused; SendAll does not look at broken_,
  // so the answer can still go out.
  Fail();
  if (!SendAll(kHeadTooLarge.data(), kHeadTooLarge.size())) return;
  if (ssl_ != nullptr) {
    ERR_clear_error();
    SSL_shutdown(ssl_);
  }
  ::shutdown(fd_, SHUT_WR);
  // Closing a socket with unread input can make TCP reset the connection and lose the answer
  // before the client reads it, so input is drained for a while first.
  const Clock::time_point until = Clock::now() + kLingerTime;
  std::size_t dropped = 0;
  char sink[kBufferSize];
  while (dropped < kLingerBytes) {
    // Reads the raw socket even under TLS, as the bytes are thrown away undecrypted.
    const ssize_t count = recv(fd_, sink, sizeof sink, 0);
    if (count > 0) {
      dropped += static_cast<std::size_t>(count);
    } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ||
               WaitFor(POLLIN, until) != Ready::kYes) {
      return;
    }
  }
}

bool Connection::is_readable() const {
  if (broken_) return false;
  if (buffer_begin_ < buffer_end_ || (ssl_ != nullptr && SSL_pending(ssl_) > 0)) return true;
  return WaitFor(POLLIN, deadline_) == Ready::kYes;
}

bool Connection::is_writable() const {
  return !broken_ && WaitFor(POLLOUT, Clock::now() + limits_.write) == Ready::kYes;
}

ssize_t Connection::read(char* ptr, size_t size) {
  if (broken_) return -1;
  // Refills only when the buffer is used up: with 100 bytes held and reads of 40, the caller gets
  // 40, 40 and 20 before the next receive.
  if (buffer_begin_ == buffer_end_) {
    const ssize_t count = Receive(buffer_.data(), buffer_.size(), deadline_);
    if (count <= 0) {
      // An orderly end is passed on as 0 without marking a failure.
      if (count < 0) Fail();
      return count;
    }
    buffer_begin_ = 0;
    buffer_end_ = static_cast<std::size_t>(count);
  }
  const std::size_t count = std::min(size, buffer_end_ - buffer_begin_);
  const char* data = buffer_.data() + buffer_begin_;
  if (in_head_) {
    if (!CountHead(data, count)) {
      RefuseHead();
      return -1;
    }
  } else {
    // The total runs over the whole body, and a chunk that would pass the limit is not delivered.
    body_bytes_ += count;
    if (body_bytes_ > limits_.body_bytes) {
      Fail();
      return -1;
    }
  }
  std::copy(data, data + count, ptr);
  buffer_begin_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t Connection::write(const char* ptr, size_t size) {
  if (broken_) return -1;
  if (!SendAll(ptr, size)) {
    Fail();
    return -1;
  }
  return static_cast<ssize_t>(size);
}

void Connection::get_remote_ip_and_port(std::string& ip, int& port) const {
  AddressOf(fd_, true, ip, port);
}

void Connection::get_local_ip_and_port(std::string& ip, int& port) const {
  AddressOf(fd_, false, ip, port);
}

}  // namespace lumetra::sim
