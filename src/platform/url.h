#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/error.h"

namespace lumetra::platform {

// The parts of an http(s) URL as the request layer needs them. The fragment is dropped (it is
// never sent).
struct RequestUrl {
  std::string origin;  // scheme "://" authority
  std::string path;    // as given, with bytes that may not stand in a path percent-encoded
  std::string query;   // raw, without "?"
};

// Splits an absolute http or https URL. Control characters, a missing host, another scheme or a
// malformed "%" escape in the path make it unparseable.
Result<RequestUrl> ParseRequestUrl(std::string_view url);

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// Form-decodes a raw query: pieces split at "&", empty ones skipped, pieces holding ";" or a
// malformed escape dropped, name and value split at the first "=", "+" read as a space.
QueryPairs ParseQuery(std::string_view raw_query);
// Encodes pairs sorted by name (byte order); values of one name keep their order.
std::string EncodeQuery(QueryPairs pairs);

// The URL to send: the caller's URL with its query rewritten to hold, after the caller's
// pairs of the same name, "lumetra-ctl-email" = `email`, everything sorted and re-encoded.
Result<std::string> RewriteRequestUrl(std::string_view url, std::string_view email);

}  // namespace lumetra::platform
