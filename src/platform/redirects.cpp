#include "platform/redirects.h"

#include <algorithm>
#include <utility>

#include "platform/transport_failure.h"
#include "platform/url_parts.h"
#include "util/redact.h"
#include "util/strings.h"

namespace lumetra::platform {
namespace {

// A URL reference split as RFC 3986, appendix B reads it.
struct Reference {
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
};

Reference Split(std::string_view text) {
  text = text.substr(0, text.find('#'));
  Reference ref;
  if (std::size_t colon = text.find_first_of(":/?");
      colon != std::string_view::npos && colon > 0 && text[colon] == ':') {
    ref.scheme = text.substr(0, colon);
    text.remove_prefix(colon + 1);
  }
  if (text.substr(0, 2) == "//") {
    const std::size_t end = std::min(text.find_first_of("/?", 2), text.size());
    ref.authority = text.substr(2, end - 2);
    text.remove_prefix(end);
  }
  const std::size_t question = text.find('?');
  ref.path = text.substr(0, question);
  if (question != std::string_view::npos) ref.query = text.substr(question + 1);
  return ref;
}

// RFC 3986, section 5.2.4.
std::string RemoveDotSegments(std::string_view input) {
  std::string output;
  auto drop_last_segment = [&output] {
    const std::size_t slash = output.rfind('/');
    output.erase(slash == std::string::npos ? 0 : slash);
  };
  while (!input.empty()) {
    if (input.substr(0, 3) == "../") {
      input.remove_prefix(3);
    } else if (input.substr(0, 2) == "./") {
      input.remove_prefix(2);
    } else if (input.substr(0, 3) == "/./") {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.substr(0, 4) == "/../") {
      input.remove_prefix(3);
      drop_last_segment();
    } else if (input == "/..") {
      input = "/";
      drop_last_segment();
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const std::size_t end = input.find('/', input.front() == '/' ? 1 : 0);
      const std::size_t length = end == std::string_view::npos ? input.size() : end;
      output.append(input.substr(0, length));
      input.remove_prefix(length);
    }
  }
  return output;
}

// RFC 3986, section 5.2.3.
std::string Merge(const Reference& base, std::string_view path) {
  if (base.authority && base.path.empty()) return "/" + std::string(path);
  const std::size_t slash = base.path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(base.path.substr(0, slash + 1)) + std::string(path);
}

Error Refusal(const std::string& location, const std::optional<Origin>& origin,
              const HttpRequest& request) {
  return Error("refusing to follow a redirect to " +
               util::EscapeControls(util::RedactPassword(location)) + ": it leaves " +
               (origin ? origin->Text() : util::RedactPassword(request.url)));
}

}  // namespace

Hop NextHop(Hop hop, long status, std::string location) {
  if (status == 301 || status == 302 || status == 303) {
    if (hop.request.method == "POST") hop.request.method = "GET";
    hop.request.body.clear();
    hop.without_body = true;
  }
  hop.request.url = std::move(location);
  return hop;
}

bool FollowsLocation(long status) {
  return status >= 300 && status < 400 && status != 304 && status != 305;
}

std::optional<std::string> ResolveLocation(std::string_view base_url, std::string_view location) {
  const Reference base = Split(base_url);
  if (!base.scheme) return std::nullopt;
  const Reference ref = Split(location);
  std::string_view scheme = ref.scheme ? *ref.scheme : *base.scheme;
  std::optional<std::string_view> authority;
  std::string path;
  std::optional<std::string_view> query = ref.query;
  if (ref.scheme || ref.authority) {
    authority = ref.authority;
    path = RemoveDotSegments(ref.path);
  } else {
    authority = base.authority;
    if (ref.path.empty()) {
      path = std::string(base.path);
      if (!ref.query) query = base.query;
    } else if (ref.path.front() == '/') {
      path = RemoveDotSegments(ref.path);
    } else {
      path = RemoveDotSegments(Merge(base, ref.path));
    }
  }
  std::string resolved = std::string(scheme) + ":";
  if (authority) resolved += "//" + std::string(*authority);
  resolved += path;
  if (query) resolved += "?" + std::string(*query);
  return resolved;
}

Result<HttpResponse> FollowRedirects(const HttpRequest& request, Exchanged first,
                                     std::optional<std::chrono::steady_clock::time_point> deadline,
                                     const std::function<Exchanged(const Hop&)>& exchange) {
  Result<HttpResponse> answer = std::move(first.answer);
  std::optional<std::string> location = std::move(first.location);
  if (!answer || !location) return answer;
  const std::optional<Origin> origin = OriginOf(request.url);
  Hop hop{request};
  for (int followed = 0; answer && location; ++followed) {
    if (followed == kMaxRedirects) {
      return TransportFailure(request, "Number of redirects hit maximum amount (Maximum (" +
                                           std::to_string(kMaxRedirects) + ") redirects followed)");
    }
    if (!origin || OriginOf(*location) != origin) return Refusal(*location, origin, request);
    hop = NextHop(std::move(hop), answer->status, std::move(*location));
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      hop.request.timeout = std::max(left, std::chrono::milliseconds(1));
    }
    Exchanged next = exchange(hop);
    answer = std::move(next.answer);
    location = std::move(next.location);
  }
  return answer;
}

}  // namespace lumetra::platform
