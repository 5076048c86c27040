#include "platform/url.h"

#include <algorithm>
#include <optional>

#include "platform/request.h"
#include "util/strings.h"

namespace lumetra::platform {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 0x0F];
}

// True when every "%" of `text` starts a two-hex-digit escape.
bool EscapesAreWellFormed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) {
      return false;
    }
    i += 2;
  }
  return true;
}

// Form decoding: "+" is a space, "%XX" a byte; a malformed escape gives nothing.
std::optional<std::string> FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Bytes that may stand in a path as they are (RFC 3986 pchar, "/" and "%" of escapes).
bool MayStandInPath(unsigned char c) {
  if (IsUnreserved(c)) return true;
  switch (c) {
    case '/':
    case '%':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '[':
    case ']':
      return true;
    default:
      return false;
  }
}

Error Unparseable(std::string_view url, std::string_view reason) {
  return Error("cannot send the request: invalid URL " + util::Quote(url) + ": " +
               std::string(reason));
}

}  // namespace

std::string EscapePathSegment(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

std::string EscapeQueryComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

Result<RequestUrl> ParseRequestUrl(std::string_view url) {
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7F) return Unparseable(url, "invalid control character in URL");
  }
  std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return Unparseable(url, "missing protocol scheme");
  std::string scheme = util::ToLower(url.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") {
    return Unparseable(url, "unsupported protocol scheme " + util::Quote(scheme));
  }
  std::size_t authority_start = scheme_end + 3;
  std::size_t authority_end = url.find_first_of("/?#", authority_start);
  if (authority_end == std::string_view::npos) authority_end = url.size();
  std::string_view authority = url.substr(authority_start, authority_end - authority_start);
  std::size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host.empty() || host.front() == ':') return Unparseable(url, "missing host");
  if (host.find(' ') != std::string_view::npos) return Unparseable(url, "invalid host");

  std::string_view rest = url.substr(authority_end);
  rest = rest.substr(0, rest.find('#'));
  std::size_t question = rest.find('?');
  std::string_view path = rest.substr(0, question);
  if (!EscapesAreWellFormed(path)) return Unparseable(url, "invalid URL escape in path");

  RequestUrl parsed;
  parsed.origin = scheme + "://" + std::string(authority);
  for (unsigned char c : path) {
    if (MayStandInPath(c)) {
      parsed.path += static_cast<char>(c);
    } else {
      AppendEscaped(parsed.path, c);
    }
  }
  if (question != std::string_view::npos) parsed.query = std::string(rest.substr(question + 1));
  return parsed;
}

QueryPairs ParseQuery(std::string_view raw_query) {
  QueryPairs pairs;
  for (const std::string& piece : util::Split(raw_query, "&")) {
    if (piece.empty() || piece.find(';') != std::string::npos) continue;
    std::size_t equals = piece.find('=');
    std::optional<std::string> name = FormDecode(std::string_view(piece).substr(0, equals));
    std::optional<std::string> value = equals == std::string::npos
                                           ? std::string()
                                           : FormDecode(std::string_view(piece).substr(equals + 1));
    if (!name || !value) continue;
    pairs.emplace_back(std::move(*name), std::move(*value));
  }
  return pairs;
}

std::string EncodeQuery(QueryPairs pairs) {
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    out += EscapeQueryComponent(name);
    out += '=';
    out += EscapeQueryComponent(value);
  }
  return out;
}

Result<std::string> RewriteRequestUrl(std::string_view url, std::string_view email) {
  Result<RequestUrl> parsed = ParseRequestUrl(url);
  if (!parsed) return parsed.error();
  QueryPairs pairs = ParseQuery(parsed->query);
  pairs.emplace_back("lumetra-ctl-email", std::string(email));
  return parsed->origin + parsed->path + "?" + EncodeQuery(std::move(pairs));
}

}  // namespace lumetra::platform
