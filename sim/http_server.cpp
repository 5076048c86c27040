/*
 * Accepts loopback connections on the thread that calls Run and passes them through a queue to a
 * fixed set of workers, each serving one connection until it ends. Listen, and UseTls for HTTPS,
 * come before Run. The mutex guards `waiting_` and `busy_`, and one condition variable wakes both
 * the accepting loop and the workers. Nothing here reads the stop byte back, so the pipe stays
 * readable for all who poll it.
 */
#include "sim/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace lumetra::sim {

HttpServer::HttpServer(Options options) : options_(options) {
  // Non-blocking, so that Stop cannot hang on a full pipe. The -1 left by a failure makes Listen
  // refuse.
  if (pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
}

HttpServer::~HttpServer() {
  for (int fd : {listener_, stop_pipe_[0], stop_pipe_[1]}) {
    if (fd >= 0) close(fd);
  }
}

std::string HttpServer::UseTls(const std::string& cert_file, const std::string& key_file) {
  tls_.reset(SSL_CTX_new(TLS_server_method()));
  if (!tls_ || SSL_CTX_set_min_proto_version(tls_.get(), TLS1_2_VERSION) != 1 ||
      SSL_CTX_use_certificate_chain_file(tls_.get(), cert_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls_.get(), key_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(tls_.get()) != 1) {
    char reason[256] = "unknown reason";
    if (const unsigned long error = ERR_get_error(); error != 0) {
      ERR_error_string_n(error, reason, sizeof reason);
    }
    ERR_clear_error();
    // A null context means plain HTTP to Connection, so the caller must look at the returned text
    // before going on.
    tls_.reset();
    return std::string("cannot set up TLS: ") + reason;
  }
  return "";
}

int HttpServer::Listen(int port, std::string& problem) {
  if (stop_pipe_[0] < 0) {
    problem = std::strerror(EMFILE);
    return 0;
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int yes = 1;
  // getsockname comes last: for port 0 the system picks the port in bind, and this call writes it
  // into `address`.
  if (listener_ < 0 || setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, SOMAXCONN) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    problem = errno == EADDRINUSE ? "the port is already in use" : std::strerror(errno);
    return 0;
  }
  return ntohs(address.sin_port);
}

void HttpServer::Stop() {
  stopping_ = true;
  const char byte = 0;
  (void)!::write(stop_pipe_[1], &byte, 1);
  // Taking the mutex after setting the flag keeps the wake-up from falling between a waiter's test
  // of the flag and its sleep.
  std::lock_guard<std::mutex> lock(mutex_);
  changed_.notify_all();
}

bool HttpServer::Run() {
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < options_.workers; ++i) workers.emplace_back([this] { Work(); });

  bool failed = false;
  while (!stopping_) {
    {
      // Accepts only what a worker can take at once; the rest waits in the listening queue.
      std::unique_lock<std::mutex> lock(mutex_);
      // With 64 workers, 60 busy and 4 connections queued, nothing more is accepted until one
      // ends.
      changed_.wait(lock, [&] { return stopping_ || busy_ + waiting_.size() < options_.workers; });
    }
    pollfd watched[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (watched[1].revents != 0) break;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The pending connection keeps the listener readable, so without this pause the loop would
        // spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // until a connection ends
      } else if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED && errno != EPROTO) {
        failed = true;
        break;
      }
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(fd);
    changed_.notify_all();
  }

  // Closed before the join, so no new client connects while the workers finish.
  close(listener_);
  listener_ = -1;
  // Workers do not notice a failed listener by themselves; without Stop the join could wait
  // forever.
  if (failed) Stop();
  for (std::thread& worker : workers) worker.join();
  for (int fd : waiting_) close(fd);
  waiting_.clear();
  return !failed;
}

void HttpServer::Work() {
  for (;;) {
    int fd = -1;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      // Tested before the queue, so connections still waiting are left for Run to close.
      if (stopping_) return;
      fd = waiting_.front();
      waiting_.pop_front();
      ++busy_;
    }
    Serve(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    --busy_;
    // Wakes the accepting loop, which may be waiting for a free place.
    changed_.notify_all();
  }
}

void HttpServer::Serve(int fd) {
  Connection connection(fd, tls_.get(), stop_pipe_[0], options_.limits);
  for (std::size_t served = 0; connection.AwaitRequest(); ++served) {
    // With a limit of 100, the request served at count 99 is the last.
    const bool last = served + 1 >= options_.requests_per_connection || stopping_;
    bool closed = false;
    bool answered = false;
    try {
      answered = process_request(connection, last, closed, {});
    } catch (const std::exception&) {
      answered = false;  // such as no memory for the request: the connection is given up
    }
    // After an unfinished head, its remaining bytes would be taken for the next request.
    if (!answered || closed || last || !connection.HeadComplete()) return;
  }
}

}  // namespace lumetra::sim
