// Where a platform request goes: the endpoint, the encoded path segments and the sorted query.
#include <gtest/gtest.h>

#include "platform/url.h"

namespace lumetra::platform {
namespace {

struct UrlCase {
  const char* name;
  const char* endpoint;
  std::vector<std::string> path;
  util::QueryPairs query;
  const char* email;
  const char* sent;
};

TEST(RequestUrlTest, Cases) {
  const UrlCase cases[] = {
      {"sorted by name, e-mail escaped",
       "http://h",
       {"p"},
       {{"status", "READY"}, {"environment", "prod"}},
       "a+b@example.com",
       "http://h/p?environment=prod&lumetra-ctl-email=a%2Bb%40example.com&status=READY"},
      {"no query of its own",
       "http://h",
       {"p"},
       {},
       "u@x.io",
       "http://h/p?lumetra-ctl-email=u%40x.io"},
      {"no path at all", "http://h/base", {}, {}, "e", "http://h/base?lumetra-ctl-email=e"},
      {"caller's e-mail pair kept first",
       "http://h",
       {"p"},
       {{"lumetra-ctl-email", "other@y"}, {"a", "1"}},
       "u@x.io",
       "http://h/p?a=1&lumetra-ctl-email=other%40y&lumetra-ctl-email=u%40x.io"},
      {"empty e-mail still sent", "http://h", {"p"}, {}, "", "http://h/p?lumetra-ctl-email="},
      {"values of one name keep their order",
       "http://h",
       {"p"},
       {{"k", "2"}, {"a", "0"}, {"k", "1"}},
       "e",
       "http://h/p?a=0&k=2&k=1&lumetra-ctl-email=e"},
      {"names sorted by byte, upper case first",
       "http://h",
       {"p"},
       {{"b", "1"}, {"B", "2"}, {"_", "3"}},
       "e",
       "http://h/p?B=2&_=3&b=1&lumetra-ctl-email=e"},
      {"values encoded once, nothing in them splits the query",
       "http://h",
       {"p"},
       {{"q", "a b+c&d=e;f%g#h"}, {"", "x"}},
       "e",
       "http://h/p?=x&lumetra-ctl-email=e&q=a+b%2Bc%26d%3De%3Bf%25g%23h"},
      {"endpoint with port and base path kept",
       "https://h:8443/base",
       {"design", "realms", "r/x", "a b"},
       {},
       "e",
       "https://h:8443/base/design/realms/r%2Fx/a%20b?lumetra-ctl-email=e"},
      {"dot segments encoded",
       "http://h",
       {"runtime", "realms", "r", "deployments", ".."},
       {{"environment", "test"}},
       "e",
       "http://h/runtime/realms/r/deployments/%2E%2E?environment=test&lumetra-ctl-email=e"},
      {"single dot encoded",
       "http://h",
       {"deployments", "."},
       {},
       "e",
       "http://h/deployments/%2E?lumetra-ctl-email=e"},
      {"realm holding '/', '?', '#' stays one segment",
       "http://h",
       {"design", "realms", "a/b?c=d#e", "projects"},
       {},
       "e",
       "http://h/design/realms/a%2Fb%3Fc%3Dd%23e/projects?lumetra-ctl-email=e"},
      {"realm '..' cannot climb out",
       "http://h",
       {"design", "realms", "..", "projects"},
       {},
       "e",
       "http://h/design/realms/%2E%2E/projects?lumetra-ctl-email=e"},
      {"endpoint bytes not allowed in a path escaped",
       "http://h/a b/\xC3\xA9",
       {},
       {},
       "e",
       "http://h/a%20b/%C3%A9?lumetra-ctl-email=e"},
      {"double slash of an endpoint ending in '/' kept",
       "http://h/",
       {"design"},
       {},
       "e",
       "http://h//design?lumetra-ctl-email=e"},
      {"scheme lower-cased", "HTTP://h", {"p"}, {}, "e", "http://h/p?lumetra-ctl-email=e"},
  };
  for (const UrlCase& c : cases) {
    Result<std::string> sent = RequestUrl(c.endpoint, c.path, c.query, c.email);
    ASSERT_TRUE(sent) << c.name << ": " << sent.error().message();
    EXPECT_EQ(*sent, c.sent) << c.name;
  }
}

TEST(RequestUrlTest, BadEndpointsAreRefused) {
  const char* kBad[] = {
      "no-scheme/path",
      "ftp://h/p",
      "http:///path",
      "http://h/p\nX: y",
      "http://h/p%zz",
      "http://h/p%4",
      "",
      "http://:80/p",
      "http://h o/p",
      "http://h/p\x7f",
      // A query or fragment in the endpoint would carry the request's path out of the path.
      "http://h/base?x=1",
      "http://h/base#frag",
      "http://h?",
      "http://h#",
  };
  for (const char* endpoint : kBad) {
    Result<std::string> sent = RequestUrl(endpoint, {"design", "realms", "r"}, {}, "e");
    ASSERT_FALSE(sent) << endpoint;
    EXPECT_EQ(sent.error().message().rfind("cannot send the request: invalid URL ", 0), 0u)
        << sent.error().message();
  }
}

TEST(RequestUrlTest, EmptySegmentIsRefused) {
  // "/deployments/" would name the collection itself.
  Result<std::string> sent = RequestUrl("http://h", {"runtime", "realms", "r", "deployments", ""},
                                        {{"environment", "test"}}, "e");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message(),
            "cannot send the request: invalid URL "
            "\"http://h/runtime/realms/r/deployments/?environment=test\": empty path segment");
  EXPECT_FALSE(RequestUrl("http://h", {"design", "realms", ""}, {}, "e"));
}

}  // namespace
}  // namespace lumetra::platform
