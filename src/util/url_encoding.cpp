/*
 * Percent-encodes path segments and query parts byte by byte and assembles them into a URL.
 * ComposeUrl does the encoding itself, so it must be given raw text: a segment already written as
 * "%2F" would come out as "%252F".
 */
#include "util/url_encoding.h"

namespace lumetra::util {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 0x0F];
}

}  // namespace

std::string EncodePathSegment(std::string_view segment) {
  // Dots are unreserved, so the loop below would let both dot segments through unchanged.
  if (segment == ".") return "%2E";
  if (segment == "..") return "%2E%2E";
  std::string out;
  out.reserve(segment.size());
  for (unsigned char c : segment) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

std::string EncodeQueryComponent(std::string_view text) {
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

std::string ComposeUrl(std::string_view prefix, const std::vector<std::string>& segments,
                       const QueryPairs& query) {
  std::string url(prefix);
  for (const std::string& segment : segments) {
    url += '/';
    url += EncodePathSegment(segment);
  }
  // The first pair follows "?" and later ones "&": {a, 1} and {b, x y} give "?a=1&b=x+y", while an
  // empty query adds nothing.
  char separator = '?';
  for (const auto& [name, value] : query) {
    url += separator;
    url += EncodeQueryComponent(name);
    url += '=';
    url += EncodeQueryComponent(value);
    separator = '&';
  }
  return url;
}

}  // namespace lumetra::util
