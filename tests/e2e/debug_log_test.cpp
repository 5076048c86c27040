// LUMETRACTL_DEBUG=api through the built binary: the exchanges are described on standard error,
// no secret reaches it, and standard output and the exit status stay as they are.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "support/platform_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::RunResult;

// These three reach the program by different ways: from the environment, in an answer of the
// platform, and on the command line. Their spellings are distinctive, so finding one in the log
// can only mean a leak.
constexpr const char* kVersionCheckKey = "vck0123456789abcdefghijABCDEFGHIJ";
constexpr const char* kIssuedKey = "k3y-Issued-Value";
constexpr const char* kPassword = "pw-Chosen-Value";

// Routes the requests of several commands to fixed answers and runs those commands with or without
// the log. Tests may register further routes on top, as the echo cases do.
class DebugLogTest : public testsupport::FakePlatformTest {
 protected:
  void SetUp() override {
    const std::string design = "/design/realms/realm-a/pipelines/pipe-1";
    platform_.On("GET", "/design/realms/realm-a",
                 FakeResponse{200, R"({"id": "r-1", "name": "Realm A", "licenseTotal": 3})"});
    platform_.On("GET", design + "/check", FakeResponse{200, R"({"hasAnalysis": false})"});
    // The id given here returns in the body of the deployment request, which is how the log test
    // can expect "cfg-s" there.
    platform_.On("GET", design + "/configurations/environment",
                 FakeResponse{200, R"([{"id": "cfg-s", "name": "small-a"}])"});
    platform_.On("PUT", design + "/configurations/replicas", FakeResponse{200, "{}"});
    platform_.On("PUT", design + "/configurations/actualConsumers/10", FakeResponse{200, ""});
    platform_.On("POST", "/runtime/realms/realm-a/deployments",
                 FakeResponse{201, R"({"id": "dep-7"})"});
    // The issued key is a secret that the program learns only from this answer, so it cannot be
    // hidden by comparing with known input.
    platform_.On("POST", "/design/realms/realm-a/api-management/credentials",
                 FakeResponse{201, std::string(R"({"username": "svc", "apikey": ")") + kIssuedKey +
                                       R"(", "realm": "realm-a"})"});
    platform_.On("GET", "/design/realms", FakeResponse{200, R"([{"name": "realm-a"}])"});
  }

  // The two modes differ in LUMETRACTL_DEBUG alone, so any difference between their outputs comes
  // from the log. The version-check key is set in both.
  RunResult RunLogged(const std::vector<std::string>& args, bool debug) const {
    return Run(args,
               {{"LUMETRACTL_VERSION_CHECK_KEY", kVersionCheckKey},
                {"LUMETRACTL_DEBUG", debug ? std::optional<std::string>("api") : std::nullopt}});
  }
};

TEST_F(DebugLogTest, DescribesEveryExchangeWithoutSecretsAndChangesNothingElse) {
  const std::string url = platform_.url();
  // Byte counts are those of the body without the two-space indent of the log: the realm answer is
  // 51 bytes long and the deployment request 56.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> logged;  // texts the log must hold, each at the start of a line
  } cases[] = {
      {{"get", "realm"},
       {"--- GET " + url + testsupport::FakePlatform::kVersionCheckPath,
        "--- GET " + url + "/design/realms/realm-a?lumetra-ctl-email=user%40example.com",
        "  apikey: [redacted]", "  Authorization: [redacted]", "  User-Agent: lumetra-ctl",
        "  Content-Type: application/json",
        "response body (51 bytes):", R"(  {"id": "r-1", "name": "Realm A", "licenseTotal": 3})"}},
      {{"create", "deployment", "--pipeline-id", "pipe-1"},
       {"--- POST " + url +
            "/runtime/realms/realm-a/deployments?environment=test&forceDeploy=false&"
            "lumetra-ctl-email=user%40example.com",
        "request body (56 bytes):", R"(  {"pipelineId":"pipe-1","runtimeConfigurationId":"cfg-s"})",
        "status 201 after "}},
      {{"create", "amc", "-u", "svc", "--password", kPassword},
       {R"(  {"username":"svc","password":"[redacted]"})",
        R"(  {"username": "svc", "apikey": "[redacted]", "realm": "realm-a"})"}},
      {{"config", "update-context"},
       {"--- GET " + url + "/design/realms", "  Accept: application/json"}},
  };
  for (const Case& c : cases) {
    const std::string command = c.args[0] + " " + c.args[1];
    // The run without the log is the reference for status and standard output, so both runs get
    // the same arguments and the same routes.
    RunResult plain = RunLogged(c.args, false);
    RunResult logged = RunLogged(c.args, true);
    EXPECT_EQ(logged.status, plain.status) << command;
    EXPECT_EQ(logged.out, plain.out) << command;
    // With the switch off, standard error has to stay empty.
    EXPECT_EQ(plain.err, "") << command;
    for (const std::string& line : c.logged) {
      // A newline is put before both texts, so a match counts only at the start of a line, the
      // first line included. The end is left open: "status 201 after " is followed by text that is
      // not compared.
      EXPECT_NE(("\n" + logged.err).find("\n" + line), std::string::npos)
          << command << " lacks " << line << "\n"
          << logged.err;
    }
    // All five are searched for after every command, also where the command does not use them.
    // "api-key" is a value and does not match the header name "apikey", which the log does show.
    for (const char* secret : {"jwt-token", "api-key", kVersionCheckKey, kIssuedKey, kPassword}) {
      EXPECT_EQ(logged.err.find(secret), std::string::npos) << command << ": " << secret;
    }
  }
}

// The platform's answers below echo what they were sent, as some gateways do in their errors:
// the secrets of the run stay hidden wherever they come back.
TEST_F(DebugLogTest, SecretsEchoedByThePlatformStayHidden) {
  const std::string url = platform_.url();
  const std::string host = url.substr(std::string("http://").size());
  const std::string realm = "/design/realms/realm-a";
  const std::string credentials = "/design/realms/realm-a/api-management/credentials";
  // Answers with the header values of the request itself, as plain text, so hiding them cannot
  // depend on finding a JSON member name.
  auto echo_headers = [](const testsupport::RecordedRequest& request) {
    return FakeResponse{401,
                        "rejected: apikey " + request.Header("apikey") + ", authorization " +
                            request.Header("Authorization"),
                        "text/plain"};
  };
  // The key comes back under "seen", a name that gives no hint of a secret, so it has to be
  // recognised by its value.
  auto echo_key = [](const testsupport::RecordedRequest& request) {
    return FakeResponse{200,
                        R"({"hasAnalysis": false, "seen": ")" + request.Header("apikey") + R"("})"};
  };
  // Here the password stands in the middle of a sentence inside a JSON string, not as a whole
  // value.
  auto echo_password = [](const testsupport::RecordedRequest& request) {
    const std::string password = nlohmann::json::parse(request.body).value("password", "");
    return FakeResponse{400, R"({"message": "password )" + password + R"( is too weak"})"};
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // Called just before the run of its case. Routes registered by one case remain for the
    // following ones.
    std::function<void()> routes;
    std::string endpoint;
    std::vector<std::string> hidden;
  } cases[] = {
      {"the headers and the version-check key",
       {"get", "realm"},
       [&] {
         platform_.On("GET", realm, echo_headers);
         platform_.On("GET", testsupport::FakePlatform::kVersionCheckPath, echo_key);
       },
       url,
       {"jwt-token", "api-key", kVersionCheckKey}},
      {"a password given on the command line",
       {"create", "amc", "-u", "svc", "-p", kPassword},
       [&] { platform_.On("POST", credentials, echo_password); },
       url,
       {kPassword}},
      {"a member name written with escapes",
       {"create", "amc", "-u", "svc", "-p", kPassword},
       [&] {
         // In the raw string the escape reaches the program as six characters. JSON reads it as
         // "k", so the member is "apikey", and a search for that name in the undecoded text would
         // miss it.
         platform_.On("POST", credentials,
                      FakeResponse{201, std::string(R"({"username": "svc", "api\u006bey": ")") +
                                            kIssuedKey + R"("})"});
       },
       url,
       {kIssuedKey}},
      {"a quote in the password of the endpoint",
       {"get", "realm"},
       [] {},
       "http://user:se'cret@" + host,
       {"se'cret"}},
      {"a double quote in the password of the endpoint",
       {"get", "realm"},
       [] {},
       R"(http://user:se\"cret@)" + host,
       {"se\"cret", R"(se\"cret)"}},
  };
  // The exit status is not compared, since some of these answers are errors on purpose.
  for (const Case& c : cases) {
    c.routes();
    // Rewritten for each case, so an endpoint with a password does not carry over to the next one.
    // It has to happen before the run, which takes its endpoint from the account.
    home_.WriteDefaultAccount(c.endpoint);
    const RunResult logged = RunLogged(c.args, true);
    // Without this check an empty log would pass, as it holds no secret either.
    EXPECT_NE(logged.err.find("--- "), std::string::npos) << c.what << "\n" << logged.err;
    // The password with a double quote is listed with and without its backslash, because either
    // spelling in the log would reveal it.
    for (const std::string& secret : c.hidden) {
      EXPECT_EQ(logged.err.find(secret), std::string::npos) << c.what << ": " << secret << "\n"
                                                            << logged.err;
    }
  }
}

TEST_F(DebugLogTest, OnlyTheValueApiTurnsItOn) {
  // Near misses of the accepted value: empty, in capitals, as part of a list, and a general "on".
  // The comparison is exact, so each leaves standard error empty and the command succeeds as
  // usual.
  for (const char* value : {"", "API", "api,http", "1"}) {
    RunResult result = Run({"get", "realm"}, {{"LUMETRACTL_DEBUG", std::string(value)}});
    EXPECT_EQ(result.status, 0) << value;
    EXPECT_EQ(result.err, "") << value;
  }
}

}  // namespace
