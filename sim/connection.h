#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace lumetra::sim {

// What one client connection may take of the server. The time limits hold whatever the client
// does: a client that sends one byte now and then gets no more time than a silent one.
struct ConnectionLimits {
  // A connection waiting for its next request (keep-alive) is closed after this long.
  std::chrono::milliseconds idle{5000};
  // A request, its TLS handshake included, must arrive whole within this from its first byte.
  std::chrono::milliseconds request{10000};
  // A client that takes none of an answer for this long is given up.
  std::chrono::milliseconds write{10000};
  // The request line and headers (431 beyond either limit).
  std::size_t head_bytes = 64 * 1024;
  std::size_t header_lines = 100;
  // The bytes after the head: the largest body taken (1 MiB) and room for chunk framing.
  std::size_t body_bytes = 2 * 1024 * 1024;
};

// One accepted connection (plain or TLS) as the stream cpp-httplib reads requests from and
// writes answers to: the socket layer where the limits are kept, as cpp-httplib has no hook for
// them. Every wait also ends when `stop_fd` becomes readable (the server stops), and then the
// connection is given up.
class Connection final : public httplib::Stream {
 public:
  // Takes `fd` (closed at the end). `tls`: the server's context, or null for plain HTTP.
  Connection(int fd, SSL_CTX* tls, int stop_fd, const ConnectionLimits& limits);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Waits, up to the idle limit, for the first byte of the next request (the first time after
  // the TLS handshake), then starts that request's clock and counts. False when no request
  // comes: the client closed, went quiet, failed the handshake, or the server stops.
  bool AwaitRequest();
  // True when the request's head was read to its end, so the next request starts where this
  // one stopped.
  bool HeadComplete() const { return !in_head_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

 private:
  using Clock = std::chrono::steady_clock;
  enum class Ready { kYes, kTimeOut, kStopped };  // kStopped also when waiting itself fails

  Ready WaitFor(short events, Clock::time_point until) const;
  bool Handshake();
  // Bytes into `buffer` (> 0), 0 at the end of the client's data, -1 on failure.
  ssize_t Receive(char* buffer, std::size_t size, Clock::time_point until);
  bool SendAll(const char* data, std::size_t size);
  // Counts the bytes handed over while the head lasts; false when they pass a limit.
  bool CountHead(const char* data, std::size_t size);
  // Answers 431, closes the sending side and drops what the client still sends (briefly), so
  // that the client reads the answer rather than a reset.
  void RefuseHead();
  void Fail() { broken_ = true; }

  int fd_;
  SSL* ssl_ = nullptr;
  bool handshaken_ = false;
  int stop_fd_;
  ConnectionLimits limits_;
  bool broken_ = false;

  std::vector<char> buffer_;
  std::size_t buffer_begin_ = 0;
  std::size_t buffer_end_ = 0;

  Clock::time_point deadline_;  // of the request being read
  bool in_head_ = false;
  std::size_t head_bytes_ = 0;
  std::size_t head_lines_ = 0;  // complete lines, the request line included
  std::size_t line_bytes_ = 0;  // of the line being read
  char last_byte_ = 0;
  std::size_t body_bytes_ = 0;
};

}  // namespace lumetra::sim
