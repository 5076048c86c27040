// How request URLs leave the program: the rewritten query and the two escapes.
#include <gtest/gtest.h>

#include "platform/request.h"
#include "platform/url.h"

namespace lumetra::platform {
namespace {

struct RewriteCase {
  const char* name;
  const char* url;
  const char* email;
  const char* sent;
};

const RewriteCase kRewriteCases[] = {
    {"sorted by name, e-mail escaped", "http://h/p?status=READY&environment=prod",
     "a+b@example.com",
     "http://h/p?environment=prod&lumetra-ctl-email=a%2Bb%40example.com&status=READY"},
    {"no query", "http://h/p", "u@x.io", "http://h/p?lumetra-ctl-email=u%40x.io"},
    {"empty query", "http://h/p?", "u@x.io", "http://h/p?lumetra-ctl-email=u%40x.io"},
    {"caller's e-mail pair kept first", "http://h/p?lumetra-ctl-email=other%40y&a=1", "u@x.io",
     "http://h/p?a=1&lumetra-ctl-email=other%40y&lumetra-ctl-email=u%40x.io"},
    {"piece with semicolon dropped", "http://h/p?a=1;b=2&c=3", "",
     "http://h/p?c=3&lumetra-ctl-email="},
    {"malformed escapes dropped", "http://h/p?a=%zz&b=%4&c=%41&d%=1", "",
     "http://h/p?c=A&lumetra-ctl-email="},
    {"empty e-mail still sent", "http://h/p", "", "http://h/p?lumetra-ctl-email="},
    {"empty pieces skipped, no '=' gives empty value", "http://h/p?&&flag&&x=", "e",
     "http://h/p?flag=&lumetra-ctl-email=e&x="},
    {"values of one name keep their order", "http://h/p?k=2&a=0&k=1", "e",
     "http://h/p?a=0&k=2&k=1&lumetra-ctl-email=e"},
    {"form decoding then re-encoding", "http://h/p?q=a+b%20c%2Fd~e*", "e",
     "http://h/p?lumetra-ctl-email=e&q=a+b+c%2Fd~e%2A"},
    {"names sorted by byte, upper case first", "http://h/p?b=1&B=2&_=3", "e",
     "http://h/p?B=2&_=3&b=1&lumetra-ctl-email=e"},
    {"encoded name decoded and re-encoded", "http://h/p?na%6De=v", "e",
     "http://h/p?lumetra-ctl-email=e&name=v"},
    {"fragment dropped", "http://h/p?a=1#frag", "e", "http://h/p?a=1&lumetra-ctl-email=e"},
    {"path kept, escapes untouched", "https://h:8443/design/realms/r%2Fx/a%20b", "e",
     "https://h:8443/design/realms/r%2Fx/a%20b?lumetra-ctl-email=e"},
    {"bytes not allowed in a path escaped", "http://h/a b/\xC3\xA9", "e",
     "http://h/a%20b/%C3%A9?lumetra-ctl-email=e"},
    {"double slash of an endpoint ending in '/' kept", "http://h//design", "e",
     "http://h//design?lumetra-ctl-email=e"},
    {"scheme lower-cased", "HTTP://h/p", "e", "http://h/p?lumetra-ctl-email=e"},
};

TEST(RewriteRequestUrlTest, Cases) {
  for (const RewriteCase& c : kRewriteCases) {
    Result<std::string> sent = RewriteRequestUrl(c.url, c.email);
    ASSERT_TRUE(sent) << c.name << ": " << sent.error().message();
    EXPECT_EQ(*sent, c.sent) << c.name;
  }
}

TEST(RewriteRequestUrlTest, UnparseableUrlsAreRefused) {
  const char* kBad[] = {
      "no-scheme/path", "ftp://h/p", "http:///path", "http://h/p\nX: y", "http://h/p%zz?a=1",
      "http://h/p%4",   "",          "http://:80/p", "http://h o/p",     "http://h/p\x7f",
  };
  for (const char* url : kBad) {
    Result<std::string> sent = RewriteRequestUrl(url, "e");
    ASSERT_FALSE(sent) << url;
    EXPECT_EQ(sent.error().message().rfind("cannot send the request: invalid URL ", 0), 0u)
        << sent.error().message();
  }
}

TEST(EscapeTest, QueryComponent) {
  EXPECT_EQ(EscapeQueryComponent("AZaz09-_.~"), "AZaz09-_.~");
  EXPECT_EQ(EscapeQueryComponent("a b+c@d/e?f&g=h"), "a+b%2Bc%40d%2Fe%3Ff%26g%3Dh");
  EXPECT_EQ(EscapeQueryComponent("\xC3\xA9%\n"), "%C3%A9%25%0A");
  EXPECT_EQ(EscapeQueryComponent(""), "");
}

TEST(EscapeTest, PathSegment) {
  EXPECT_EQ(EscapePathSegment("AZaz09-_.~"), "AZaz09-_.~");
  EXPECT_EQ(EscapePathSegment("a b/c?d#e%f+g"), "a%20b%2Fc%3Fd%23e%25f%2Bg");
  EXPECT_EQ(EscapePathSegment(".."), "..");
  EXPECT_EQ(EscapePathSegment("\xC3\xA9"), "%C3%A9");
}

TEST(EscapeTest, QueryComponentSurvivesTheRewrite) {
  const std::string value = "a b+c&d=e;f%g";
  Result<std::string> sent = RewriteRequestUrl("http://h/p?v=" + EscapeQueryComponent(value), "e");
  ASSERT_TRUE(sent);
  QueryPairs pairs = ParseQuery(sent->substr(sent->find('?') + 1));
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].first, "v");
  EXPECT_EQ(pairs[1].second, value);
}

}  // namespace
}  // namespace lumetra::platform
