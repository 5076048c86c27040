// Redirects seen from outside: the platform's request, the version check and the realm discovery
// follow a redirect only within their own scheme, host and port; anywhere else, the run stops
// with one line and the other end receives nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RunResult;

constexpr const char* kRealmPath = "/design/realms/realm-a";
constexpr const char* kRealm =
    R"({"id": "r-1", "name": "Realm A", "description": "Main", "licenseTotal": 3})";
constexpr const char* kTable =
    "REALM     REALM-ID   DESCRIPTION   LICENSE\n"
    "---       ---        ---           ---\n"
    "Realm A   r-1        Main          3\n";

// The body stays empty; the status and the Location header are all a redirect needs.
FakeResponse RedirectTo(int status, const std::string& location) {
  return FakeResponse{status, "", "text/plain", {}, {{"Location", location}}};
}

// `origin` is the server that sent the redirect, without a trailing slash. The text ends in a
// newline, so it can be compared with the whole output or followed by another line.
std::string Refusal(const std::string& location, const std::string& origin) {
  return "refusing to follow a redirect to " + location + ": it leaves " + origin + "\n";
}

// The version check goes to a host of its own, as it does outside the tests: the request is
// then opened while the check is in flight.
class RedirectsTest : public testsupport::FakePlatformTest {
 protected:
  // Hides the fixture's `Run`, so tests in this class send version checks to `checks_` without
  // having to say so.
  RunResult Run(const std::vector<std::string>& args) const {
    return FakePlatformTest::Run(args, {{"LUMETRACTL_API_HOST", checks_.url()}});
  }

  FakePlatform checks_;
  FakePlatform other_;  // another port of 127.0.0.1: another place
};

TEST_F(RedirectsTest, RequestRedirectedElsewhereStopsWithOneLineAndSendsNothingThere) {
  // The two cases differ in what following would give away: a 302 leads to a GET, while a 307
  // repeats the POST with its body, which here carries the password.
  struct Case {
    std::vector<std::string> args;
    std::string method;
    std::string route;
    int redirect;
    int status;
  } cases[] = {
      {{"get", "realm"}, "GET", kRealmPath, 302, 0},
      {{"create", "api-mgmt-credentials", "-u", "admin", "-p", "SECRET"},
       "POST",
       "/design/realms/realm-a/api-management/credentials",
       307,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const std::string location = other_.url() + "/x";
    platform_.On(c.method, c.route, RedirectTo(c.redirect, location));
    RunResult result = Run(c.args);
    EXPECT_EQ(result.out, Refusal(location, platform_.url()));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
    // The log grows over the cases, so the last entry is the one to check: it must still be the
    // original request, with nothing sent after it.
    EXPECT_EQ(Requests().back().path, c.route);
  }
  // Checked once after the loop, which covers both cases because `other_` keeps its log.
  EXPECT_TRUE(other_.requests().empty());
}

TEST_F(RedirectsTest, RedirectWithinThePlatformIsFollowedWithItsCredentials) {
  // The Location has no scheme or host, so it resolves against the platform itself and stays
  // within the same origin.
  platform_.On("GET", kRealmPath, RedirectTo(302, "/design/realms/realm-moved"));
  platform_.On("GET", "/design/realms/realm-moved", FakeResponse{200, kRealm});
  RunResult result = Run({"get", "realm"});
  EXPECT_EQ(result.out, kTable);
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(Requests().size(), 2u);
  // Entry 0 is the redirected request and entry 1 the one that followed it; the second must carry
  // the same key and token.
  EXPECT_EQ(Requests()[1].Header("apikey"), "api-key");
  EXPECT_EQ(Requests()[1].Header("Authorization"), "jwt-token");
}

TEST_F(RedirectsTest, VersionCheckRedirectedElsewhereIsNotFollowed) {
  checks_.SetVersionCheck(RedirectTo(302, other_.url() + "/check"));
  platform_.On("GET", kRealmPath, FakeResponse{200, kRealm});
  RunResult result = Run({"get", "realm"});
  EXPECT_EQ(result.out, kTable);  // a failed version check lets the request through
  EXPECT_EQ(result.status, 0);
  // Exactly one request shows that the check was really made and then ended at the redirect.
  EXPECT_EQ(checks_.requests().size(), 1u);
  EXPECT_TRUE(other_.requests().empty());
}

TEST_F(RedirectsTest, RealmDiscoveryRedirectedElsewhereIsNotFollowed) {
  const std::string location = other_.url() + "/design/realms";
  platform_.On("GET", "/design/realms", RedirectTo(301, location));
  RunResult result = Run({"config", "update-context"});
  // The refusal brings its own newline, so the general failure follows on a second line, and the
  // status is still 0.
  EXPECT_EQ(result.out, "Error making request: " + Refusal(location, platform_.url()) +
                            "Error: failed to fetch available realms\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(other_.requests().empty());
}

TEST(HttpsRedirectsTest, RedirectFromHttpsToHttpIsRefused) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: SSL_CERT_FILE; the Windows program trusts the certificate store";
  std::unique_ptr<FakePlatform> platform = FakePlatform::Https();
  FakePlatform plain;
  ConfigHome home;
  home.WriteDefaultAccount(platform->url());
  const std::string location = plain.url() + kRealmPath;
  platform->On("GET", kRealmPath, RedirectTo(302, location));
  // The version check goes to the same HTTPS server here, and SSL_CERT_FILE makes the program
  // accept that server's certificate. Without it the connection would fail before any redirect is
  // seen.
  RunResult result = home.Run({"get", "realm"}, {{"LUMETRACTL_API_HOST", platform->url()},
                                                 {"SSL_CERT_FILE", platform->cert_file()}});
  EXPECT_EQ(result.out, Refusal(location, platform->url()));
  EXPECT_EQ(result.status, 0);
  // Version checks share this server's log, so they are filtered out before counting.
  EXPECT_EQ(platform->RequestsWithoutVersionChecks().size(), 1u);
  EXPECT_TRUE(plain.requests().empty());
}

}  // namespace
