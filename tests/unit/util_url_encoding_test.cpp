// Path segments and query components as they are written into a URL.
#include <gtest/gtest.h>

#include <optional>

#include "util/url_encoding.h"

namespace lumetra::util {
namespace {

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

TEST(EncodePathSegmentTest, Cases) {
  struct Case {
    std::string segment;
    std::string encoded;
  };
  const Case cases[] = {
      {"AZaz09-_.~", "AZaz09-_.~"},
      {"a b/c?d#e%f+g", "a%20b%2Fc%3Fd%23e%25f%2Bg"},
      {"&=;:@!$'()*,[]", "%26%3D%3B%3A%40%21%24%27%28%29%2A%2C%5B%5D"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "..."},
      {".a", ".a"},
      {"a/../b", "a%2F..%2Fb"},
      {"\xC3\xA9", "%C3%A9"},
      {std::string("\n\r\0\x7f", 4), "%0A%0D%00%7F"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodePathSegment(c.segment), c.encoded) << c.segment;
}

TEST(EncodeQueryComponentTest, Cases) {
  EXPECT_EQ(EncodeQueryComponent("AZaz09-_.~"), "AZaz09-_.~");
  EXPECT_EQ(EncodeQueryComponent("a b+c@d/e?f&g=h#i;j"), "a+b%2Bc%40d%2Fe%3Ff%26g%3Dh%23i%3Bj");
  EXPECT_EQ(EncodeQueryComponent("\xC3\xA9%\n"), "%C3%A9%25%0A");
  EXPECT_EQ(EncodeQueryComponent(".."), "..");
  EXPECT_EQ(EncodeQueryComponent(""), "");
}

TEST(ComposeUrlTest, PrefixThenSegmentsThenPairsInOrder) {
  EXPECT_EQ(ComposeUrl("https://h:1/base", {"design", "realms"}, {}),
            "https://h:1/base/design/realms");
  EXPECT_EQ(ComposeUrl("http://h", {}, {}), "http://h");
  EXPECT_EQ(ComposeUrl("http://h", {"a b"}, {{"z", "1 2"}, {"a", "&"}}),
            "http://h/a%20b?z=1+2&a=%26");
}

// Whatever the segments hold, the path decodes to exactly those segments, no segment is a dot
// segment that a server or client could remove, and the query starts where the pairs start.
TEST(ComposeUrlTest, HostileSegmentsStayExactlyTheSegmentsGiven) {
  const std::vector<std::string> segments = {
      "..",
      ".",
      "a/../b",
      "?x=1",
      "#frag",
      "%2E%2E",
      "%",
      "a b",
      "",
      std::string("\xFF\0", 2),
      "/",
      "...",
      "realm/../../other",
      "q?&=",
  };
  const std::string url = ComposeUrl("http://h", segments, {{"k", "v"}});
  const std::string prefix = "http://h";
  ASSERT_EQ(url.rfind(prefix, 0), 0u);
  const std::size_t question = url.find('?');
  ASSERT_NE(question, std::string::npos);
  EXPECT_EQ(url.substr(question), "?k=v");
  EXPECT_EQ(url.find('#'), std::string::npos);

  std::string path = url.substr(prefix.size(), question - prefix.size());
  std::vector<std::string> decoded;
  std::size_t start = 0;
  while (start < path.size()) {
    ASSERT_EQ(path[start], '/');
    std::size_t end = path.find('/', start + 1);
    if (end == std::string::npos) end = path.size();
    const std::string encoded = path.substr(start + 1, end - start - 1);
    EXPECT_NE(encoded, ".");
    EXPECT_NE(encoded, "..");
    std::optional<std::string> segment = PercentDecode(encoded);
    ASSERT_TRUE(segment) << encoded;
    decoded.push_back(*segment);
    start = end;
  }
  EXPECT_EQ(decoded, segments);
}

}  // namespace
}  // namespace lumetra::util
