// A userspace stand-in for a distant host for bench/latency: listens on 127.0.0.1 (its port is
// printed on standard output) and relays every connection to 127.0.0.1:UPSTREAM, delivering each
// chunk a fixed one-way delay (half the round trip) after it arrived. The first bytes from the
// client reach the server one more round trip later, standing in for the TCP handshake that a
// local connect() skips.
//
//   delay_proxy UPSTREAM_PORT RTT_MS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// One direction of a relayed connection: chunks queued with their delivery time; an empty
// optional marks the end of the stream.
class Pipe {
 public:
  void Push(std::optional<std::string> chunk, Clock::time_point due) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.emplace_back(due, std::move(chunk));
    changed_.notify_one();
  }
  std::pair<Clock::time_point, std::optional<std::string>> Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty(); });
    auto next = std::move(queue_.front());
    queue_.pop_front();
    return next;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<Clock::time_point, std::optional<std::string>>> queue_;
};

// Relays `from` to `to`: nothing is delivered before `hold_until`, and every chunk `one_way`
// after it arrived (or after `hold_until`), in order.
void Relay(int from, int to, Clock::time_point hold_until, Clock::duration one_way) {
  auto pipe = std::make_shared<Pipe>();
  std::thread reader([from, pipe, hold_until, one_way] {
    char buffer[65536];
    for (;;) {
      ssize_t got = read(from, buffer, sizeof(buffer));
      Clock::time_point due = std::max(Clock::now(), hold_until) + one_way;
      if (got <= 0) {
        pipe->Push(std::nullopt, due);
        return;
      }
      pipe->Push(std::string(buffer, static_cast<size_t>(got)), due);
    }
  });
  for (;;) {
    auto [due, chunk] = pipe->Pop();
    std::this_thread::sleep_until(due);
    if (!chunk) break;
    size_t sent = 0;
    while (sent < chunk->size()) {
      ssize_t wrote = write(to, chunk->data() + sent, chunk->size() - sent);
      if (wrote <= 0) break;
      sent += static_cast<size_t>(wrote);
    }
    if (sent < chunk->size()) break;
  }
  shutdown(to, SHUT_WR);
  reader.join();
}

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void NoDelay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: delay_proxy UPSTREAM_PORT RTT_MS\n");
    return 2;
  }
  const int upstream = std::atoi(argv[1]);
  const auto rtt = std::chrono::milliseconds(std::atoi(argv[2]));
  const Clock::duration one_way = rtt / 2;

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener, 64) != 0) {
    std::perror("delay_proxy");
    return 1;
  }
  socklen_t length = sizeof(address);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("%d\n", ntohs(address.sin_port));
  std::fflush(stdout);

  for (;;) {
    int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    const Clock::time_point accepted = Clock::now();
    std::thread([client, upstream, accepted, rtt, one_way] {
      int server = Connect(upstream);
      if (server < 0) {
        close(client);
        return;
      }
      NoDelay(client);
      NoDelay(server);
      std::thread back(Relay, server, client, Clock::time_point{}, one_way);
      Relay(client, server, accepted + rtt, one_way);
      back.join();
      close(server);
      close(client);
    }).detach();
  }
}
