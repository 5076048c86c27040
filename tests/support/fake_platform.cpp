/*
 * Runs an httplib server on its own thread and answers from a table of routes that tests can
 * change while it runs. One catch-all handler passes each request to Impl::Serve, which records
 * it, looks up its route, runs the handler and writes the answer. Worker threads and the test
 * share the routes and the record under one mutex. The constructor returns once the server is
 * running; the destructor wakes delayed answers, stops the server and joins the thread.
 */
#include "support/fake_platform.h"

#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "sim/tls_cert.h"

namespace testsupport {
namespace {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is defined only for unsigned char values and EOF, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// httplib adds these to every request's headers itself; they were never sent by the client.
bool IsServerPseudoHeader(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

// Wraps httplib's worker pool to count the connections it is handed: the server enqueues one
// task per accepted socket.
class CountingQueue : public httplib::TaskQueue {
 public:
  // Eight workers serve connections, and a delayed answer holds its worker for the whole wait. The
  // counter is held by reference and must outlive the queue.
  explicit CountingQueue(std::atomic<int>& counter) : pool_(8), counter_(counter) {}
  void enqueue(std::function<void()> fn) override {
    ++counter_;
    pool_.enqueue(std::move(fn));
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::atomic<int>& counter_;
};

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return "";
}

bool RecordedRequest::HasHeader(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return true;
  }
  return false;
}

std::map<std::string, std::string> RecordedRequest::RequestHeaders() const {
  std::map<std::string, std::string> kept;
  for (const auto& [name, value] : headers) {
    if (!EqualsIgnoreCase(name, "Host") && !EqualsIgnoreCase(name, "Connection")) {
      // emplace keeps the first value of a repeated name. The map's keys are case-sensitive, so
      // the same name in two spellings makes two entries.
      kept.emplace(name, value);
    }
  }
  return kept;
}

struct FakePlatform::Impl {
  bool https = false;
  std::unique_ptr<lumetra::sim::SelfSignedCertificate> certificate;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  std::atomic<int> connections{0};

  // Guards stopping, routes and recorded; connections is atomic and needs no lock.
  mutable std::mutex mutex;
  std::condition_variable stopping_changed;
  bool stopping = false;
  std::map<std::pair<std::string, std::string>, Handler> routes;
  std::vector<RecordedRequest> recorded;

  void Serve(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest request;
    request.method = req.method;
    const std::string& target = req.target;
    // Splits at the first "?" only: "/a?b=1?c" gives path "/a" and query "b=1?c". A bare trailing
    // "?" leaves the query empty, as if absent.
    std::size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos) request.query = target.substr(question + 1);
    for (const auto& [name, value] : req.headers) {
      if (!IsServerPseudoHeader(name)) request.headers.emplace_back(name, value);
    }
    request.body = req.body;

    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Recorded before the handler and any delay, so a test can see a request that is still
      // waiting for its answer.
      recorded.push_back(request);
      auto route = routes.find({request.method, request.path});
      // Copied so that it runs after the lock is released; a handler may then call On or
      // requests(), which take the same mutex.
      if (route != routes.end()) handler = route->second;
    }
    FakeResponse response =
        handler ? handler(request) : FakeResponse{404, R"({"message": "no route"})"};
    if (response.delay.count() > 0) {
      std::unique_lock<std::mutex> lock(mutex);
      // Ends early when the destructor sets stopping, and does not wait at all if it is already
      // set.
      stopping_changed.wait_for(lock, response.delay, [this] { return stopping; });
    }
    res.status = response.status;
    for (const auto& [name, value] : response.headers) res.set_header(name, value);
    if (!response.chunked) {
      res.set_content(response.body, response.content_type.c_str());
      return;
    }
    static constexpr std::size_t kChunk = 64 * 1024;
    res.set_chunked_content_provider(
        response.content_type,
        [body = std::move(response.body)](std::size_t offset, httplib::DataSink& sink) {
          if (offset >= body.size()) {
            sink.done();
            return true;
          }
          return sink.write(body.data() + offset, std::min(kChunk, body.size() - offset));
        });
  }
};

FakePlatform::FakePlatform() : FakePlatform(false) {}

std::unique_ptr<FakePlatform> FakePlatform::Https() {
  return std::unique_ptr<FakePlatform>(new FakePlatform(true));
}

FakePlatform::FakePlatform(bool https) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.https = https;
  if (https) {
    // Made before the server, which loads both PEM files in its constructor.
    impl.certificate = std::make_unique<lumetra::sim::SelfSignedCertificate>("127.0.0.1");
    impl.server = std::make_unique<httplib::SSLServer>(impl.certificate->cert_file().c_str(),
                                                       impl.certificate->key_file().c_str());
  } else {
    impl.server = std::make_unique<httplib::Server>();
  }
  httplib::Server& server = *impl.server;
  if (!server.is_valid()) throw std::runtime_error("fake platform: server setup failed");
  // The server takes ownership of the queue returned here.
  server.new_task_queue = [&impl] { return new CountingQueue(impl.connections); };
  // Lets a client reuse one connection for many requests, so connections() reflects the client's
  // own reuse.
  server.set_keep_alive_max_count(1000);
  server.set_tcp_nodelay(true);

  auto serve = [&impl](const httplib::Request& req, httplib::Response& res) {
    impl.Serve(req, res);
  };
  // Unlike ".", this also matches line breaks, which a decoded path can contain.
  const std::string any = "[\\s\\S]*";
  server.Get(any, serve);
  server.Post(any, serve);
  server.Put(any, serve);
  server.Patch(any, serve);
  server.Delete(any, serve);
  server.Options(any, serve);

  // Binding happens before the thread starts, so the port is known and url() is valid when the
  // constructor returns.
  impl.port = server.bind_to_any_port("127.0.0.1");
  if (impl.port <= 0) throw std::runtime_error("fake platform: cannot bind 127.0.0.1");
  impl.thread = std::thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  SetVersionCheck(FakeResponse{200, R"({"hasAnalysis": false})"});
}

FakePlatform::~FakePlatform() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Set under the mutex so that a worker about to wait cannot miss the wake-up. Without this
    // step the join could last as long as the longest delay.
    impl_->stopping = true;
  }
  impl_->stopping_changed.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string FakePlatform::url() const {
  return std::string(impl_->https ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(impl_->port);
}

std::string FakePlatform::cert_file() const {
  return impl_->certificate ? impl_->certificate->cert_file() : "";
}

void FakePlatform::On(const std::string& method, const std::string& path, FakeResponse response) {
  // The response is captured by value, and each request gets its own copy.
  On(method, path, [response](const RecordedRequest&) { return response; });
}

void FakePlatform::On(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->routes[{method, path}] = std::move(handler);
}

void FakePlatform::SetVersionCheck(FakeResponse response) {
  On("GET", kVersionCheckPath, std::move(response));
}

std::vector<RecordedRequest> FakePlatform::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->recorded;
}

std::vector<RecordedRequest> FakePlatform::RequestsWithoutVersionChecks() const {
  std::vector<RecordedRequest> out;
  // requests() returns a copy, so moving elements out leaves the record intact.
  for (RecordedRequest& request : requests()) {
    if (request.path != kVersionCheckPath) out.push_back(std::move(request));
  }
  return out;
}

int FakePlatform::connections() const {
  return impl_->connections.load();
}

}  // namespace testsupport
