// What both system transports share about redirects: where a Location points, whether it stays
// within the request's origin, what the next hop sends, and the limits of the chain.
#include <gtest/gtest.h>

#include "platform/redirects.h"
#include "platform/url_parts.h"

namespace lumetra::platform {
namespace {

// RFC 3986, section 5.4, against its base "http://a/b/c/d;p?q" (fragments dropped: they are
// never sent).
TEST(ResolveLocationTest, RfcExamples) {
  const std::pair<const char*, const char*> cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q"},
      {"g#s", "http://a/b/c/g"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"..g", "http://a/b/c/..g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"http://other:81/x/../y?z", "http://other:81/y?z"},
  };
  for (const auto& [location, resolved] : cases) {
    EXPECT_EQ(ResolveLocation("http://a/b/c/d;p?q", location), resolved) << location;
  }
  EXPECT_EQ(ResolveLocation("http://h:8080", "x"), "http://h:8080/x");
  EXPECT_EQ(ResolveLocation("https://h/p", "/a b\x1b"), "https://h/a b\x1b");  // bytes kept
  EXPECT_EQ(ResolveLocation("no-scheme/p", "/x"), std::nullopt);
}

TEST(OriginOfTest, SchemeHostAndPortWithTheSchemesOwnPortFilledIn) {
  struct Case {
    const char* url;
    std::optional<Origin> origin;
  } cases[] = {
      {"http://h/p", Origin{"http", "h", "80"}},
      {"HTTP://User:Pw@H.Example:0080/p?q#f", Origin{"http", "h.example", "80"}},
      {"https://h", Origin{"https", "h", "443"}},
      {"https://h:/x", Origin{"https", "h", "443"}},
      {"http://[::1]:8080/x", Origin{"http", "[::1]", "8080"}},
      {"http://a@b@h:1?x", Origin{"http", "h", "1"}},
      {"ftp://h/x", Origin{"ftp", "h", "21"}},
      {"gopher://h/x", Origin{"gopher", "h", ""}},
      {"http://h:65536/", std::nullopt},
      {"http://h:8a/", std::nullopt},
      {"http:///p", std::nullopt},
      {"http://[::1/p", std::nullopt},
      {"h:80/p", std::nullopt},
      {"/p", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OriginOf(c.url), c.origin) << c.url;
  EXPECT_EQ(Origin({"http", "h", "80"}).Text(), "http://h");
  EXPECT_EQ(Origin({"https", "h", "443"}).Text(), "https://h");
  EXPECT_EQ(Origin({"https", "h", "80"}).Text(), "https://h:80");
}

TEST(SplitUrlTest, PiecesATransportSends) {
  std::optional<UrlParts> parts = SplitUrl("https://ops:p%40ss@Host:8443?a=1#frag");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->user, "ops");
  EXPECT_EQ(parts->password, "p%40ss");
  EXPECT_EQ(parts->host, "host");
  EXPECT_EQ(parts->port, "8443");
  EXPECT_EQ(parts->target, "/?a=1");
  parts = SplitUrl("http://h/a/../b%2F?x#y");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->user, "");
  EXPECT_EQ(parts->password, std::nullopt);
  EXPECT_EQ(parts->port, "");
  EXPECT_EQ(parts->target, "/a/../b%2F?x");  // as written: no dot segment is removed
  EXPECT_EQ(DecodeEscapes("p%40ss%3a%2F%zz%4"), "p@ss:/%zz%4");
}

TEST(NextHopTest, MethodAndBodyByStatus) {
  struct Case {
    const char* method;
    long status;
    const char* next_method;
    bool keeps_body;
  } cases[] = {
      {"POST", 301, "GET", false}, {"POST", 302, "GET", false},    {"POST", 303, "GET", false},
      {"PUT", 302, "PUT", false},  {"PATCH", 303, "PATCH", false}, {"POST", 307, "POST", true},
      {"PUT", 308, "PUT", true},
  };
  for (const Case& c : cases) {
    HttpRequest request{c.method, "http://h/a", {{"apikey", "k"}}, "{}", {}};
    Hop hop = NextHop(Hop{request}, c.status, "http://h/b");
    EXPECT_EQ(hop.request.method, c.next_method) << c.method << " " << c.status;
    EXPECT_EQ(hop.request.body, c.keeps_body ? "{}" : "") << c.method << " " << c.status;
    EXPECT_EQ(hop.without_body, !c.keeps_body) << c.method << " " << c.status;
    EXPECT_EQ(hop.request.url, "http://h/b");
    EXPECT_EQ(hop.request.headers, request.headers);
  }
  for (long status : {300, 301, 302, 303, 307, 308}) EXPECT_TRUE(FollowsLocation(status));
  for (long status : {200, 304, 305, 400}) EXPECT_FALSE(FollowsLocation(status));
}

Exchanged Redirect(long status, std::string location) {
  return Exchanged{HttpResponse{status, ""}, std::move(location)};
}

class FollowRedirectsTest : public ::testing::Test {
 protected:
  Result<HttpResponse> Follow(Exchanged first,
                              std::optional<std::chrono::steady_clock::time_point> deadline = {}) {
    return FollowRedirects(request_, std::move(first), deadline, [this](const Hop& hop) {
      hops_.push_back(hop);
      return answers_.at(hops_.size() - 1);
    });
  }

  HttpRequest request_{"POST", "http://u:pw@h:8080/start", {}, "{}", {}};
  std::vector<Exchanged> answers_;
  std::vector<Hop> hops_;
};

TEST_F(FollowRedirectsTest, FollowsWithinTheOriginUpToTenHops) {
  for (int i = 1; i < kMaxRedirects; ++i) answers_.push_back(Redirect(307, "http://H:8080/n"));
  answers_.push_back(Exchanged{HttpResponse{200, "done"}, std::nullopt});
  Result<HttpResponse> answer = Follow(Redirect(303, "http://h:8080/first"));
  ASSERT_TRUE(answer) << answer.error().message();
  EXPECT_EQ(answer->body, "done");
  ASSERT_EQ(hops_.size(), static_cast<std::size_t>(kMaxRedirects));
  EXPECT_EQ(hops_[0].request.url, "http://h:8080/first");
  EXPECT_EQ(hops_[0].request.method, "GET");  // after the 303; the 307s keep it
  EXPECT_EQ(hops_.back().request.method, "GET");
  EXPECT_TRUE(hops_.back().without_body);
}

TEST_F(FollowRedirectsTest, EleventhRedirectFailsTheRequest) {
  for (int i = 0; i < kMaxRedirects; ++i) answers_.push_back(Redirect(302, "http://h:8080/again"));
  Result<HttpResponse> answer = Follow(Redirect(302, "http://h:8080/again"));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(),
            "POST \"http://u:xxxxx@h:8080/start\": Number of redirects hit maximum amount "
            "(Maximum (10) redirects followed)");
  EXPECT_EQ(hops_.size(), static_cast<std::size_t>(kMaxRedirects));
}

TEST_F(FollowRedirectsTest, RedirectLeavingTheOriginIsRefusedWithoutAnExchange) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://h:8080/x", "https://h:8080/x"},
      {"http://h:8081/x", "http://h:8081/x"},
      {"http://other:8080/x", "http://other:8080/x"},
      {"http://h/x", "http://h/x"},
      {"http://a:secret@other/\x1b[31m", "http://a:xxxxx@other/\\x1b[31m"},
      {"/relative-was-not-resolved", "/relative-was-not-resolved"},
  };
  for (const auto& [location, shown] : cases) {
    Result<HttpResponse> answer = Follow(Redirect(307, location));
    ASSERT_FALSE(answer) << location;
    EXPECT_EQ(answer.error().message(),
              "refusing to follow a redirect to " + shown + ": it leaves http://h:8080");
  }
  // A hop within the origin, then one that leaves it.
  answers_.push_back(Redirect(302, "http://elsewhere/x"));
  Result<HttpResponse> answer = Follow(Redirect(302, "http://h:8080/in"));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(),
            "refusing to follow a redirect to http://elsewhere/x: it leaves http://h:8080");
  EXPECT_EQ(hops_.size(), 1u);
}

TEST_F(FollowRedirectsTest, AnswersAndFailuresWithoutARedirectComeBackAsTheyAre) {
  Result<HttpResponse> answer = Follow(Exchanged{Error("GET \"x\": refused"), "http://h:8080/"});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(), "GET \"x\": refused");
  answer = Follow(Exchanged{HttpResponse{304, "same"}, std::nullopt});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 304);
  EXPECT_TRUE(hops_.empty());
}

TEST_F(FollowRedirectsTest, EachHopHasWhatIsLeftOfTheTimeLimit) {
  answers_.push_back(Exchanged{HttpResponse{200, ""}, std::nullopt});
  answers_.push_back(Exchanged{HttpResponse{200, ""}, std::nullopt});
  ASSERT_TRUE(Follow(Redirect(307, "http://h:8080/a")));
  EXPECT_EQ(hops_[0].request.timeout, std::nullopt);
  // A deadline already passed leaves the smallest limit, never none.
  ASSERT_TRUE(Follow(Redirect(307, "http://h:8080/b"), std::chrono::steady_clock::now()));
  EXPECT_EQ(hops_[1].request.timeout, std::chrono::milliseconds(1));
}

}  // namespace
}  // namespace lumetra::platform
