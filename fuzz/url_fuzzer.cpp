// The URL of a platform request: any path segments and query pairs reach the platform as exactly
// those segments (even after the dot-segment removal any HTTP stack may apply) and exactly those
// pairs plus the e-mail; the endpoint's own path and query stay where they are.
#include <algorithm>
#include <optional>
#include <string>

#include "fuzz_input.h"
#include "platform/url.h"
#include "util/url_encoding.h"

namespace {

using lumetra::fuzz::FuzzInput;
using lumetra::util::QueryPairs;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes decoded; with `form`, "+" is a space. Nothing for a malformed escape.
std::optional<std::string> Decode(std::string_view text, bool form) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (form && text[i] == '+') {
      out += ' ';
    } else if (text[i] != '%') {
      out += text[i];
    } else if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The segments of a path after removing "." and ".." segments as RFC 3986 section 5.2.4 does.
std::vector<std::string> EffectiveSegments(std::string_view path) {
  std::vector<std::string> segments;
  while (!path.empty()) {
    FUZZ_CHECK(path.front() == '/');
    path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string segment(path.substr(0, slash));
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != ".") {
      segments.push_back(segment);
    }
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash);
  }
  return segments;
}

QueryPairs DecodeQuery(std::string_view query) {
  QueryPairs pairs;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    const std::size_t equals = piece.find('=');
    FUZZ_CHECK(equals != std::string_view::npos);
    std::optional<std::string> name = Decode(piece.substr(0, equals), true);
    std::optional<std::string> value = Decode(piece.substr(equals + 1), true);
    FUZZ_CHECK(name && value);
    pairs.emplace_back(std::move(*name), std::move(*value));
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
  }
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t segment_count = 1 + input.Byte() % 6;
  const std::string email(input.Piece());
  std::vector<std::string> segments;
  for (std::size_t i = 0; i < segment_count && !input.empty(); ++i) {
    segments.emplace_back(input.Piece());
  }
  QueryPairs pairs;
  while (!input.empty()) {
    std::string name(input.Piece());
    pairs.emplace_back(std::move(name), std::string(input.Piece()));
  }

  // Each encoder against its decoder.
  for (const std::string& segment : segments) {
    const std::string encoded = lumetra::util::EncodePathSegment(segment);
    FUZZ_CHECK(encoded != "." && encoded != "..");
    FUZZ_CHECK(encoded.find_first_of("/?#") == std::string::npos);
    FUZZ_CHECK(Decode(encoded, false) == segment);
  }
  for (const auto& [name, value] : pairs) {
    FUZZ_CHECK(Decode(lumetra::util::EncodeQueryComponent(name), true) == name);
    FUZZ_CHECK(Decode(lumetra::util::EncodeQueryComponent(value), true) == value);
  }

  const std::string endpoint = "https://platform.example:8443/api";
  lumetra::Result<std::string> url =
      lumetra::platform::RequestUrl(endpoint, segments, pairs, email);
  const bool has_empty =
      std::any_of(segments.begin(), segments.end(), [](const std::string& s) { return s.empty(); });
  if (!url) {
    FUZZ_CHECK(has_empty);
    return 0;
  }
  FUZZ_CHECK(!has_empty);
  FUZZ_CHECK(url->rfind(endpoint, 0) == 0);
  const std::string_view rest = std::string_view(*url).substr(endpoint.size());
  const std::size_t question = rest.find('?');
  FUZZ_CHECK(rest.find('#') == std::string_view::npos);

  // Exactly the given segments below the endpoint's path, each decoded back to its bytes.
  if (lumetra::fuzz::Checks("segments")) {
    const std::vector<std::string> effective = EffectiveSegments(rest.substr(0, question));
    FUZZ_CHECK(effective.size() == segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
      FUZZ_CHECK(Decode(effective[i], false) == segments[i]);
    }
  }

  // Exactly the given pairs and the e-mail, sorted by name.
  pairs.emplace_back("lumetra-ctl-email", email);
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  FUZZ_CHECK(question != std::string_view::npos);
  FUZZ_CHECK(DecodeQuery(rest.substr(question + 1)) == pairs);
  return 0;
}
