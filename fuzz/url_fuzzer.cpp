// The path-segment and query encoders and the request URL rewrite: a URL built from any segments
// and query pairs reaches the platform with exactly those segments (after the dot-segment
// removal every HTTP stack may apply) and exactly those pairs plus the e-mail.
#include <algorithm>
#include <optional>
#include <string>

#include "fuzz_input.h"
#include "platform/request.h"
#include "platform/url.h"

namespace {

using lumetra::fuzz::FuzzInput;
namespace platform = lumetra::platform;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) {
      return std::nullopt;
    }
    out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
    i += 2;
  }
  return out;
}

// The segments of an absolute path after removing "." and ".." segments as RFC 3986 section
// 5.2.4 does (what a client or server that normalises paths would see).
std::vector<std::string> EffectiveSegments(std::string_view path) {
  std::vector<std::string> segments;
  FUZZ_CHECK(!path.empty() && path.front() == '/');
  path.remove_prefix(1);
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string segment(path.substr(0, slash));
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != ".") {
      segments.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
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
  if (segments.empty()) segments.emplace_back();
  platform::QueryPairs pairs;
  while (!input.empty()) {
    std::string name(input.Piece());
    pairs.emplace_back(std::move(name), std::string(input.Piece()));
  }

  std::string url = "https://platform.example:8443";
  for (const std::string& segment : segments) url += "/" + platform::EscapePathSegment(segment);
  const std::string query = platform::EncodeQuery(pairs);
  if (!query.empty()) url += "?" + query;

  // The query encoder against its decoder.
  platform::QueryPairs sorted = pairs;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  platform::QueryPairs reread = platform::ParseQuery(query);
  FUZZ_CHECK(reread == sorted);

  lumetra::Result<std::string> rewritten = platform::RewriteRequestUrl(url, email);
  FUZZ_CHECK(rewritten.ok());
  lumetra::Result<platform::RequestUrl> sent = platform::ParseRequestUrl(*rewritten);
  FUZZ_CHECK(sent.ok());
  FUZZ_CHECK(sent->origin == "https://platform.example:8443");

  // Exactly the given segments, each decoded back to its bytes.
  const std::vector<std::string> effective = EffectiveSegments(sent->path);
  if (lumetra::fuzz::Checks("segments")) {
    FUZZ_CHECK(effective.size() == segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
      std::optional<std::string> decoded = PercentDecode(effective[i]);
      FUZZ_CHECK(decoded.has_value());
      FUZZ_CHECK(*decoded == segments[i]);
    }
  }

  // Exactly the given pairs, then the e-mail.
  sorted.emplace_back("lumetra-ctl-email", email);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  FUZZ_CHECK(platform::ParseQuery(sent->query) == sorted);
  return 0;
}
