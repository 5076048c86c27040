/*
 * Brings up the simulated platform and blocks until it stops. Realms come from the state file or
 * from fresh seeding, the port is bound, stop signals are blocked, and then one Dispatcher answers
 * requests over a State that the handlers and the save callback share. The state mutex guards the
 * realms, and a second mutex orders the file writes. The signals must be blocked before the waiter
 * thread starts, because threads inherit the mask.
 */
#include "sim/server.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/dispatch.h"
#include "sim/http_server.h"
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

}  // namespace

int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  // Realms: from the state file when it exists, else freshly seeded.
  std::vector<Realm> realms;
  // A file that exists but cannot be loaded ends the run; seeding instead would let the first save
  // replace it.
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
    // Rounds down to midnight UTC, so runs on one day share an anchor: with day at 86400000, the
    // time 200000000 becomes 172800000.
    realms = SeedRealms(options.seed_size, NowMillis() / day * day);
  }

  HttpServer server(HttpServer::Options{});
  std::string problem;
  // Asking for port 0 gets the real number back here, which the URL needs; a result of 0 means
  // failure.
  const int port = server.Listen(options.port, problem);
  if (port == 0) {
    err << "lumetractl-sim: cannot listen on 127.0.0.1:" << options.port << ": " << problem << "\n";
    return 1;
  }

  // SIGINT and SIGTERM are taken by one thread (sigwait); every other thread blocks them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Without this, writing to a connection the client has closed could end the process.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<SelfSignedCertificate> certificate;
  if (options.tls) {
    certificate = std::make_unique<SelfSignedCertificate>("127.0.0.1");
    if (std::string tls_problem = server.UseTls(certificate->cert_file(), certificate->key_file());
        !tls_problem.empty()) {
      err << "lumetractl-sim: " << tls_problem << "\n";
      return 1;
    }
  }
  server.set_payload_max_length(1 << 20);
  const std::string url =
      std::string(options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);

  State state(std::move(realms), options.tick_ms, NowMillis);
  std::mutex log_mutex;
  auto log = [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(log_mutex);
    err << line << std::endl;
  };
  std::mutex save_mutex;  // one writer of the state file at a time
  // The save mutex is held from snapshot to write, so an older snapshot cannot overwrite a newer
  // one. The state mutex is released before the slow file write. A caller must not already hold
  // the state mutex, or its thread would lock it twice.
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
  // Matches newlines too, which a plain dot would not, so such paths also reach the dispatcher.
  const std::string any = "[\\s\\S]*";
  server.Get(any, handle);
  server.Post(any, handle);
  server.Put(any, handle);
  server.Patch(any, handle);
  server.Delete(any, handle);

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
  // sigwait takes the signal in ordinary thread code, so Stop() is not bound by the limits of a
  // signal handler.
  std::thread waiter([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    signalled = true;
    server.Stop();
  });
  server.Run();
  if (!signalled) kill(getpid(), SIGTERM);  // the server ended by itself: wake the waiter
  waiter.join();
  save();
  out << "lumetractl-sim stopped." << std::endl;
  return signalled ? 0 : 1;
}

}  // namespace lumetra::sim
