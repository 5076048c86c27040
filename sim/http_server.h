#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "sim/connection.h"

namespace lumetra::sim {

// The simulator's HTTP(S) server on 127.0.0.1: cpp-httplib parses the requests and routes them to
// the handlers, while this class owns the sockets, so that every connection is held to its
// ConnectionLimits, a fixed number of workers serve connections side by side, and Stop ends
// everything at once, connections in the middle of a request included.
class HttpServer : private httplib::Server {
 public:
  struct Options {
    ConnectionLimits limits;
    std::size_t workers = 64;  // connections served at the same time; more wait their turn
    std::size_t requests_per_connection = 100;
  };

  explicit HttpServer(Options options);
  ~HttpServer() override;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  using httplib::Server::Delete;
  using httplib::Server::Get;
  using httplib::Server::Patch;
  using httplib::Server::Post;
  using httplib::Server::Put;
  using httplib::Server::set_payload_max_length;

  // Serves HTTPS with this certificate chain and key (PEM files). "" or why they cannot be used.
  std::string UseTls(const std::string& cert_file, const std::string& key_file);
  // Listens on 127.0.0.1:port (0: a free port). The port, or 0 with `problem` set.
  int Listen(int port, std::string& problem);
  // Serves until Stop. Returns false when it ended for another reason (the listening socket
  // failed).
  bool Run();
  // From any thread, also before Run: closes the listening socket and every connection, without
  // waiting for their clients. Run returns once the answers being written are done.
  void Stop();

 private:
  void Work();
  void Serve(int fd);

  Options options_;
  std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> tls_{nullptr, SSL_CTX_free};
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};  // a byte in it: stop
  std::atomic<bool> stopping_{false};

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> waiting_;  // accepted, not yet taken by a worker
  std::size_t busy_ = 0;     // connections being served
};

}  // namespace lumetra::sim
