// The request layer and its transport, seen from outside: the built binary runs `get realm`
// (one request through the layer) against the fake platform.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <optional>
#include <thread>

#include "sim/tls_cert.h"
#include "support/fake_platform.h"
#include "support/loopback.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;
using testsupport::RunResult;

// Its last segment is the name AccountWith stores as currentRealm. `get realm` takes no realm
// argument, so the path must match the account, or the answer registered here is not the one asked
// for.
constexpr const char* kRealmPath = "/design/realms/realm-a";
constexpr const char* kRealm =
    R"({"id": "r-1", "name": "Realm A", "description": "Main", "licenseTotal": 3})";
// The exact rendering of kRealm, so the two change together. Each column but the last is as wide
// as its longest cell plus three spaces: "Realm A" has 7 characters, so REALM takes 10;
// DESCRIPTION has 11, so "Main" is padded to 14.
constexpr const char* kTable =
    "REALM     REALM-ID   DESCRIPTION   LICENSE\n"
    "---       ---        ---           ---\n"
    "Realm A   r-1        Main          3\n";

// A URL on 127.0.0.1 where nothing listens.
std::string ClosedPortUrl() {
  return testsupport::ClosedLoopbackUrl();
}

std::string AccountWith(const std::string& endpoint, const std::string& jwt,
                        const std::string& email) {
  return R"([{"jwt": ")" + jwt + R"(", "apikey": "api-key", "email": ")" + email +
         R"(", "timestamp": 1, "endpoint": ")" + endpoint +
         R"(", "active": true, "authId": "account-0", "availableRealms": ["realm-a"],)"
         R"( "currentRealm": "realm-a"}])";
}

class PlatformTest : public testsupport::FakePlatformTest {
 protected:
  // The default answer for every test of this fixture. A test that needs another one calls On
  // again for the same method and path, which replaces this one.
  void SetUp() override { platform_.On("GET", kRealmPath, FakeResponse{200, kRealm}); }

  // emplace adds a variable only when the key is absent, so a value given by the test wins over
  // the defaults below. An entry of std::nullopt counts as present too, which is how a test keeps
  // a default from being put back.
  RunResult Run(std::map<std::string, std::optional<std::string>> extra = {}) {
    extra.emplace("LUMETRACTL_API_HOST", platform_.url());
    extra.emplace("LUMETRACTL_VERSION_CHECK_KEY", "vck0123456789abcdefghijABCDEFGHIJ");
    return home_.Run({"get", "realm"}, extra);
  }

  // Each run also produces a version check, so tests that count or index the realm requests go
  // through this filter.
  std::vector<RecordedRequest> RealmRequests() const {
    return platform_.RequestsWithoutVersionChecks();
  }
};

TEST_F(PlatformTest, RequestCarriesExactlyTheCredentialHeadersAndEmail) {
  RunResult result = Run();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, kTable);
  // An ASSERT, because the next line indexes the first element and must not run on an empty list.
  ASSERT_EQ(RealmRequests().size(), 1u);
  const RecordedRequest request = RealmRequests()[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, kRealmPath);
  EXPECT_EQ(request.query, "lumetra-ctl-email=user%40example.com");
  // Comparing the whole map makes a surplus header fail the test just as a missing or altered one
  // does.
  EXPECT_EQ(request.RequestHeaders(),
            (std::map<std::string, std::string>{{"Authorization", "jwt-token"},
                                                {"Content-Type", "application/json"},
                                                {"User-Agent", "lumetra-ctl"},
                                                {"apikey", "api-key"}}));
  EXPECT_EQ(request.body, "");
}

TEST_F(PlatformTest, VersionCheckSendsOnlyItsKey) {
  RunResult result = Run();
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<RecordedRequest> requests = platform_.requests();
  // The version check is recorded before the realm request, so it is element 0 of the two.
  ASSERT_EQ(requests.size(), 2u);
  const RecordedRequest& check = requests[0];
  EXPECT_EQ(check.method, "GET");
  EXPECT_EQ(check.path, FakePlatform::kVersionCheckPath);
  EXPECT_EQ(check.query, "");
  // The key is the one Run sets, not the account's. Equality of the map also shows that the
  // account's token does not travel with the check.
  EXPECT_EQ(check.RequestHeaders(),
            (std::map<std::string, std::string>{{"apikey", "vck0123456789abcdefghijABCDEFGHIJ"}}));
}

TEST_F(PlatformTest, VersionCheckKeyDefaultsToABuiltInKey) {
  // The std::nullopt entry stops Run from adding its own key, so the program has to fall back to
  // the built-in one.
  RunResult result = Run({{"LUMETRACTL_VERSION_CHECK_KEY", std::nullopt}});
  ASSERT_EQ(result.status, 0) << result.err;
  // at() throws on an empty list, so a run that sent nothing fails the test instead of reading out
  // of bounds.
  std::string key = platform_.requests().at(0).Header("apikey");
  EXPECT_EQ(key.size(), 32u);
  // The cast matters because std::isalnum is undefined for negative values, which a plain char may
  // hold.
  for (char c : key) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
  EXPECT_NE(key, "api-key");
}

TEST_F(PlatformTest, EmailIsEncodedAndAnEmptyOneStillSent) {
  // Form encoding writes a space as "+", so a real plus sign has to become %2B to stay distinct.
  // In "x y&z=1" the "&" and "=" must be escaped as well, or the server would read a second
  // parameter named z.
  const std::pair<const char*, const char*> kCases[] = {
      {"a+b@example.com", "lumetra-ctl-email=a%2Bb%40example.com"},
      {"", "lumetra-ctl-email="},
      {"x y&z=1", "lumetra-ctl-email=x+y%26z%3D1"},
  };
  for (const auto& [email, query] : kCases) {
    home_.WriteAccounts(AccountWith(platform_.url(), "jwt-token", email));
    RunResult result = Run();
    ASSERT_EQ(result.status, 0) << result.err;
    // The platform keeps the requests of earlier rounds, so the latest one is at the back.
    EXPECT_EQ(RealmRequests().back().query, query) << email;
  }
}

TEST_F(PlatformTest, DeprecatedVersionStopsWithStatusZeroBeforeTheRequest) {
  // A 200 answer with hasAnalysis set to true is what the program takes as "deprecated". It then
  // prints the notice and ends before the realm request is sent.
  platform_.SetVersionCheck(FakeResponse{200, R"({"hasAnalysis": true})"});
  RunResult result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "This version is deprecated. Please, upgrade your version and try again.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(RealmRequests().empty());
}

TEST_F(PlatformTest, FailedVersionCheckLetsTheRequestThrough) {
  // Each answer misses one condition for stopping. The first two say true but with status 500 or
  // 404, the third is not JSON, and the fourth holds the string "yes" where a boolean is needed.
  // None of them may block the user's request.
  const FakeResponse kAnswers[] = {
      {500, R"({"hasAnalysis": true})"},
      {404, R"({"hasAnalysis": true})"},
      {200, "<html>"},
      {200, R"({"hasAnalysis": "yes"})"},
  };
  for (const FakeResponse& answer : kAnswers) {
    platform_.SetVersionCheck(answer);
    RunResult result = Run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kTable) << answer.status << " " << answer.body;
  }
  // Just the version check goes to the closed port; the account's endpoint still points at the
  // platform, so the table is printed all the same.
  RunResult unreachable = Run({{"LUMETRACTL_API_HOST", ClosedPortUrl()}});
  EXPECT_EQ(unreachable.status, 0);
  EXPECT_EQ(unreachable.out, kTable);
}

TEST_F(PlatformTest, StatusesBecomeOneLineMessages) {
  // The text comes from the body where the status allows it: title for 400, message for 403 and
  // 500. An empty title falls back to a fixed sentence, as does the HTML body of the 502. The 401
  // has a fixed text of its own, and 202 counts as a failure for this GET although it is in the
  // 2xx range.
  const std::pair<FakeResponse, const char*> kCases[] = {
      {{400, R"({"title": "Realm name is invalid"})"}, "Realm name is invalid"},
      {{400, R"({"title": ""})"},
       "The request not processed the request due to something that is perceived to be a "
       "client error."},
      {{401, "{}"},
       "Your credentials appear to be invalid, you are not authorized to run, please check your "
       "secret file."},
      {{403, R"({"message": "Realm is locked"})"}, "Realm is locked"},
      {{202, "{}"},
       "Ops! Looks like something went wrong, please check parameters and "
       "connection stats"},
      {{500, R"({"message": "Error deploying to controller"})"}, "Error deploying to controller"},
      {{502, "<html>Bad gateway</html>", "text/html"},
       "Ops! Looks like something went wrong, please check parameters and connection stats"},
  };
  for (const auto& [answer, message] : kCases) {
    platform_.On("GET", kRealmPath, answer);
    RunResult result = Run();
    // A failed request still exits with 0 and reports on the normal output, so scripts can't tell
    // it from success by the status.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string(message) + "\n") << answer.status << " " << answer.body;
  }
}

TEST_F(PlatformTest, ClientErrorWithHtmlBodyNamesTheParserFault) {
  // Unlike the 502 with HTML above, a 400 has its body parsed for a title, so the parser's
  // complaint becomes the message.
  platform_.On("GET", kRealmPath, FakeResponse{400, "<html>oops</html>", "text/html"});
  RunResult result = Run();
  EXPECT_EQ(result.status, 0);
  // rfind with position 0 can match at the very start alone, which makes it a "starts with" test.
  // The rest of the line is the parser's own wording and is left open.
  EXPECT_EQ(result.out.rfind("Error parsing JSON response: ", 0), 0u) << result.out;
  // The first line break must be the last character, so there is exactly one line. On empty output
  // both sides would be npos and agree; the prefix check above rules that case out.
  EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
}

TEST_F(PlatformTest, RefusedConnection) {
  // The version check is refused as well, but that is no reason to stop, so the message appears
  // once, for the request itself.
  home_.WriteDefaultAccount(ClosedPortUrl());
  RunResult result = Run({{"LUMETRACTL_API_HOST", ClosedPortUrl()}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Error connecting to server with message: Connection refused.\n");
}

TEST_F(PlatformTest, TimeLimitRunsOut) {
  // The answer is held back for 30 seconds against a limit of 300 ms, so the limit ends the
  // request. The version check is answered without this delay.
  platform_.On("GET", kRealmPath,
               FakeResponse{200, kRealm, "application/json", std::chrono::seconds(30)});
  RunResult result = Run({{"LUMETRACTL_TEST_TIMEOUT_MS", "300"}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "The server is taking to long to respond, please try again in sometime.\n");
}

// An endpoint may hold "user:password@": the messages that show a request's URL hide the
// password.
TEST_F(PlatformTest, EndpointPasswordIsMaskedInMessages) {
  const std::string authority = platform_.url().substr(std::string("http://").size());
  // The ftp message is given in full because the program refuses the URL before sending. The https
  // one stops at the "?", as the query and the transport's own words follow. In both the user name
  // stays readable and the password becomes "xxxxx".
  struct Case {
    std::string endpoint;
    std::string message_start;
  } cases[] = {
      {"ftp://ops:hunter2@" + authority,
       "cannot send the request: invalid URL \"ftp://ops:xxxxx@" + authority +
           "/design/realms/realm-a\": unsupported protocol scheme \"ftp\"\n"},
      // TLS towards a plain HTTP server fails in the transport, which names the URL.
      {"https://ops:hunter2@" + authority,
       "GET \"https://ops:xxxxx@" + authority + "/design/realms/realm-a?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    home_.WriteAccounts(AccountWith(c.endpoint, "jwt-token", "u@example.com"));
    RunResult result = Run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind(c.message_start, 0), 0u) << result.out;
    // The prefix check doesn't cover the tail of the message or the error output, so both streams
    // are searched for the password.
    EXPECT_EQ((result.out + result.err).find("hunter2"), std::string::npos) << result.out;
  }
}

TEST_F(PlatformTest, OneConnectionForTheVersionCheckAndTheRequest) {
  RunResult result = Run();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(platform_.requests().size(), 2u);
  // Here the API host and the account's endpoint are the same address, so the second request can
  // reuse the connection the check opened.
  EXPECT_EQ(platform_.connections(), 1);
}

TEST_F(PlatformTest, LineBreakOrNulInAStoredTokenIsRefusedNotSent) {
  // The doubled backslashes put JSON escapes into the account file, and the program's JSON parser
  // turns them into real control characters. Sent as it is, the CR LF would end the Authorization
  // header and start a header named X-Injected.
  const std::pair<std::string, std::string> cases[] = {
      {"jwt\\r\\nX-Injected: 1", "line break"},
      {"jwt\\u0000X-Injected: 1", "NUL character"},
  };
  for (const auto& [token, fault] : cases) {
    SCOPED_TRACE(fault);
    home_.WriteAccounts(AccountWith(platform_.url(), token, "u@example.com"));
    RunResult result = Run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(
        result.out,
        "cannot send the request: the value of the Authorization header holds a " + fault + "\n");
  }
  // Checked after both rounds, since the platform's record covers all runs of the test.
  EXPECT_TRUE(RealmRequests().empty());
}

TEST_F(PlatformTest, NoAccountStopsWithStatusOneAndSendsNothing) {
  // The file is valid JSON but holds no account. This is a configuration fault, found before any
  // traffic, so the status is 1 and not even the version check is sent.
  home_.WriteAccounts("[]");
  RunResult result = Run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "No configuration found, please configure the credentials with the command: "
            "lumetractl config set\n");
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(PlatformTest, MissingLibcurlGivesOneLine) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: the Windows program sends through WinHTTP, not libcurl";
  // The library is loaded by name at run time, so a missing one shows up as an ordinary message
  // rather than as a program that can't start.
  RunResult result = Run({{"LUMETRACTL_TEST_CURL_LIBRARY", "libcurl-missing.so.4"}});
  EXPECT_EQ(result.status, 0);
  // The loader's reason follows the colon and differs between systems, so just the part before it
  // is compared.
  EXPECT_EQ(result.out.rfind("cannot load libcurl-missing.so.4, which lumetractl needs to reach "
                             "the platform: ",
                             0),
            0u)
      << result.out;
  EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(PlatformTest, LibcurlIsLoadedOnlyByCommandsThatMakeRequests) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: the Windows program sends through WinHTTP, not libcurl";
  // ldd lists the libraries linked into the binary. If libcurl were among them, the system would
  // load it at every start, whatever the command.
  RunResult linked = testsupport::RunProgram("/usr/bin/ldd", {LUMETRACTL_BIN});
  ASSERT_EQ(linked.status, 0) << linked.err;
  EXPECT_EQ(linked.out.find("libcurl"), std::string::npos) << linked.out;

  // With LD_DEBUG=files the glibc loader reports each file it loads on the error output, including
  // those opened at run time, which ldd can't show.
  RunResult version = home_.Run({"version"}, {{"LD_DEBUG", "files"}});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err.find("libcurl"), std::string::npos);

  // The counterpart run: the same trace must name libcurl here, which also proves that its absence
  // above is not due to a silent trace.
  RunResult realm = Run({{"LD_DEBUG", "files"}});
  EXPECT_EQ(realm.out, kTable);
  EXPECT_NE(realm.err.find("libcurl.so.4"), std::string::npos);
}

// The platform speaks TLS with a certificate the system doesn't know. Each test decides through
// SSL_CERT_FILE and SSL_CERT_DIR whether the program trusts it.
class HttpsPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.WriteDefaultAccount(platform_->url());
    platform_->On("GET", kRealmPath, FakeResponse{200, kRealm});
  }
  RunResult Run(std::map<std::string, std::optional<std::string>> extra) {
    extra.emplace("LUMETRACTL_API_HOST", platform_->url());
    return home_.Run({"get", "realm"}, extra);
  }

  ConfigHome home_;
  std::unique_ptr<FakePlatform> platform_ = FakePlatform::Https();
};

TEST_F(HttpsPlatformTest, AcceptedWithTheCertificateInSslCertFile) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: SSL_CERT_FILE and SSL_CERT_DIR; the Windows program trusts the "
                    "certificate store";
  RunResult result = Run({{"SSL_CERT_FILE", platform_->cert_file()}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kTable);
  // The version check and the request share one connection, and so one handshake.
  EXPECT_EQ(platform_->connections(), 1);
}

TEST_F(HttpsPlatformTest, AcceptedWithTheCertificateInSslCertDir) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: SSL_CERT_FILE and SSL_CERT_DIR; the Windows program trusts the "
                    "certificate store";
  // A trust directory holds certificates under the hash of their subject name.
  FILE* pem = std::fopen(platform_->cert_file().c_str(), "r");
  ASSERT_NE(pem, nullptr);
  // Given a null target, PEM_read_X509 allocates the certificate, so it has to be released with
  // X509_free once the hash is taken.
  X509* cert = PEM_read_X509(pem, nullptr, nullptr, nullptr);
  std::fclose(pem);
  ASSERT_NE(cert, nullptr);
  char hash_name[32];
  // OpenSSL looks for eight lowercase hex digits and a running number that starts at 0 for
  // certificates sharing a hash. A hash of 0x1a2b3c gives "001a2b3c.0"; without the leading zeros
  // the file would not be found.
  std::snprintf(hash_name, sizeof(hash_name), "%08lx.0", X509_subject_name_hash(cert));
  X509_free(cert);
  testsupport::TempDir trust;
  testsupport::WriteFile(trust.File(hash_name), testsupport::ReadFile(platform_->cert_file()));

  // SSL_CERT_FILE is taken away so that the directory is what supplies the trust.
  RunResult result = Run({{"SSL_CERT_FILE", std::nullopt}, {"SSL_CERT_DIR", trust.path()}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kTable);
}

TEST_F(HttpsPlatformTest, RefusedWithoutTrustInTheCertificate) {
  RunResult result = Run({{"SSL_CERT_FILE", std::nullopt}, {"SSL_CERT_DIR", std::nullopt}});
  EXPECT_EQ(result.status, 0);
  const std::string expected_start = "GET \"" + platform_->url() + "/design/realms/realm-a?";
  EXPECT_EQ(result.out.rfind(expected_start, 0), 0u) << result.out;
  EXPECT_NE(result.out.find("certificate"), std::string::npos) << result.out;
  // The handshake fails before any HTTP is sent, so the token never reaches the server. The
  // version check meets the same fault, but a failed check doesn't stop the run.
  EXPECT_TRUE(platform_->RequestsWithoutVersionChecks().empty());
}

}  // namespace

namespace {

// A TLS listener on 127.0.0.1 that completes the handshake of one connection and then only
// counts the bytes the client sends over it, until the client closes; it never answers.
class RawTlsListener {
 public:
  // The listener is started last, since Serve may be called as soon as it exists and needs the
  // context with certificate and key loaded. That is why listener_ is an optional and not built
  // with the other members.
  RawTlsListener() : certificate_("127.0.0.1") {
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(context_, certificate_.cert_file().c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(context_, certificate_.key_file().c_str(), SSL_FILETYPE_PEM);
    listener_.emplace([this](int connection) { return Serve(connection); }, 4);
  }
  // The listener goes first because Serve creates its TLS objects from the context.
  ~RawTlsListener() {
    listener_.reset();
    SSL_CTX_free(context_);
  }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(listener_->port()); }
  const std::string& cert_file() const { return certificate_.cert_file(); }
  // Stops listening and waits until the connection taken (if any) has been closed by the client.
  void Finish() { listener_->Stop(); }
  // The flag and the counter are atomics because Serve writes them while the test reads them. The
  // count is final once Finish has returned.
  bool handshake_done() const { return handshake_done_; }
  long received() const { return received_; }

 private:
  bool Serve(int connection) {
    SSL* tls = SSL_new(context_);
    SSL_set_fd(tls, connection);
    // SSL_accept returns 1 for a completed handshake and nothing else; after a failed one the flag
    // stays false and nothing is counted.
    if (SSL_accept(tls) == 1) {
      handshake_done_ = true;
      char buffer[4096];
      // SSL_read delivers decrypted application data, so the bytes of the handshake itself don't
      // count. A result of 0 or less, on the client's close or an error, ends the loop.
      for (int got; (got = SSL_read(tls, buffer, sizeof(buffer))) > 0;) received_ += got;
    }
    // Frees the TLS state but not the socket, because SSL_set_fd leaves ownership of the
    // descriptor with the caller.
    SSL_free(tls);
    return false;
  }

  lumetra::sim::SelfSignedCertificate certificate_;
  SSL_CTX* context_ = nullptr;
  std::atomic<bool> handshake_done_{false};
  std::atomic<long> received_{0};
  std::optional<testsupport::LoopbackListener> listener_;
};

TEST(TwoHostsTest, DeprecatedVersionSendsNoByteOfTheRequestToTheEndpoint) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: WinHTTP opens no connection before the version check answers, so "
                    "there is no "
                    "early handshake to watch";
  RawTlsListener endpoint;
  FakePlatform api;
  // The check answers late enough for the endpoint's handshake to be over by then.
  api.SetVersionCheck(FakeResponse{200, R"({"hasAnalysis": true})", "application/json",
                                   std::chrono::milliseconds(500)});
  ConfigHome home;
  home.WriteDefaultAccount(endpoint.url());
  // The endpoint's certificate must be trusted here; otherwise the handshake would fail and the
  // byte count would prove nothing.
  RunResult result = home.Run({"get", "realm"}, {{"LUMETRACTL_API_HOST", api.url()},
                                                 {"SSL_CERT_FILE", endpoint.cert_file()}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "This version is deprecated. Please, upgrade your version and try again.\n");
  EXPECT_EQ(result.err, "");
  // Must come before the checks below, as bytes could still arrive while the connection is open.
  endpoint.Finish();
  // Without this check a count of 0 would also pass if the program had never connected. Together
  // the two show a connection opened early but left unused.
  EXPECT_TRUE(endpoint.handshake_done());
  EXPECT_EQ(endpoint.received(), 0);
  EXPECT_EQ(api.requests().size(), 1u);
}

TEST(TwoHostsTest, OneConnectionPerHostForAWholeRun) {
  FakePlatform api, endpoint;
  const std::string design = "/design/realms/realm-a/pipelines/pipe-1";
  // The answers for the five calls that creating a deployment makes to the endpoint: two GETs, two
  // PUTs and a POST. The empty 200 body and the 201 both have to pass as success.
  endpoint.On("GET", design + "/check", FakeResponse{200, R"({"hasAnalysis": false})"});
  endpoint.On("GET", design + "/configurations/environment",
              FakeResponse{200, R"([{"id": "cfg-s", "name": "small-a"}])"});
  endpoint.On("PUT", design + "/configurations/replicas", FakeResponse{200, "{}"});
  endpoint.On("PUT", design + "/configurations/actualConsumers/10", FakeResponse{200, ""});
  endpoint.On("POST", "/runtime/realms/realm-a/deployments",
              FakeResponse{201, R"({"id": "dep-7"})"});
  ConfigHome home;
  home.WriteDefaultAccount(endpoint.url());
  RunResult result = home.Run({"create", "deployment", "--pipeline-id", "pipe-1"},
                              {{"LUMETRACTL_API_HOST", api.url()}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Deployment created\n");
  // Each of the five requests is preceded by its own version check, hence five on either side. The
  // connection counts below show that both hosts are still connected to just once.
  EXPECT_EQ(api.requests().size(), 5u);
  EXPECT_EQ(endpoint.requests().size(), 5u);
  EXPECT_EQ(api.connections(), 1);
  EXPECT_EQ(endpoint.connections(), 1);
}

TEST(TwoHostsTest, UnreachableEndpointGivesTheSameMessageAsBefore) {
  FakePlatform api;
  ConfigHome home;
  // Unlike in RefusedConnection, the version check succeeds here and the endpoint alone is out of
  // reach; the user must see the same text.
  home.WriteDefaultAccount(ClosedPortUrl());
  RunResult result = home.Run({"get", "realm"}, {{"LUMETRACTL_API_HOST", api.url()}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Error connecting to server with message: Connection refused.\n");
  // The one request is the version check, which shows that the API host was reached before the
  // failure was reported.
  EXPECT_EQ(api.requests().size(), 1u);

  FakePlatform endpoint;
  endpoint.On("GET", kRealmPath,
              FakeResponse{200, kRealm, "application/json", std::chrono::seconds(30)});
  // Replaces the account with the closed port, so the second run meets an endpoint that accepts
  // the request but answers too late.
  home.WriteDefaultAccount(endpoint.url());
  result = home.Run({"get", "realm"},
                    {{"LUMETRACTL_API_HOST", api.url()}, {"LUMETRACTL_TEST_TIMEOUT_MS", "300"}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "The server is taking to long to respond, please try again in sometime.\n");
}

}  // namespace
