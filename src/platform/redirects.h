#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/http.h"

namespace lumetra::platform {

// Redirects as the system transports follow them: at most kMaxRedirects, and only within the
// request's scheme, host and port.
constexpr int kMaxRedirects = 10;

// A request as one hop of a redirect sends it: after a 301, 302 or 303 without its body, and a
// POST as a GET (other methods keep their name); after a 307 or 308 as it was.
struct Hop {
  HttpRequest request;
  bool without_body = false;  // sent with no body at all, not even an empty one
};
Hop NextHop(Hop hop, long status, std::string location);

// True for the statuses whose Location is followed: 3xx but 304 (Not Modified) and 305.
bool FollowsLocation(long status);

// The Location of an answer to `base` as an absolute URL (RFC 3986, section 5: a relative
// reference is resolved against `base`, dot segments removed from the merged path), without
// its fragment. Bytes are kept as they are: the transport escapes what a request line may not
// hold. Empty when `base` has no scheme.
std::optional<std::string> ResolveLocation(std::string_view base, std::string_view location);

// One exchange's answer and, when it redirects, the absolute URL it points to.
struct Exchanged {
  Result<HttpResponse> answer;
  std::optional<std::string> location;
};

// Follows the redirects that end the exchange of `request` (its answer is `first`): each hop is
// a new exchange, at most kMaxRedirects, each with what is left of the time limit until
// `deadline`. Only within the request's origin: a redirect to another scheme, host or port
// would hand the request's credentials and body to whoever the answer names (or send them in
// clear), so it fails the request before anything is sent there, with "refusing to follow a
// redirect to <location>: it leaves <origin>".
Result<HttpResponse> FollowRedirects(const HttpRequest& request, Exchanged first,
                                     std::optional<std::chrono::steady_clock::time_point> deadline,
                                     const std::function<Exchanged(const Hop&)>& exchange);

}  // namespace lumetra::platform
