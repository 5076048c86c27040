#pragma once

#include <functional>
#include <string>
#include <thread>

namespace testsupport {

// "http://127.0.0.1:<port>" for a port where nothing listens (bound once, then released).
std::string ClosedLoopbackUrl();

// A TCP listener on 127.0.0.1 for tests that must see or shape the raw bytes of a connection.
// Its thread hands each accepted connection to `serve`, one after the other, and closes it when
// `serve` returns; it stops after `serve` returns false, or when stopped.
class LoopbackListener {
 public:
  explicit LoopbackListener(std::function<bool(int connection)> serve, int backlog = 16);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const { return port_; }
  // Stops accepting and waits until the connection being served (if any) is done.
  void Stop();

 private:
  std::function<bool(int)> serve_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace testsupport
