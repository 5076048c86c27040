#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumetra::platform {

// The pieces of an absolute URL with an authority, "scheme://[user[:password]@]host[:port]"
// followed by a path, a query and a fragment, each optional.
struct UrlParts {
  std::string scheme;                   // lower-cased
  std::string user;                     // as written, escapes kept
  std::optional<std::string> password;  // likewise; empty when the URL has no ":" after the user
  std::string host;                     // lower-cased; an IPv6 address keeps its brackets
  std::string port;                     // decimal, without leading zeros; empty when not written
  std::string target;                   // path and query, "/" when both are empty; no fragment
};

// Empty when `url` has no scheme, no "//" authority or no host, or a port that is not a number
// of 0 to 65535.
std::optional<UrlParts> SplitUrl(std::string_view url);

// The port a scheme uses when its URL names none ("80" for http, "443" for https, "21" for ftp);
// empty for other schemes.
std::string DefaultPort(std::string_view scheme);

// Scheme, host and port of a URL, the port filled in from the scheme when the URL gives none.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;

  // "scheme://host", with ":port" unless it is the scheme's own.
  std::string Text() const;
};

// Empty when SplitUrl cannot read `url`.
std::optional<Origin> OriginOf(std::string_view url);

// The text with each "%" and two hex digits replaced by the byte they stand for (a user name or
// password of a URL); a "%" that starts no escape stays.
std::string DecodeEscapes(std::string_view text);

}  // namespace lumetra::platform
