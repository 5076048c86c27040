#include <sys/select.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/curl_library.h"
#include "platform/curl_transport.h"
#include "platform/redirects.h"
#include "platform/transport_failure.h"
#include "platform/url_parts.h"
#include "util/strings.h"

namespace lumetra::platform {
namespace {

using Clock = std::chrono::steady_clock;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Keeps the header lines of the last answer: a status line (of a redirect's target, or after a
// "100 Continue") starts the list again.
size_t AppendHeader(char* data, size_t size, size_t count, void* target) {
  Headers& headers = *static_cast<Headers*>(target);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.rfind("HTTP/", 0) == 0) {
    headers.clear();
  } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    headers.emplace_back(std::string(line.substr(0, colon)),
                         util::TrimSpace(line.substr(colon + 1)));
  }
  return size * count;
}

// Owns the header list of one request.
class HeaderList {
 public:
  explicit HeaderList(const CurlApi& api) : api_(api) {}
  ~HeaderList() { api_.slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;

  bool Add(const std::string& line) {
    curl_slist* grown = api_.slist_append(list_, line.c_str());
    if (grown == nullptr) return false;
    list_ = grown;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  const CurlApi& api_;
  curl_slist* list_ = nullptr;
};

// One request on one easy handle: the buffers curl writes into, alive until the handle lets go.
struct Transfer {
  Transfer(const CurlApi& api, std::uint64_t max_body) : headers(api), max_body(max_body) {}
  HeaderList headers;
  HttpResponse response;
  std::uint64_t max_body;               // the largest body kept; a larger one stops the transfer
  bool too_large = false;               // stopped for that
  std::optional<std::string> redirect;  // where a redirect points, once the transfer has ended
  char error_text[CURL_ERROR_SIZE] = {};
  bool configured = false;  // the handle's options point into this transfer
  bool added = false;       // the handle is in its multi handle
  bool done = false;
  bool body_sized = false;  // the body's buffer was reserved from Content-Length
  CURLcode code = CURLE_OK;
};

// The body is sized once from Content-Length when the answer gives one (within the limit),
// instead of growing (and copying) as the pieces arrive. A piece that would take the body past
// the limit is refused: curl then ends the transfer with CURLE_WRITE_ERROR.
size_t AppendBody(char* data, size_t size, size_t count, void* target) {
  Transfer& transfer = *static_cast<Transfer*>(target);
  std::string& body = transfer.response.body;
  const size_t length = size * count;
  if (length > transfer.max_body - body.size()) {
    transfer.too_large = true;
    return 0;
  }
  if (!transfer.body_sized) {
    transfer.body_sized = true;
    for (const auto& [name, value] : transfer.response.headers) {
      if (util::ToLower(name) != "content-length") continue;
      if (auto announced = util::ParseLeadingInt(value);
          announced && *announced > 0 &&
          static_cast<std::uint64_t>(*announced) <= transfer.max_body) {
        body.reserve(static_cast<std::size_t>(*announced));
      }
    }
  }
  body.append(data, length);
  return length;
}

// An easy handle in a multi handle of its own, so that one transfer can be driven to its end
// while another waits (the gated request, in its pre-request callback, waits for the gate).
struct Lane {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
};

std::optional<Clock::time_point> DeadlineOf(const HttpRequest& request, Clock::time_point started) {
  if (!request.timeout) return std::nullopt;
  return started + *request.timeout;
}

class CurlTransport : public HttpTransport {
 public:
  explicit CurlTransport(TransportOptions options)
      : options_(std::move(options)), max_answer_bytes_(options_.max_answer_bytes) {}
  ~CurlTransport() override {
    if (api_ == nullptr) return;
    for (Lane* lane : {&main_, &gate_}) {
      if (lane->multi != nullptr) api_->multi_cleanup(lane->multi);
      if (lane->easy != nullptr) api_->easy_cleanup(lane->easy);
    }
    if (share_ != nullptr) api_->share_cleanup(share_);
  }

  Result<HttpResponse> Send(const HttpRequest& request) override {
    if (MaybeError unsafe = CheckHeaders(request)) return *unsafe;
    if (MaybeError failed = Open()) return *failed;
    const std::optional<Clock::time_point> deadline = DeadlineOf(request, Clock::now());
    Transfer transfer(*api_, max_answer_bytes_);
    Result<HttpResponse> answer = Exchange(main_, request, transfer);
    return Follow(main_, request, std::move(answer), std::move(transfer.redirect), deadline);
  }

  // The gated request's connection (TCP and TLS) is opened while the gate is in flight; its
  // pre-request callback, called once the connection is ready and before anything is sent,
  // holds it until the gate has been answered and lets it go only when allowed. Requests to the
  // gate's own origin go one after the other over one connection, as without a gate.
  std::optional<Result<HttpResponse>> SendGated(const HttpRequest& gate, const Gate& allows,
                                                const HttpRequest& request) override {
    if (CheckHeaders(gate) || CheckHeaders(request) || Open() ||
        OriginOf(gate.url) == OriginOf(request.url)) {
      return HttpTransport::SendGated(gate, allows, request);
    }
    Transfer gate_transfer(*api_, max_answer_bytes_), transfer(*api_, max_answer_bytes_);
    Releaser release{this, {{&gate_, &gate_transfer}, {&main_, &transfer}}};
    if (Start(gate_, gate, gate_transfer, nullptr)) {
      release.Now();
      return HttpTransport::SendGated(gate, allows, request);
    }
    GateState state{this,         &gate, &gate_transfer, &allows,      request.timeout,
                    Clock::now(), false, false,          std::nullopt, nullptr};
    MaybeError not_started = Start(main_, request, transfer, &state);

    while (!not_started && !(state.decided && !state.allowed)) {
      if (!state.decided && Pump(gate_, gate_transfer)) Decide(state);
      if (state.decided && !state.allowed) break;
      if (Pump(main_, transfer)) break;
      Wait(main_, state.decided ? nullptr : &gate_, state.deadline);
    }
    Decide(state);  // the gate is heard out even when the request failed before it was asked
    if (state.failure) std::rethrow_exception(state.failure);
    if (!state.allowed) return std::nullopt;  // an unsent request is dropped with its handle
    if (not_started) return *not_started;
    Result<HttpResponse> answer = Finish(main_, request, transfer);
    return Follow(main_, request, std::move(answer), std::move(transfer.redirect), state.deadline);
  }

 private:
  // What the gated request's pre-request callback needs.
  struct GateState {
    CurlTransport* transport;
    const HttpRequest* gate;
    Transfer* gate_transfer;
    const Gate* allows;
    std::optional<std::chrono::milliseconds> limit;  // of the gated request
    Clock::time_point started;                       // of the gated request
    bool decided = false;
    bool allowed = false;
    std::optional<Clock::time_point> deadline;  // of the gated request, once allowed
    std::exception_ptr failure;                 // thrown by `allows`
  };

  // Takes the lanes' handles back from transfers that did not finish (an early return, an
  // exception), so that no handle keeps a pointer into a finished call's buffers.
  struct Releaser {
    CurlTransport* transport;
    std::vector<std::pair<Lane*, Transfer*>> transfers;
    ~Releaser() { Now(); }
    void Now() {
      for (auto [lane, transfer] : transfers) transport->Release(*lane, *transfer);
    }
  };

  static int BeforeSending(void* data, char*, char*, int, int) {
    GateState& state = *static_cast<GateState*>(data);
    try {
      state.transport->Decide(state);
    } catch (...) {  // nothing may unwind through libcurl
      state.failure = std::current_exception();
      state.decided = true;
      state.allowed = false;
    }
    return state.allowed ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
  }

  // Drives the gate to its end when it has not ended yet, then asks whether the request may go.
  // Allowed, the request's time limit is counted from now, as if it had only started now.
  void Decide(GateState& state) {
    if (state.decided) return;
    Transfer& gate = *state.gate_transfer;
    while (!Pump(gate_, gate)) Wait(gate_, nullptr);
    Result<HttpResponse> answer = Finish(gate_, *state.gate, gate);
    answer = Follow(gate_, *state.gate, std::move(answer), std::move(gate.redirect),
                    DeadlineOf(*state.gate, state.started));
    state.decided = true;
    state.allowed = (*state.allows)(answer);
    if (state.allowed && state.limit) {
      Clock::time_point now = Clock::now();
      auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - state.started);
      api_->easy_setopt(main_.easy, CURLOPT_TIMEOUT_MS,
                        std::max(1L, static_cast<long>((waited + *state.limit).count())));
      state.deadline = now + *state.limit;
    }
  }

  // One exchange on the lane, driven to its end; `transfer.redirect` tells where a redirect
  // points.
  Result<HttpResponse> Exchange(Lane& lane, const HttpRequest& request, Transfer& transfer,
                                bool without_body = false) {
    Releaser release{this, {{&lane, &transfer}}};
    if (MaybeError failed = Start(lane, request, transfer, nullptr, without_body)) return *failed;
    while (!Pump(lane, transfer)) Wait(lane, nullptr);
    return Finish(lane, request, transfer);
  }

  // Follows the redirects that end the exchange of `request`, each one a new exchange on the
  // lane (over the same connection); see FollowRedirects.
  Result<HttpResponse> Follow(Lane& lane, const HttpRequest& request, Result<HttpResponse> answer,
                              std::optional<std::string> location,
                              std::optional<Clock::time_point> deadline) {
    return FollowRedirects(
        request, {std::move(answer), std::move(location)}, deadline, [&](const Hop& hop) {
          Transfer transfer(*api_, max_answer_bytes_);
          Result<HttpResponse> next = Exchange(lane, hop.request, transfer, hop.without_body);
          return Exchanged{std::move(next), std::move(transfer.redirect)};
        });
  }

  MaybeError Open() {
    if (share_ != nullptr) return std::nullopt;
    Result<const CurlApi*> api = LoadCurl(options_.library);
    if (!api) return api.error();
    api_ = *api;
    // One connection cache (and name and TLS session cache) for both lanes: a connection
    // opened by either serves every later request to its host.
    share_ = api_->share_init();
    if (share_ == nullptr) return Error("cannot send the request: libcurl failed to start");
    for (curl_lock_data shared :
         {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
      api_->share_setopt(share_, CURLSHOPT_SHARE, shared);
    }
    for (Lane* lane : {&main_, &gate_}) {
      lane->easy = api_->easy_init();
      lane->multi = api_->multi_init();
      if (lane->easy == nullptr || lane->multi == nullptr) {
        return Error("cannot send the request: libcurl failed to start");
      }
    }
    return std::nullopt;
  }

  // Exactly the given headers: curl's own Accept, Expect and form Content-Type are removed
  // unless the caller sets them. "Name;" is curl's way of sending an empty value.
  static bool BuildHeaders(const HttpRequest& request, HeaderList& list) {
    bool accept = false, expect = false, content_type = false;
    for (const auto& [name, value] : request.headers) {
      accept = accept || util::EqualsIgnoreCase(name, "Accept");
      expect = expect || util::EqualsIgnoreCase(name, "Expect");
      content_type = content_type || util::EqualsIgnoreCase(name, "Content-Type");
      if (!list.Add(value.empty() ? name + ";" : name + ": " + value)) return false;
    }
    return (accept || list.Add("Accept:")) && (expect || list.Add("Expect:")) &&
           (content_type || list.Add("Content-Type:"));
  }

  // Sets up the request on the lane's handle and hands it to the lane's multi handle. A gated
  // request gets the pre-request callback and no time limit until it is allowed.
  MaybeError Start(Lane& lane, const HttpRequest& request, Transfer& transfer, GateState* gated,
                   bool without_body = false) {
    const CurlApi& api = *api_;
    CURL* handle = lane.easy;
    if (!BuildHeaders(request, transfer.headers)) {
      return Error("cannot send the request: out of memory");
    }
    transfer.configured = true;
    api.easy_setopt(handle, CURLOPT_SHARE, share_);
    api.easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    api.easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);  // no dot-segment removal
    api.easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer.error_text);
    api.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by Follow, not by curl (which would follow them anywhere).
    api.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // An answer that announces a larger body stops at once; others stop in AppendBody.
    api.easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.max_body));
    api.easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.ssl_cert_file.empty()) {
      api.easy_setopt(handle, CURLOPT_CAINFO, options_.ssl_cert_file.c_str());
    }
    if (!options_.ssl_cert_dir.empty()) {
      api.easy_setopt(handle, CURLOPT_CAPATH, options_.ssl_cert_dir.c_str());
    }
    // 0 is curl's "no limit"; a given limit is at least one millisecond.
    long timeout_ms =
        request.timeout ? std::max(1L, static_cast<long>(request.timeout->count())) : 0L;
    api.easy_setopt(handle, CURLOPT_TIMEOUT_MS, gated != nullptr ? 0L : timeout_ms);
    if (gated != nullptr) {
      api.easy_setopt(handle, CURLOPT_PREREQFUNCTION, &BeforeSending);
      api.easy_setopt(handle, CURLOPT_PREREQDATA, gated);
    }
    api.easy_setopt(handle, CURLOPT_HTTPHEADER, transfer.headers.get());
    api.easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendBody);
    api.easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    api.easy_setopt(handle, CURLOPT_HEADERFUNCTION, &AppendHeader);
    api.easy_setopt(handle, CURLOPT_HEADERDATA, &transfer.response.headers);
    SetMethodAndBody(handle, request, without_body);
    if (api.multi_add_handle(lane.multi, handle) != CURLM_OK) {
      return Error("cannot send the request: libcurl failed to start");
    }
    transfer.added = true;
    return std::nullopt;
  }

  // `without_body`: a hop after a 301, 302 or 303 (see NextHop), sent with its method's name
  // and no body at all, as curl sends it.
  void SetMethodAndBody(CURL* handle, const HttpRequest& request, bool without_body) {
    const CurlApi& api = *api_;
    const std::string& method = request.method;
    if (method == "HEAD") {
      api.easy_setopt(handle, CURLOPT_NOBODY, 1L);
      return;
    }
    if (without_body || (method == "GET" && request.body.empty())) {
      api.easy_setopt(handle, CURLOPT_HTTPGET, 1L);
      if (method != "GET") api.easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
      return;
    }
    bool sends_body =
        !request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (sends_body) {
      api.easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                      static_cast<curl_off_t>(request.body.size()));
      api.easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    }
    if (method != "POST") api.easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  // Lets curl do what it can for the lane without waiting; true once the transfer has ended.
  bool Pump(Lane& lane, Transfer& transfer) {
    int running = 0;
    if (api_->multi_perform(lane.multi, &running) != CURLM_OK) {
      transfer.done = true;  // the multi handle is broken: the transfer cannot go on
      transfer.code = CURLE_FAILED_INIT;
    }
    int queued = 0;
    while (CURLMsg* message = api_->multi_info_read(lane.multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == lane.easy) {
        transfer.done = true;
        transfer.code = message->data.result;
      }
    }
    return transfer.done;
  }

  // Waits until the lane (or `also`, when given) has work, or curl's next timer, or `until`;
  // never longer than a second.
  void Wait(Lane& lane, Lane* also, std::optional<Clock::time_point> until = std::nullopt) {
    long timeout_ms = 1000;
    std::vector<curl_waitfd> extra;
    if (also != nullptr) {
      fd_set read_set, write_set, except_set;
      FD_ZERO(&read_set);
      FD_ZERO(&write_set);
      FD_ZERO(&except_set);
      int max_fd = -1;
      api_->multi_fdset(also->multi, &read_set, &write_set, &except_set, &max_fd);
      for (int fd = 0; fd <= max_fd; ++fd) {
        const int events = (FD_ISSET(fd, &read_set) ? CURL_WAIT_POLLIN : 0) |
                           (FD_ISSET(fd, &write_set) ? CURL_WAIT_POLLOUT : 0) |
                           (FD_ISSET(fd, &except_set) ? CURL_WAIT_POLLPRI : 0);
        if (events != 0) extra.push_back(curl_waitfd{fd, static_cast<short>(events), 0});
      }
      long also_ms = -1;
      api_->multi_timeout(also->multi, &also_ms);
      if (also_ms >= 0) timeout_ms = std::min(timeout_ms, also_ms);
    }
    if (until) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*until - Clock::now());
      timeout_ms = std::clamp(static_cast<long>(left.count()), 0L, timeout_ms);
    }
    int ready = 0;
    api_->multi_poll(lane.multi, extra.data(), static_cast<unsigned>(extra.size()),
                     static_cast<int>(timeout_ms), &ready);
  }

  Result<HttpResponse> Finish(Lane& lane, const HttpRequest& request, Transfer& transfer) {
    Result<HttpResponse> result = HttpResponse{};
    if (transfer.too_large || transfer.code == CURLE_FILESIZE_EXCEEDED) {
      result = AnswerTooLarge(transfer.max_body);
    } else if (transfer.code != CURLE_OK) {
      result = Failure(lane.easy, request, transfer.code, transfer.error_text);
    } else {
      api_->easy_getinfo(lane.easy, CURLINFO_RESPONSE_CODE, &transfer.response.status);
      char* location = nullptr;
      if (api_->easy_getinfo(lane.easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
          location != nullptr) {
        transfer.redirect = location;
      }
      result = std::move(transfer.response);
    }
    Release(lane, transfer);
    return result;
  }

  // Clears the request's options (the handle must keep no pointer into this call's buffers) but
  // keeps the open connections for the next request.
  void Release(Lane& lane, Transfer& transfer) {
    if (transfer.added) api_->multi_remove_handle(lane.multi, lane.easy);
    if (transfer.configured) api_->easy_reset(lane.easy);
    transfer.added = transfer.configured = false;
  }

  // Sorts the failure by curl's result and the system error; the message keeps curl's own
  // description and the URL.
  Error Failure(CURL* handle, const HttpRequest& request, CURLcode code, const char* error_text) {
    const CurlApi& api = *api_;
    ErrorKind kind = ErrorKind::kPlain;
    if (code == CURLE_COULDNT_CONNECT) {
      long os_error = 0;
      api.easy_getinfo(handle, CURLINFO_OS_ERRNO, &os_error);
      if (os_error == ECONNREFUSED) kind = ErrorKind::kConnectionRefused;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      kind = ErrorKind::kTimeout;
    } else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY) {
      kind = ErrorKind::kNameLookup;
    }
    std::string description = api.easy_strerror(code);
    if (error_text[0] != '\0' && description != error_text) {
      description += " (" + std::string(error_text) + ")";
    }
    return TransportFailure(request, description, kind);
  }

  const TransportOptions options_;
  const std::uint64_t max_answer_bytes_;
  const CurlApi* api_ = nullptr;
  CURLSH* share_ = nullptr;
  Lane main_;  // every request but a gate
  Lane gate_;  // the gate of SendGated
};

}  // namespace

std::unique_ptr<HttpTransport> NewCurlTransport(const TransportOptions& options) {
  return std::make_unique<CurlTransport>(options);
}

}  // namespace lumetra::platform
