#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/redirects.h"
#include "platform/transport_failure.h"
#include "platform/url_parts.h"
#include "platform/winhttp_errors.h"
#include "platform/winhttp_proxies.h"
#include "platform/winhttp_transport.h"
#include "util/strings.h"
#include "util/win32.h"

namespace lumetra::platform {
namespace {

using Clock = std::chrono::steady_clock;
using util::win32::Narrow;
using util::win32::Widen;

struct CloseInternet {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, CloseInternet>;

// Connections wait this long for the TCP connection when the request has no time limit, as
// libcurl does by default.
constexpr int kConnectTimeoutMs = 300'000;

// The path and query as the request line carries them: bytes a request line may not hold
// (controls, space, DEL, non-ASCII) escaped, everything else as it is. WinHTTP is told not to
// escape anything itself (WINHTTP_FLAG_ESCAPE_DISABLE).
std::string RequestTarget(std::string_view target) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : target) {
    if (c <= 0x20 || c >= 0x7F) {
      escaped += '%';
      escaped += kHexDigits[c >> 4];
      escaped += kHexDigits[c & 0x0F];
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

// What is known of one exchange beside its handle: its deadline, and what the status callback
// of the handle records.
struct Watch {
  std::optional<Clock::time_point> deadline;
  DWORD tls_failure = 0;  // WINHTTP_CALLBACK_STATUS_FLAG_* of a failed TLS handshake
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                       DWORD length) {
  if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && context != 0 && information != nullptr &&
      length >= sizeof(DWORD)) {
    reinterpret_cast<Watch*>(context)->tls_failure = *static_cast<const DWORD*>(information);
  }
}

// The time left until `deadline` in whole milliseconds, at least 1 and at most INT_MAX.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 1, INT_MAX));
}

// A WinHTTP header query as UTF-8; nothing when the answer has no such header.
std::optional<std::string> QueryText(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  return Narrow(text);
}

// The header lines of the answer, in order, each value without the spaces around it.
HttpResponse::Headers AnswerHeaders(HINTERNET request) {
  HttpResponse::Headers headers;
  std::optional<std::string> raw = QueryText(request, WINHTTP_QUERY_RAW_HEADERS_CRLF);
  if (!raw) return headers;
  std::vector<std::string> lines = util::Split(*raw, "\r\n");
  for (std::size_t i = 1; i < lines.size(); ++i) {  // the first is the status line
    const std::string& line = lines[i];
    if (std::size_t colon = line.find(':'); colon != std::string::npos) {
      headers.emplace_back(line.substr(0, colon),
                           util::TrimSpace(std::string_view(line).substr(colon + 1)));
    }
  }
  return headers;
}

// What a request sends as its body: nothing at all for a HEAD, a GET without a body and a hop
// after a 301, 302 or 303; otherwise its body, which a POST, PUT or PATCH sends even when empty
// (with "Content-Length: 0"), as libcurl sends them.
bool SendsBody(const Hop& hop) {
  const HttpRequest& request = hop.request;
  if (hop.without_body || request.method == "HEAD") return false;
  return !request.body.empty() || request.method == "POST" || request.method == "PUT" ||
         request.method == "PATCH";
}

class WinHttpTransport : public HttpTransport {
 public:
  explicit WinHttpTransport(TransportOptions options) : options_(std::move(options)) {}

  Result<HttpResponse> Send(const HttpRequest& request) override {
    if (MaybeError unsafe = CheckHeaders(request)) return *unsafe;
    std::optional<Clock::time_point> deadline;
    if (request.timeout) deadline = Clock::now() + *request.timeout;
    return FollowRedirects(request, Exchange(Hop{request}), deadline,
                           [this](const Hop& hop) { return Exchange(hop); });
  }

 private:
  // One request and its answer over the connection to the request's host: the answer, and the
  // absolute URL of its Location when it is a redirect.
  Exchanged Exchange(const Hop& hop) {
    const HttpRequest& request = hop.request;
    Watch watch;
    if (request.timeout) watch.deadline = Clock::now() + *request.timeout;
    std::optional<UrlParts> url = SplitUrl(request.url);
    if (!url) {
      return Failed(TransportFailure(request, "URL using bad/illegal format or missing URL"));
    }
    if (url->scheme != "http" && url->scheme != "https") {
      return Failed(TransportFailure(request, "Unsupported protocol"));
    }
    Result<HINTERNET> session = SessionFor(url->scheme);
    if (!session) return Failed(session.error());
    Result<HINTERNET> connection = ConnectionTo(*session, *url);
    if (!connection) return Failed(TransportFailure(request, connection.error().message()));

    const bool secure = url->scheme == "https";
    Internet handle(WinHttpOpenRequest(
        *connection, Widen(request.method).c_str(), Widen(RequestTarget(url->target)).c_str(),
        nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
        (secure ? WINHTTP_FLAG_SECURE : 0) | WINHTTP_FLAG_ESCAPE_DISABLE |
            WINHTTP_FLAG_ESCAPE_DISABLE_QUERY));
    if (!handle) return Failed(SystemFailure(request, GetLastError(), watch));
    if (MaybeError failed = Prepare(handle.get(), hop, *url, watch)) return Failed(*failed);
    if (MaybeError failed = SendAndReceive(handle.get(), hop, *url, watch)) {
      return Failed(*failed);
    }

    DWORD status = 0, size = sizeof(status);
    if (!WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      return Failed(SystemFailure(request, GetLastError(), watch));
    }
    HttpResponse answer(static_cast<long>(status), "", AnswerHeaders(handle.get()));
    if (MaybeError failed = ReadBody(handle.get(), request, watch, answer)) {
      return Failed(*failed);
    }
    std::optional<std::string> location;
    if (FollowsLocation(answer.status)) {
      if (std::optional<std::string> header = QueryText(handle.get(), WINHTTP_QUERY_LOCATION)) {
        location = ResolveLocation(request.url, *header);
      }
    }
    return Exchanged{std::move(answer), std::move(location)};
  }

  static Exchanged Failed(Error error) { return Exchanged{std::move(error), std::nullopt}; }

  // A failed WinHTTP call: once the deadline has passed, whatever WinHTTP says, the time limit
  // ran out.
  static Error SystemFailure(const HttpRequest& request, DWORD code, const Watch& watch) {
    if (watch.deadline && Clock::now() >= *watch.deadline) return TimedOut(request);
    WinHttpFailure failure = DescribeWinHttpError(code, watch.tls_failure);
    return TransportFailure(request, failure.description, failure.kind);
  }

  static Error TimedOut(const HttpRequest& request) {
    return TransportFailure(request, "Timeout was reached", ErrorKind::kTimeout);
  }

  // The session of a scheme ("http" or "https"), made on first use with the scheme's proxy
  // from the environment, else with the system's proxy settings.
  Result<HINTERNET> SessionFor(const std::string& scheme) {
    if (!proxies_) {
      Result<WinHttpProxies> chosen = ChooseWinHttpProxies(options_);
      if (!chosen) return chosen.error();
      proxies_ = *chosen;
    }
    Internet& session = scheme == "https" ? https_session_ : http_session_;
    if (session) return session.get();
    session.reset(OpenSession(scheme == "https" ? proxies_->https_proxy : proxies_->http_proxy));
    if (!session) {
      return Error("cannot send the request: WinHTTP failed to start: " +
                   DescribeWinHttpError(GetLastError()).description);
    }
    // TLS 1.2 and 1.3; TLS 1.2 alone where the system does not know 1.3.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                          sizeof(protocols))) {
      protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
      WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                       sizeof(protocols));
    }
    return session.get();
  }

  // No agent: the request's own User-Agent header is the only one sent.
  HINTERNET OpenSession(const std::string& proxy) const {
    switch (proxies_->kind) {
      case WinHttpProxies::Kind::kNamed:
        if (!proxy.empty()) {
          const std::wstring name = Widen(proxy), bypass = Widen(proxies_->bypass);
          return WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(),
                             bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), 0);
        }
        [[fallthrough]];  // this scheme has no proxy of its own
      case WinHttpProxies::Kind::kDirect:
        return WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, 0);
      case WinHttpProxies::Kind::kSystem:
        break;
    }
    // The system's settings, automatic configuration included (Windows 8.1 and later); the
    // static WinHTTP proxy settings where that is not known.
    if (HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)) {
      return session;
    }
    return WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                       WINHTTP_NO_PROXY_BYPASS, 0);
  }

  // The connection handle of the URL's host and port, made once for the run; WinHTTP keeps its
  // connections alive in the session and reuses them.
  Result<HINTERNET> ConnectionTo(HINTERNET session, const UrlParts& url) {
    const std::string port = url.port.empty() ? DefaultPort(url.scheme) : url.port;
    const std::string key = url.scheme + "://" + url.host + ":" + port;
    if (auto found = connections_.find(key); found != connections_.end()) {
      return found->second.get();
    }
    // WinHTTP takes an IPv6 address without its brackets.
    std::string host = url.host;
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    HINTERNET connection = WinHttpConnect(session, Widen(host).c_str(),
                                          static_cast<INTERNET_PORT>(std::stoi(port)), 0);
    if (connection == nullptr) return Error(DescribeWinHttpError(GetLastError()).description);
    connections_.emplace(key, Internet(connection));
    return connection;
  }

  // Options and headers of the request: no redirect followed and no cookie kept by WinHTTP,
  // the status callback, the caller's headers in order (then "Content-Length: 0" for an empty
  // body that is sent), and the URL's user and password as Basic credentials unless the request
  // has its own Authorization header.
  MaybeError Prepare(HINTERNET handle, const Hop& hop, const UrlParts& url, Watch& watch) {
    const HttpRequest& request = hop.request;
    DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&watch);
    if (!WinHttpSetOption(handle, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof(features)) ||
        !WinHttpSetOption(handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context)) ||
        WinHttpSetStatusCallback(handle, &OnStatus, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0) ==
            WINHTTP_INVALID_STATUS_CALLBACK) {
      return SystemFailure(request, GetLastError(), watch);
    }
    bool authorization = false;
    for (const auto& [name, value] : request.headers) {
      authorization = authorization || util::EqualsIgnoreCase(name, "Authorization");
      const std::wstring line = Widen(value.empty() ? name + ":" : name + ": " + value);
      if (!WinHttpAddRequestHeaders(handle, line.c_str(), static_cast<DWORD>(-1L),
                                    WINHTTP_ADDREQ_FLAG_ADD)) {
        return SystemFailure(request, GetLastError(), watch);
      }
    }
    if (SendsBody(hop) && request.body.empty() &&
        !WinHttpAddRequestHeaders(handle, L"Content-Length: 0", static_cast<DWORD>(-1L),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
      return SystemFailure(request, GetLastError(), watch);
    }
    if (!authorization && (!url.user.empty() || url.password)) {
      const std::wstring user = Widen(DecodeEscapes(url.user));
      const std::wstring password = Widen(DecodeEscapes(url.password.value_or("")));
      if (!WinHttpSetCredentials(handle, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                                 user.c_str(), password.c_str(), nullptr)) {
        return SystemFailure(request, GetLastError(), watch);
      }
    }
    return std::nullopt;
  }

  // Every WinHTTP time limit of the request: what is left until the deadline, or none (the
  // connection's own aside).
  static bool SetTimeLimits(HINTERNET handle, std::optional<Clock::time_point> deadline) {
    if (!deadline) {
      DWORD none = INFINITE;
      return WinHttpSetTimeouts(handle, 0, kConnectTimeoutMs, -1, -1) &&
             WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &none, sizeof(none));
    }
    const int left = MillisecondsLeft(*deadline);
    DWORD response_left = static_cast<DWORD>(left);
    return WinHttpSetTimeouts(handle, left, left, left, left) &&
           WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_left,
                            sizeof(response_left));
  }

  // Sends the request and waits for the head of its answer. A proxy that asks for credentials
  // (407) is given those of its URL, once.
  MaybeError SendAndReceive(HINTERNET handle, const Hop& hop, const UrlParts& url,
                            const Watch& watch) {
    const HttpRequest& request = hop.request;
    const bool sends_body = SendsBody(hop);
    if (sends_body && request.body.size() > MAXDWORD) {
      return TransportFailure(request, "the request's body is too large");
    }
    const DWORD length = sends_body ? static_cast<DWORD>(request.body.size()) : 0;
    void* body = length > 0 ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA;
    const std::optional<WinHttpProxies::Credentials>& proxy_credentials =
        url.scheme == "https" ? proxies_->https_credentials : proxies_->http_credentials;
    for (bool proxy_asked = false;; proxy_asked = true) {
      if (watch.deadline && Clock::now() >= *watch.deadline) return TimedOut(request);
      if (!SetTimeLimits(handle, watch.deadline) ||
          !WinHttpSendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, length, length, 0) ||
          !WinHttpReceiveResponse(handle, nullptr)) {
        return SystemFailure(request, GetLastError(), watch);
      }
      DWORD status = 0, size = sizeof(status);
      WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
      if (status != HTTP_STATUS_PROXY_AUTH_REQ || proxy_asked || !proxy_credentials) break;
      if (!SetProxyCredentials(handle, *proxy_credentials)) break;
    }
    return std::nullopt;
  }

  // The credentials of the proxy's URL, in the strongest scheme the proxy offers.
  static bool SetProxyCredentials(HINTERNET handle,
                                  const WinHttpProxies::Credentials& credentials) {
    DWORD supported = 0, preferred = 0, target = 0;
    if (!WinHttpQueryAuthSchemes(handle, &supported, &preferred, &target)) return false;
    DWORD scheme = 0;
    for (DWORD candidate : {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM,
                            WINHTTP_AUTH_SCHEME_DIGEST, WINHTTP_AUTH_SCHEME_BASIC}) {
      if ((supported & candidate) != 0) {
        scheme = candidate;
        break;
      }
    }
    if (scheme == 0) return false;
    const std::wstring user = Widen(credentials.user), password = Widen(credentials.password);
    return WinHttpSetCredentials(handle, WINHTTP_AUTH_TARGET_PROXY, scheme, user.c_str(),
                                 password.c_str(), nullptr);
  }

  // The answer's body, within the size limit and the deadline. An answer that announces a larger
  // body stops at once.
  MaybeError ReadBody(HINTERNET handle, const HttpRequest& request, const Watch& watch,
                      HttpResponse& answer) {
    const std::uint64_t limit = options_.max_answer_bytes;
    if (request.method != "HEAD") {
      for (const auto& [name, value] : answer.headers) {
        if (!util::EqualsIgnoreCase(name, "Content-Length")) continue;
        std::optional<std::int64_t> announced = util::ParseLeadingInt(value);
        if (!announced || *announced < 0) continue;
        if (static_cast<std::uint64_t>(*announced) > limit) return AnswerTooLarge(limit);
        answer.body.reserve(static_cast<std::size_t>(*announced));
      }
    }
    std::string& body = answer.body;
    for (;;) {
      if (watch.deadline) {
        if (Clock::now() >= *watch.deadline) return TimedOut(request);
        DWORD left = static_cast<DWORD>(MillisecondsLeft(*watch.deadline));
        WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_TIMEOUT, &left, sizeof(left));
      }
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(handle, &available)) {
        return SystemFailure(request, GetLastError(), watch);
      }
      if (available == 0) {
        // A read at the end lets the connection go back to the session's pool even when the
        // answer had no body (Wine keeps it out otherwise, and opens a new one next time).
        char end;
        WinHttpReadData(handle, &end, 0, &available);
        return std::nullopt;
      }
      if (available > limit - body.size()) return AnswerTooLarge(limit);
      const std::size_t kept = body.size();
      body.resize(kept + available);
      DWORD read = 0;
      if (!WinHttpReadData(handle, body.data() + kept, available, &read)) {
        return SystemFailure(request, GetLastError(), watch);
      }
      body.resize(kept + read);
      if (read == 0) return std::nullopt;
    }
  }

  const TransportOptions options_;
  std::optional<WinHttpProxies> proxies_;  // read on first use
  // Declared before the connections: closed after them.
  Internet http_session_;
  Internet https_session_;
  std::map<std::string, Internet> connections_;
};

}  // namespace

std::unique_ptr<HttpTransport> NewWinHttpTransport(const TransportOptions& options) {
  return std::make_unique<WinHttpTransport>(options);
}

}  // namespace lumetra::platform
