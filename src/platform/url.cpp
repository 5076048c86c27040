/*
 * Builds a request URL in two stages: the endpoint is checked and normalised on its own, then
 * joined with the encoded path segments and the sorted query. Checks come before the final
 * composition, so a bad endpoint or an empty segment ends in an error and never in a partly built
 * URL. Errors quote the URL with its password redacted.
 */
#include "platform/url.h"

#include <algorithm>

#include "util/redact.h"
#include "util/strings.h"

namespace lumetra::platform {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when every "%" of `text` starts a two-hex-digit escape.
bool EscapesAreWellFormed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // The length test comes first so that a cut-off escape such as "%4" at the end is refused
    // without reading past the text.
    if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])) return false;
    i += 2;
  }
  return true;
}

// Bytes that may stand in a path as they are (RFC 3986 pchar, "/" and "%" of escapes).
bool MayStandInPath(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // "%" passes because CheckedEndpoint has already verified the escapes; escaping it again would
  // turn "%20" into "%2520".
  return std::string_view("-._~/%!$&'()*+,;=:@[]").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

Error Unparseable(std::string_view url, std::string_view reason) {
  return Error("cannot send the request: invalid URL " + util::Quote(util::RedactPassword(url)) +
               ": " + std::string(reason));
}

// The endpoint as it is sent: scheme lower-cased, bytes that may not stand in a path escaped.
// `url` is the whole request URL, named in the error.
Result<std::string> CheckedEndpoint(std::string_view endpoint, std::string_view url) {
  // The bytes are taken as unsigned: where char is signed, the bytes of UTF-8 text would be
  // negative and count as control characters.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7F) return Unparseable(url, "invalid control character in URL");
  }
  std::size_t scheme_end = endpoint.find("://");
  if (scheme_end == std::string_view::npos) return Unparseable(url, "missing protocol scheme");
  std::string scheme = util::ToLower(endpoint.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") {
    return Unparseable(url, "unsupported protocol scheme " + util::Quote(scheme));
  }
  std::size_t authority_start = scheme_end + 3;
  std::size_t authority_end = endpoint.find_first_of("/?#", authority_start);
  if (authority_end == std::string_view::npos) authority_end = endpoint.size();
  std::string_view authority = endpoint.substr(authority_start, authority_end - authority_start);
  // The last "@" ends the user information, so "user:p@ss@host" gives the host "host" even though
  // the password holds an "@".
  std::size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host.empty() || host.front() == ':') return Unparseable(url, "missing host");
  if (host.find(' ') != std::string_view::npos) return Unparseable(url, "invalid host");

  std::string_view path = endpoint.substr(authority_end);
  if (path.find_first_of("?#") != std::string_view::npos) {
    return Unparseable(url, "the endpoint holds a query or a fragment");
  }
  if (!EscapesAreWellFormed(path)) return Unparseable(url, "invalid URL escape in path");

  // The authority is copied as written, user information and port included; only the path is
  // escaped below.
  std::string checked = scheme + "://" + std::string(authority);
  for (unsigned char c : path) {
    if (MayStandInPath(c)) {
      checked += static_cast<char>(c);
    } else {
      // The high four bits give the first digit and the low four the second: a space, 0x20,
      // becomes "%20", and the byte 0xC3 becomes "%C3".
      checked += '%';
      checked += kHexDigits[c >> 4];
      checked += kHexDigits[c & 0x0F];
    }
  }
  return checked;
}

}  // namespace

Result<std::string> RequestUrl(std::string_view endpoint, const std::vector<std::string>& path,
                               util::QueryPairs query, std::optional<std::string_view> email) {
  // Named in errors: the request as the caller described it.
  const std::string described = util::ComposeUrl(endpoint, path, query);
  // `described` was composed before the email pair is added, so these errors do not show the
  // email.
  Result<std::string> checked = CheckedEndpoint(endpoint, described);
  if (!checked) return checked.error();
  if (std::find(path.begin(), path.end(), "") != path.end()) {
    return Unparseable(described, "empty path segment");
  }
  // Added before the sort so that it takes its place by name. `query` is this function's own copy,
  // so the caller's pairs keep their order.
  if (email) query.emplace_back("lumetra-ctl-email", std::string(*email));
  std::stable_sort(query.begin(), query.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return util::ComposeUrl(*checked, path, query);
}

}  // namespace lumetra::platform
