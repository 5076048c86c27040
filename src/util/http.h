#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/error.h"

namespace lumetra {

struct HttpRequest {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
  std::string body;
  // Total time limit of the whole exchange; none when empty.
  std::optional<std::chrono::milliseconds> timeout;
};

struct HttpResponse {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  HttpResponse() = default;
  HttpResponse(long status, std::string body, Headers headers = {})
      : status(status), body(std::move(body)), headers(std::move(headers)) {}

  long status = 0;
  std::string body;
  Headers headers;  // of the last answer, in order
};

// Sends HTTP(S) requests. Failures without an HTTP answer come back as errors whose kind sorts
// them (refused connection, time-out, failed name lookup, or plain with the transport's own
// description and the URL).
class HttpTransport {
 public:
  // Told the answer to the gate request (or its failure); true lets the gated request go.
  using Gate = std::function<bool(const Result<HttpResponse>&)>;

  virtual ~HttpTransport() = default;
  virtual Result<HttpResponse> Send(const HttpRequest& request) = 0;

  // Sends `gate`, then `request` only when `allows` accepts the gate's answer; nothing when it
  // refuses (no byte of `request` is ever sent then). A transport may open the connection for
  // `request` while `gate` is in flight; each request keeps its own time limit, the gated one
  // counted from the moment it was allowed. `allows` is called exactly once.
  virtual std::optional<Result<HttpResponse>> SendGated(const HttpRequest& gate, const Gate& allows,
                                                        const HttpRequest& request) {
    if (!allows(Send(gate))) return std::nullopt;
    return Send(request);
  }
};

}  // namespace lumetra
