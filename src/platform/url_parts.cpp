/*
 * Splits absolute URLs into normalised parts and derives from them the origin, which tells whether
 * two URLs lead to the same server. SplitUrl does the reading, from left to right: scheme,
 * authority, then target; OriginOf builds on it and fills in the default port. User and password
 * come out still escaped, so a caller that needs the real bytes passes them through DecodeEscapes
 * after splitting, when a decoded "@" or ":" can no longer be taken for a separator.
 */
#include "platform/url_parts.h"

#include "util/strings.h"

namespace lumetra::platform {
namespace {

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the "scheme:" that starts `url` (RFC 3986: a letter, then letters, digits,
// "+", "-" and "."), colon included; 0 when there is none.
std::size_t SchemeLength(std::string_view url) {
  if (url.empty() || !IsAlpha(url[0])) return 0;
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    // "localhost:8080" also passes as a scheme here, with length 10; SplitUrl then refuses it for
    // want of "//".
    if (c == ':') return i + 1;
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// "" for an empty port, the number without leading zeros, or nothing when it is not a port.
std::optional<std::string> PortNumber(std::string_view digits) {
  if (digits.empty()) return std::string();
  unsigned long value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    // Tested after each digit, so the value never exceeds 655359 and cannot overflow however long
    // the text is. "0080" gives "80" and "65536" gives nothing.
    if (value > 65535) return std::nullopt;
  }
  return std::to_string(value);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<UrlParts> SplitUrl(std::string_view url) {
  const std::size_t scheme_length = SchemeLength(url);
  // The length is at most the URL's size, so substr does not throw even when nothing follows the
  // colon.
  if (scheme_length == 0 || url.substr(scheme_length, 2) != "//") return std::nullopt;
  UrlParts parts;
  parts.scheme = util::ToLower(url.substr(0, scheme_length - 1));

  const std::size_t authority_start = scheme_length + 2;
  std::size_t authority_end = url.find_first_of("/?#", authority_start);
  if (authority_end == std::string_view::npos) authority_end = url.size();
  std::string_view authority = url.substr(authority_start, authority_end - authority_start);
  // The last "@" ends the user information and the first ":" inside it ends the user:
  // "u:a:b@c@host" gives user "u", password "a:b@c" and host "host".
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view user_info = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    if (std::size_t colon = user_info.find(':'); colon != std::string_view::npos) {
      parts.password = std::string(user_info.substr(colon + 1));
      user_info = user_info.substr(0, colon);
    }
    parts.user = std::string(user_info);
  }

  std::string_view host = authority, port;
  // Brackets are handled first because an IPv6 address holds colons of its own: "[::1]:8080" gives
  // host "[::1]" and port "8080". Anything but a port after the bracket, as in "[::1]x", is
  // refused.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else if (std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    // The split is at the first colon, so an unbracketed "::1" leaves an empty host and is refused
    // below.
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  std::optional<std::string> number = PortNumber(port);
  if (!number) return std::nullopt;
  parts.host = util::ToLower(host);
  parts.port = *number;

  std::string_view target = url.substr(authority_end);
  // Without a "#", find gives npos and substr keeps the whole target.
  target = target.substr(0, target.find('#'));
  parts.target =
      target.empty() || target.front() != '/' ? "/" + std::string(target) : std::string(target);
  return parts;
}

std::string DefaultPort(std::string_view scheme) {
  if (scheme == "http") return "80";
  if (scheme == "https") return "443";
  if (scheme == "ftp") return "21";
  return "";
}

std::string Origin::Text() const {
  // For a scheme without a default port, an empty port equals the empty default, so no bare ":" is
  // printed.
  const bool own_port = port == DefaultPort(scheme);
  return scheme + "://" + host + (own_port ? "" : ":" + port);
}

std::optional<Origin> OriginOf(std::string_view url) {
  std::optional<UrlParts> parts = SplitUrl(url);
  if (!parts) return std::nullopt;
  std::string port = parts->port.empty() ? DefaultPort(parts->scheme) : parts->port;
  return Origin{std::move(parts->scheme), std::move(parts->host), std::move(port)};
}

std::string DecodeEscapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each escape is decoded once and its result is not read again: "%2541" gives "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace lumetra::platform
