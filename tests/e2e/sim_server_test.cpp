// The simulator program (lumetractl-sim) against clients that misbehave: slow or idle connections,
// and floods of header lines.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <sstream>
#include <thread>

#include "support/background_program.h"

namespace {

using testsupport::BackgroundProgram;

constexpr const char* kVersionCheckKey = "SimVersionCheckKey0000000000Lmtr";
// How long a test waits for something that should happen at once: a time-out for a hung
// simulator, far beyond any answer or stop of a healthy one.
constexpr std::chrono::seconds kPatience{15};

// A started simulator and its URL.
struct Sim {
  explicit Sim(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"serve", "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    program = std::make_unique<BackgroundProgram>(LUMETRACTL_SIM_BIN, args);
    url = program->WaitForLine("URL: ", std::chrono::seconds(30));
    // The settings are printed at once, the certificate's path among them.
    std::istringstream lines(program->out());
    const std::string cert_setting = "  export SSL_CERT_FILE=";
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(cert_setting, 0) == 0) cert_file = line.substr(cert_setting.size());
    }
    port = url.empty() ? 0 : std::stoi(url.substr(url.rfind(':') + 1));
  }

  std::unique_ptr<BackgroundProgram> program;
  std::string url;
  std::string cert_file;  // with --tls
  int port = 0;
};

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A client that opens a connection, sends `opening`, then one more byte of `filler` every 100 ms,
// for as long as it lives or until the server closes the connection.
class SlowClient {
 public:
  SlowClient(int port, std::string opening, char filler) {
    fd_ = Connect(port);
    thread_ = std::thread([this, opening, filler] {
      if (!Send(opening)) return;
      while (!done_) {
        if (!Send(std::string(1, filler))) return;
        ++sent_;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~SlowClient() {
    Finish();
    if (fd_ >= 0) close(fd_);
  }
  SlowClient(const SlowClient&) = delete;
  SlowClient& operator=(const SlowClient&) = delete;

  // Waits until a few bytes of filler went out: the server holds the connection by then.
  void WaitUntilSending() const {
    while (sent_ < 3 && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void Finish() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  bool Send(const std::string& bytes) {
    const bool sent =
        send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    if (!sent) ended_ = true;
    return sent;
  }

  int fd_ = -1;
  std::atomic<bool> done_{false};
  std::atomic<bool> ended_{false};
  std::atomic<int> sent_{0};
  std::thread thread_;
};

// A request's head that never ends, and the start of a TLS record (a handshake message of 16 KiB)
// that never ends either.
const std::string kEndlessHead = "GET /design/realms HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
const std::string kEndlessTlsRecord = std::string("\x16\x03\x01\x40\x00", 5);

// The status of the version check (an answer any client may get), or -1 without an answer within
// kPatience.
int VersionCheckStatus(const Sim& sim) {
  httplib::Client client(sim.url);
  if (!sim.cert_file.empty()) client.set_ca_cert_path(sim.cert_file.c_str());
  client.set_connection_timeout(kPatience);
  client.set_read_timeout(kPatience);
  client.set_write_timeout(kPatience);
  httplib::Result result = client.Get("/pipeline/lumetra/v1/design/lumetractl/versions/1.0.0/check",
                                      httplib::Headers{{"apikey", kVersionCheckKey}});
  return result ? result->status : -1;
}

TEST(SimServe, SlowAndIdleClientsDoNotHoldUpOthers) {
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    std::string opening;
  };
  const Case cases[] = {
      {"http", {}, kEndlessHead},
      {"https", {"--tls"}, kEndlessTlsRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sim sim(c.flags);
    ASSERT_FALSE(sim.url.empty()) << sim.program->err();
    std::vector<std::unique_ptr<SlowClient>> slow;
    std::vector<int> idle;
    for (int i = 0; i < 12; ++i)
      slow.push_back(std::make_unique<SlowClient>(sim.port, c.opening, 'a'));
    for (int i = 0; i < 10; ++i) idle.push_back(Connect(sim.port));
    for (const auto& client : slow) client->WaitUntilSending();

    EXPECT_EQ(VersionCheckStatus(sim), 200);

    slow.clear();
    for (int fd : idle) close(fd);
    EXPECT_EQ(sim.program->Stop(SIGTERM), 0);
  }
}

TEST(SimServe, StopsOnSigtermWhileAClientKeepsSending) {
  Sim sim;
  ASSERT_FALSE(sim.url.empty()) << sim.program->err();
  SlowClient slow(sim.port, kEndlessHead, 'a');
  slow.WaitUntilSending();

  std::future<int> stopped =
      std::async(std::launch::async, [&] { return sim.program->Stop(SIGTERM); });
  const bool ended = stopped.wait_for(kPatience) == std::future_status::ready;
  slow.Finish();  // lets a simulator that waits for the client end, so the test can end
  EXPECT_TRUE(ended) << "the simulator still runs " << kPatience.count()
                     << " s after SIGTERM while a client keeps sending";
  EXPECT_EQ(stopped.get(), 0);
}

// Sends `request` (from another thread: the server may stop reading it) and returns all that
// comes back until the server closes the connection.
std::string Exchange(int port, const std::string& request) {
  const int fd = Connect(port);
  if (fd < 0) return "";
  timeval limit{kPatience.count(), 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::thread sender([&] {
    std::size_t offset = 0;
    while (offset < request.size()) {
      const ssize_t n = send(fd, request.data() + offset, request.size() - offset, MSG_NOSIGNAL);
      if (n <= 0) return;
      offset += static_cast<std::size_t>(n);
    }
  });
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
  shutdown(fd, SHUT_RDWR);  // ends a send still waiting for room
  sender.join();
  close(fd);
  return answer;
}

// Heads of up to 100 header lines and 64 KiB are read; larger ones get 431 and the end of the
// connection, however they grow.
TEST(SimServe, OversizedRequestHeadsAreRefused) {
  Sim sim;
  ASSERT_FALSE(sim.url.empty()) << sim.program->err();
  const auto lines = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "X-Extra-" + std::to_string(i) + ": v\r\n";
    return text;
  };
  struct Case {
    const char* name;
    std::string more_head;  // after the request line and three headers
    std::string status_line;
  };
  const Case cases[] = {
      {"100 header lines", lines(97) + "\r\n", "HTTP/1.1 200 OK"},
      {"10000 header lines", lines(9997) + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a header line of 1 MiB that never ends", "X-Long: " + std::string(1 << 20, 'v'),
       "HTTP/1.1 431 Request Header Fields Too Large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer =
        Exchange(sim.port,
                 "GET /pipeline/lumetra/v1/design/lumetractl/versions/1.0.0/check "
                 "HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\napikey: " +
                     std::string(kVersionCheckKey) + "\r\n" + c.more_head);
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.status_line);
  }
  EXPECT_EQ(VersionCheckStatus(sim), 200);
  EXPECT_EQ(sim.program->Stop(SIGTERM), 0);
}

}  // namespace
