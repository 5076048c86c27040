// Values that end up in a request path, through the built binary: each reaches the platform as
// exactly one encoded segment, whatever it holds, and never names another resource.
#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;
using testsupport::RunResult;

constexpr const char* kEmail = "lumetra-ctl-email=user%40example.com";

struct PathCase {
  std::vector<std::string> args;
  std::string method;
  // Path and query joined by "?", with percent escapes left undecoded; decoding them would hide
  // the difference between "%2F" and a real slash.
  std::string target;  // the request line's target as the platform received it
};

class RequestPathsE2E : public testsupport::FakePlatformTest {
 protected:
  // The active account with `realm` as its current realm.
  void UseRealm(const std::string& realm) const {
    // `realm` is pasted into the JSON without escaping, so it must not contain a quote or a
    // backslash. The list of available realms stays at "realm-a", which does not stop another
    // current realm from being used.
    home_.WriteAccounts(R"([{"jwt": "jwt-token", "apikey": "api-key",
      "email": "user@example.com", "timestamp": 1700000000, "endpoint": ")" +
                        platform_.url() + R"(", "active": true, "authId": "account-0",
      "availableRealms": ["realm-a"], "currentRealm": ")" +
                        realm + R"("}])");
  }

  // Runs each case against a fresh request log and checks the first request it sent.
  void Check(const std::vector<PathCase>& cases) {
    for (const PathCase& c : cases) {
      // The platform's log keeps growing over the cases, so the count before the run is also the
      // index of the first request the run sends.
      const std::size_t before = platform_.RequestsWithoutVersionChecks().size();
      RunResult result = Run(c.args);
      std::vector<RecordedRequest> requests = platform_.RequestsWithoutVersionChecks();
      std::string label;
      for (const std::string& arg : c.args) label += arg + " ";
      // Guards the index below. A failure leaves `Check`, so the remaining cases are skipped.
      ASSERT_GT(requests.size(), before) << label << "sent nothing: " << result.out << result.err;
      const RecordedRequest& sent = requests[before];
      EXPECT_EQ(sent.method, c.method) << label;
      EXPECT_EQ(sent.path + "?" + sent.query, c.target) << label;
    }
  }
};

TEST_F(RequestPathsE2E, UserValuesStayOneSegment) {
  const std::string e = kEmail;
  // Dots are encoded only when they are the whole segment: ".." becomes "%2E%2E", but
  // "../../x?y#z" becomes "..%2F..%2Fx%3Fy%23z", where the encoded slashes already keep it in one
  // piece. A bare ".." would otherwise be read as a step up to the parent path. Query parameters
  // are expected in alphabetical order. Commands that start with a lookup, such as the rollback or
  // create pipeline, are checked on that first GET.
  Check({
      {{"delete", "deployment", "-d", "..", "-e", "test"},
       "DELETE",
       "/runtime/realms/realm-a/deployments/%2E%2E?environment=test&" + e},
      {{"delete", "deployment", "-d", ".", "-e", "test"},
       "DELETE",
       "/runtime/realms/realm-a/deployments/%2E?environment=test&" + e},
      {{"get", "deployment", "-d", ".."},
       "GET",
       "/runtime/realms/realm-a/deployments/%2E%2E?environment=test&" + e},
      {{"get", "deployment", "-d", "../../x?y#z"},
       "GET",
       "/runtime/realms/realm-a/deployments/..%2F..%2Fx%3Fy%23z?environment=test&" + e},
      {{"set", "deployment", "--id", "..", "--rollback"},
       "GET",
       "/runtime/realms/realm-a/deployments/%2E%2E?environment=test&" + e},
      {{"get", "pipeline", "--pipeline-id", ".."},
       "GET",
       "/design/realms/realm-a/pipelines/%2E%2E?" + e},
      {{"get", "pipeline", "--pipeline-id", "."},
       "GET",
       "/design/realms/realm-a/pipelines/%2E?" + e},
      {{"get", "deployment-history", "-n", "..", "-m", "1"},
       "GET",
       "/runtime/realms/realm-a/deploy/%2E%2E/history?environment=prod&" + e +
           "&page=0&pipelineMajorVersion=1&size=20"},
      {{"get", "project", "-n", ".."}, "GET", "/design/realms/realm-a/projects/%2E%2E?" + e},
      {{"create", "pipeline", "-n", "p", "-p", ".."},
       "GET",
       "/design/realms/realm-a/projects/%2E%2E?" + e},
      {{"create", "deployment", "--pipeline-id", ".."},
       "GET",
       "/design/realms/realm-a/pipelines/%2E%2E/check?context=deploy&environment=test&" + e},
      {{"create", "deployment", "--pipeline-id", "."},
       "GET",
       "/design/realms/realm-a/pipelines/%2E/check?context=deploy&environment=test&" + e},
      {{"delete", "api-mgmt-credentials", "-u", ".."},
       "DELETE",
       "/design/realms/realm-a/api-management/credentials/%2E%2E?environment=prod&" + e},
      {{"delete", "api-mgmt-credentials", "-u", "."},
       "DELETE",
       "/design/realms/realm-a/api-management/credentials/%2E?environment=prod&" + e},
  });
}

TEST_F(RequestPathsE2E, ValuesFromThePlatformStayOneSegment) {
  // A user id from the search answer goes into the permissions path.
  platform_.On("GET", "/design/realms/realm-a/users/search",
               FakeResponse{200, R"({"content": [{"id": "..", "email": "a@b", "status": "active"}],
                                     "totalPages": 1})"});
  // The route is registered in its encoded form, matching the path as the platform records it.
  platform_.On("GET", "/design/realms/realm-a/user/%2E%2E/permissions", FakeResponse{200, "[]"});
  (void)home_.Run({"get", "user-permissions", "-e", "a@b"},
                  {{"LUMETRACTL_API_HOST", platform_.url()}});
  std::vector<RecordedRequest> requests = platform_.RequestsWithoutVersionChecks();
  // The first request is the search and the second uses the id it returned, so the ".." comes from
  // the platform and not from the command line.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, "/design/realms/realm-a/user/%2E%2E/permissions");
  EXPECT_EQ(requests[1].query, std::string("groupByEnv=false&") + kEmail);

  // The consumers setting goes into a path of create deployment.
  const std::string pipeline = "/design/realms/realm-a/pipelines/p-1";
  // These answers let the command get past its earlier steps, so that it reaches the request
  // carrying the consumers value.
  platform_.On("GET", pipeline + "/check", FakeResponse{200, R"({"hasAnalysis": false})"});
  platform_.On("GET", pipeline + "/configurations/environment", FakeResponse{200, "[]"});
  platform_.On("PUT", pipeline + "/configurations/replicas", FakeResponse{200, "{}"});
  (void)home_.Run({"create", "deployment", "--pipeline-id", "p-1", "-c", ".."},
                  {{"LUMETRACTL_API_HOST", platform_.url()}});
  requests = platform_.RequestsWithoutVersionChecks();
  // The log still holds the 2 requests of the first half, so 4 are new and index 5 is the last of
  // them.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[5].method, "PUT");
  EXPECT_EQ(requests[5].path, pipeline + "/configurations/actualConsumers/%2E%2E");
}

TEST_F(RequestPathsE2E, HostileRealmNamesStayOneSegment) {
  const std::string e = kEmail;
  // `realm` is the name as stored in the account and `segment` its expected encoded form.
  struct RealmCase {
    std::string realm;
    std::string segment;
  };
  for (const RealmCase& r : std::vector<RealmCase>{
           {"a/b", "a%2Fb"},
           {"x?environment=prod", "x%3Fenvironment%3Dprod"},
           {"x#frag", "x%23frag"},
           {"..", "%2E%2E"},
           {".", "%2E"},
           {"../../etc", "..%2F..%2Fetc"},
       }) {
    // The account file must be rewritten before `Check`, since each run takes its realm from
    // there.
    UseRealm(r.realm);
    // The same realm goes into both the design and the runtime paths, so commands from each side
    // are included. With "x?environment=prod", an unencoded name would cut the path short and add
    // a parameter of its own.
    Check({
        {{"get", "realm"}, "GET", "/design/realms/" + r.segment + "?" + e},
        {{"get", "project"}, "GET", "/design/realms/" + r.segment + "/projects?" + e},
        {{"delete", "deployment", "-d", "d-1", "-e", "test"},
         "DELETE",
         "/runtime/realms/" + r.segment + "/deployments/d-1?environment=test&" + e},
        {{"get", "license"},
         "GET",
         "/runtime/realms/" + r.segment + "/info/license?environment=all&" + e},
        {{"get", "users"},
         "GET",
         "/design/realms/" + r.segment + "/users/search?active=true&beta=true&filter=&" + e +
             "&page=0&size=10"},
    });
  }
}

TEST_F(RequestPathsE2E, EmptySegmentIsNotSent) {
  // "/deployments/" would be the collection itself.
  RunResult result = home_.Run({"delete", "deployment", "-d", "", "-e", "test"},
                               {{"LUMETRACTL_API_HOST", platform_.url()}});
  EXPECT_EQ(result.status, 0);
  // The printed URL has no email parameter, unlike the targets above. The run ends with status 0
  // although nothing could be sent.
  EXPECT_EQ(result.out, "cannot send the request: invalid URL \"" + platform_.url() +
                            "/runtime/realms/realm-a/deployments/?environment=test\": empty "
                            "path segment\n");
  // The refusal has to happen before sending: a DELETE that reached the platform could not be
  // taken back.
  EXPECT_TRUE(platform_.RequestsWithoutVersionChecks().empty());
}

}  // namespace
