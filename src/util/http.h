#pragma once

#include <chrono>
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
  long status = 0;
  std::string body;
};

// Sends HTTP(S) requests. Failures without an HTTP answer come back as errors whose kind sorts
// them (refused connection, time-out, failed name lookup, or plain with the transport's own
// description and the URL).
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual Result<HttpResponse> Send(const HttpRequest& request) = 0;
};

}  // namespace lumetra
