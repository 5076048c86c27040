#include "sim/server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/dispatch.h"
#include "sim/logins.h"
#include "sim/routes.h"
#include "sim/seed.h"
#include "sim/state.h"
#include "sim/tls_cert.h"
#include "util/files.h"

namespace lumetra::sim {
namespace {

std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Why 127.0.0.1:port cannot be bound, or "" when it can.
std::string BindProblem(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::strerror(errno);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string problem;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    problem = errno == EADDRINUSE ? "the port is already in use" : std::strerror(errno);
  }
  close(fd);
  return problem;
}

}  // namespace

int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  // Realms: from the state file when it exists, else freshly seeded.
  std::vector<Realm> realms;
  if (!options.state_file.empty() && !util::IsMissing(options.state_file)) {
    std::string error;
    std::optional<std::vector<Realm>> loaded = LoadRealms(options.state_file, error);
    if (!loaded) {
      err << "lumetractl-sim: " << error << "\n";
      return 1;
    }
    realms = std::move(*loaded);
  } else {
    const std::int64_t day = 24LL * 3600 * 1000;
    realms = SeedRealms(options.seed_size, NowMillis() / day * day);
  }

  if (options.port != 0) {
    if (std::string problem = BindProblem(options.port); !problem.empty()) {
      err << "lumetractl-sim: cannot listen on 127.0.0.1:" << options.port << ": " << problem
          << "\n";
      return 1;
    }
  }

  // SIGINT and SIGTERM are taken by one thread (sigwait); every other thread blocks them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<SelfSignedCertificate> certificate;
  std::unique_ptr<httplib::Server> server;
  if (options.tls) {
    certificate = std::make_unique<SelfSignedCertificate>("127.0.0.1");
    server = std::make_unique<httplib::SSLServer>(certificate->cert_file().c_str(),
                                                  certificate->key_file().c_str());
  } else {
    server = std::make_unique<httplib::Server>();
  }
  if (!server->is_valid()) {
    err << "lumetractl-sim: the server cannot be set up\n";
    return 1;
  }
  server->set_payload_max_length(1 << 20);
  server->set_read_timeout(10, 0);
  server->set_write_timeout(10, 0);
  server->set_keep_alive_timeout(5);
  const int port = options.port == 0
                       ? server->bind_to_any_port("127.0.0.1")
                       : (server->bind_to_port("127.0.0.1", options.port) ? options.port : -1);
  if (port <= 0) {
    err << "lumetractl-sim: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  const std::string url =
      std::string(options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);

  State state(std::move(realms), options.tick_ms, NowMillis);
  std::mutex log_mutex;
  auto log = [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(log_mutex);
    err << line << std::endl;
  };
  std::mutex save_mutex;  // one writer of the state file at a time
  auto save = [&] {
    if (options.state_file.empty()) return;
    std::lock_guard<std::mutex> saving(save_mutex);
    Json snapshot;
    {
      std::lock_guard<std::mutex> lock(state.mutex());
      snapshot = state.ToJson();
    }
    std::string error;
    if (!SaveRealms(options.state_file, snapshot, error)) log("lumetractl-sim: " + error);
  };
  save();
  Dispatcher dispatcher(state, AllRoutes(RouteOptions{options.deprecate}),
                        Dispatcher::Options{url, log, save});
  auto handle = [&](const httplib::Request& req, httplib::Response& res) {
    dispatcher.Handle(req, res);
  };
  const std::string any = "[\\s\\S]*";
  server->Get(any, handle);
  server->Post(any, handle);
  server->Put(any, handle);
  server->Patch(any, handle);
  server->Delete(any, handle);

  std::string names;
  for (const Realm& realm : state.realms()) names += (names.empty() ? "" : ", ") + realm.name;
  out << "URL: " << url << "\n"
      << "lumetractl-sim serves the realms " << names << " on 127.0.0.1 only.\n"
      << "Point the client at it:\n"
      << "  export LUMETRACTL_API_HOST=" << url << "\n"
      << "  export LUMETRACTL_VERSION_CHECK_KEY=" << kVersionCheckKey << "\n";
  if (certificate) out << "  export SSL_CERT_FILE=" << certificate->cert_file() << "\n";
  out << "Issue an account: lumetractl-sim issue-account --out account.json --url " << url << "\n"
      << "Stop with Ctrl-C." << std::endl;

  std::atomic<bool> signalled{false};
  std::thread waiter([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    signalled = true;
    server->stop();
  });
  server->listen_after_bind();
  if (!signalled) kill(getpid(), SIGTERM);  // the server ended by itself: wake the waiter
  waiter.join();
  save();
  out << "lumetractl-sim stopped." << std::endl;
  return signalled ? 0 : 1;
}

}  // namespace lumetra::sim
