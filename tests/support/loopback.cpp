/*
 * Gives tests real TCP endpoints on loopback ports that the kernel picks: an address where nothing
 * listens, and a listener whose background thread accepts and serves connections one at a time.
 * Stop ends that thread, and the destructor closes the listening socket only after it.
 */
#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace testsupport {
namespace {

// A socket bound to an unused port of 127.0.0.1; `port` receives the port.
int BindLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so bind picks a free one; getsockname has to follow bind to learn which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

std::string ClosedLoopbackUrl() {
  int port = 0;
  close(BindLoopback(port));
  return "http://127.0.0.1:" + std::to_string(port);
}

LoopbackListener::LoopbackListener(std::function<bool(int connection)> serve, int backlog)
    : serve_(std::move(serve)) {
  listener_ = BindLoopback(port_);
  listen(listener_, backlog);
  thread_ = std::thread([this] {
    for (;;) {
      int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      const bool more = serve_(connection);
      close(connection);
      if (!more) return;
    }
  });
}

LoopbackListener::~LoopbackListener() {
  Stop();
  close(listener_);
}

void LoopbackListener::Stop() {
  // The shutdown makes a blocked accept fail, which ends the thread's loop. The descriptor stays
  // open until after the join, so its number cannot be reused while the thread may still pass it
  // to accept.
  shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
}

}  // namespace testsupport
