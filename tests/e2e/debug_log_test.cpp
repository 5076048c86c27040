// LUMETRACTL_DEBUG=api through the built binary: the exchanges are described on standard error,
// no secret reaches it, and standard output and the exit status stay as they are.
#include <gtest/gtest.h>

#include "support/platform_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::RunResult;

constexpr const char* kVersionCheckKey = "vck0123456789abcdefghijABCDEFGHIJ";
constexpr const char* kIssuedKey = "k3y-Issued-Value";
constexpr const char* kPassword = "pw-Chosen-Value";

class DebugLogTest : public testsupport::FakePlatformTest {
 protected:
  void SetUp() override {
    const std::string design = "/design/realms/realm-a/pipelines/pipe-1";
    platform_.On("GET", "/design/realms/realm-a",
                 FakeResponse{200, R"({"id": "r-1", "name": "Realm A", "licenseTotal": 3})"});
    platform_.On("GET", design + "/check", FakeResponse{200, R"({"hasAnalysis": false})"});
    platform_.On("GET", design + "/configurations/environment",
                 FakeResponse{200, R"([{"id": "cfg-s", "name": "small-a"}])"});
    platform_.On("PUT", design + "/configurations/replicas", FakeResponse{200, "{}"});
    platform_.On("PUT", design + "/configurations/actualConsumers/10", FakeResponse{200, ""});
    platform_.On("POST", "/runtime/realms/realm-a/deployments",
                 FakeResponse{201, R"({"id": "dep-7"})"});
    platform_.On("POST", "/design/realms/realm-a/api-management/credentials",
                 FakeResponse{201, std::string(R"({"username": "svc", "apikey": ")") + kIssuedKey +
                                       R"(", "realm": "realm-a"})"});
    platform_.On("GET", "/design/realms", FakeResponse{200, R"([{"name": "realm-a"}])"});
  }

  RunResult RunLogged(const std::vector<std::string>& args, bool debug) const {
    return Run(args,
               {{"LUMETRACTL_VERSION_CHECK_KEY", kVersionCheckKey},
                {"LUMETRACTL_DEBUG", debug ? std::optional<std::string>("api") : std::nullopt}});
  }
};

TEST_F(DebugLogTest, DescribesEveryExchangeWithoutSecretsAndChangesNothingElse) {
  const std::string url = platform_.url();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> logged;  // texts the log must hold, each at the start of a line
  } cases[] = {
      {{"get", "realm"},
       {"--- GET " + url + "/pipeline/lumetra/v1/design/lumetractl/versions/1.1.0/check",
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
    RunResult plain = RunLogged(c.args, false);
    RunResult logged = RunLogged(c.args, true);
    EXPECT_EQ(logged.status, plain.status) << command;
    EXPECT_EQ(logged.out, plain.out) << command;
    EXPECT_EQ(plain.err, "") << command;
    for (const std::string& line : c.logged) {
      EXPECT_NE(("\n" + logged.err).find("\n" + line), std::string::npos)
          << command << " lacks " << line << "\n"
          << logged.err;
    }
    for (const char* secret : {"jwt-token", "api-key", kVersionCheckKey, kIssuedKey, kPassword}) {
      EXPECT_EQ(logged.err.find(secret), std::string::npos) << command << ": " << secret;
    }
  }
}

TEST_F(DebugLogTest, OnlyTheValueApiTurnsItOn) {
  for (const char* value : {"", "API", "api,http", "1"}) {
    RunResult result = Run({"get", "realm"}, {{"LUMETRACTL_DEBUG", std::string(value)}});
    EXPECT_EQ(result.status, 0) << value;
    EXPECT_EQ(result.err, "") << value;
  }
}

}  // namespace
