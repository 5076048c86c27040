// delete deployment and set deployment through the built binary against the fake platform.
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

// Drives the delete deployment and set deployment commands as real processes and checks exit
// status, printed text and the requests that reach the fake platform. A test registers canned
// answers with platform_.On, starts the program through Run, then reads back what was recorded.
// Registering the same method and path again replaces the earlier answer, which lets one test walk
// through several outcomes. Recorded requests pile up over the runs of a test, so indexes and
// counts in the assertions cover all runs so far.
constexpr const char* kEmail = "lumetra-ctl-email=user%40example.com";
constexpr const char* kDeployments = "/runtime/realms/realm-a/deployments";

class ChangeDeploymentE2E : public testsupport::FakePlatformTest {};

// A flag counts as given once it appears on the command line, whatever its value. Leaving out -e
// is refused, while -e with an empty value passes and reaches the platform.
TEST_F(ChangeDeploymentE2E, DeleteNeedsBothFlagsButAcceptsAnEmptyEnvironment) {
  struct Case {
    std::vector<std::string> args;
    std::string missing;
  };
  for (const Case& c : std::vector<Case>{
           {{"-d", "X"}, "\"environment\""},
           {{"-e", "prod"}, "\"deployment-id\""},
           {{}, "\"deployment-id\", \"environment\""},
       }) {
    std::vector<std::string> args = {"delete", "deployment"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "required flag(s) " + c.missing + " not set\n");
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // Standard error may go on after the message, whereas standard output must hold the message
    // alone.
    EXPECT_EQ(result.err.rfind("Error: required flag(s) " + c.missing + " not set\n", 0), 0u);
  }
  // platform_.requests() is the unfiltered record, version checks included, so a missing flag
  // stops the run before it contacts the platform at all.
  EXPECT_TRUE(platform_.requests().empty());

  platform_.On("DELETE", std::string(kDeployments) + "/X", FakeResponse{200, "[]"});
  RunResult result = Run({"delete", "deployments", "-d", "X", "-e", ""});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Deployment deleted\n");
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "DELETE");
  EXPECT_EQ(requests[0].path, std::string(kDeployments) + "/X");
  // The empty environment is sent as a bare "environment=" pair instead of being dropped.
  EXPECT_EQ(requests[0].query, std::string("environment=&") + kEmail);
}

TEST_F(ChangeDeploymentE2E, DeleteFailureAndHostileValues) {
  // The id a/../b?# has to stay one path segment: each slash becomes %2F, ? becomes %3F and #
  // becomes %23, while the dots stay as they are. An unescaped slash would address another
  // resource.
  const std::string path = std::string(kDeployments) + "/a%2F..%2Fb%3F%23";
  platform_.On("DELETE", path, FakeResponse{404, R"({"message": "Deployment not found"})"});
  RunResult result = Run({"delete", "deployment", "-d", "a/../b?#", "-e", "t&x=1"});
  // A refused delete still ends with status 0; just the platform's message shows that it failed.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Deployment not found\n");
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, path);
  EXPECT_EQ(requests[0].query, std::string("environment=t%26x%3D1&") + kEmail);
}

TEST_F(ChangeDeploymentE2E, FlagGroupsAllowOnlyTheTwoForms) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The expected texts also fix which group is reported first. "--id X --restore" leaves both
  // pairs incomplete, yet the [history-id restore] pair is the one named. The last case completes
  // both pairs, so the rule that they exclude each other is the one left to break.
  const std::vector<Case> cases = {
      {{"--id", "X", "--restore"},
       "if any flags in the group [history-id restore] are set they must all be set; missing "
       "[history-id]"},
      {{"--id", "X"},
       "if any flags in the group [id rollback] are set they must all be set; missing "
       "[rollback]"},
      {{"--history-id", "H", "--rollback"},
       "if any flags in the group [history-id restore] are set they must all be set; missing "
       "[restore]"},
      {{}, "at least one of the flags in the group [id history-id] is required"},
      {{"-e", "prod"}, "at least one of the flags in the group [id history-id] is required"},
      {{"--id", "X", "--rollback", "--history-id", "H", "--restore"},
       "if any flags in the group [id history-id] are set none of the others can be; "
       "[history-id id] were all set"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"set", "deployment"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.message + "\n");
    EXPECT_EQ(result.err.rfind("Error: " + c.message + "\nUsage:\n  lumetractl set deployment", 0),
              0u)
        << result.err;
  }
  EXPECT_TRUE(platform_.requests().empty());

  // An explicit --rollback=false satisfies the pairing rule because the flag is set, but its value
  // asks for nothing, so the run ends quietly with status 0 and no request.
  RunResult result = Run({"set", "deployment", "--id", "X", "--rollback=false"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(platform_.requests().empty());
}

// Rollback takes two steps: the GET supplies the pipeline name and major version, and the PATCH
// sends them back as query parameters with an empty body.
TEST_F(ChangeDeploymentE2E, RollbackReadsThenPatches) {
  platform_.On(
      "GET", std::string(kDeployments) + "/X",
      FakeResponse{200, R"({"id": "X", "pipeline": {"name": "my flow", "versionMajor": 3}})"});
  platform_.On("PATCH", std::string(kDeployments) + "/rollback", FakeResponse{200, "{}"});
  RunResult result = Run({"set", "deployment", "--id", "X", "--rollback"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Rollback successful!\n");
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, std::string(kDeployments) + "/X");
  EXPECT_EQ(requests[0].query, std::string("environment=test&") + kEmail);
  EXPECT_EQ(requests[1].method, "PATCH");
  EXPECT_EQ(requests[1].path, std::string(kDeployments) + "/rollback");
  // Pairs are sorted by key, and a space in a query value becomes +, so "my flow" is sent as
  // my+flow.
  EXPECT_EQ(requests[1].query, std::string("deploymentId=X&environment=test&") + kEmail +
                                   "&pipelineMajorVersion=3&pipelineName=my+flow");
  EXPECT_EQ(requests[1].body, "");

  // The GET answer registered above stays in force; just the PATCH answer changes. Status 204 in
  // place of 200 is what adds the sentence about the deleted deployment.
  platform_.On("PATCH", std::string(kDeployments) + "/rollback", FakeResponse{204, ""});
  result = Run({"set", "deployment", "--id", "X", "--rollback", "-e", "prod"});
  EXPECT_EQ(result.out, "Rollback successful! Deployment was deleted.\n");

  platform_.On("PATCH", std::string(kDeployments) + "/rollback",
               FakeResponse{500, R"({"message": "cannot roll back"})"});
  result = Run({"set", "deployment", "--id", "X", "--rollback"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "cannot roll back\n");

  // Here the first step fails, so the credentials text comes from the GET and the PATCH answer
  // still registered above plays no part.
  platform_.On("GET", std::string(kDeployments) + "/X", FakeResponse{401, ""});
  result = Run({"set", "deployment", "--id", "X", "--rollback"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "Your credentials appear to be invalid, you are not authorized to run, please check "
            "your secret file.\n");
}

// Restore needs a single POST: the history id travels in the JSON body and the environment in the
// query.
TEST_F(ChangeDeploymentE2E, RestorePostsTheHistoryId) {
  const std::string revert = "/runtime/realms/realm-a/revert";
  platform_.On("POST", revert, FakeResponse{200, R"({"id": "dep-2"})"});
  RunResult result = Run({"set", "deployment", "--history-id", "H", "--restore", "-e", "prod"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Restore successful!\n");
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, revert);
  EXPECT_EQ(requests[0].query, std::string("environment=prod&") + kEmail);
  EXPECT_EQ(requests[0].body, R"({"deployHistoryId":"H"})");

  // A 200 with an empty body prints nothing at all, not even the success line, and still ends with
  // status 0.
  platform_.On("POST", revert, FakeResponse{200, ""});
  // The quote in H"} must be escaped in the body. Pasted in raw, it would close the JSON string
  // early.
  result = Run({"set", "deployment", "--history-id", "H\"}", "--restore"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Requests().back().body, R"({"deployHistoryId":"H\"}"})");

  platform_.On("POST", revert, FakeResponse{500, R"({"message": "no history"})"});
  result = Run({"set", "deployment", "--history-id", "H", "--restore"});
  // A failed restore ends with status 0, unlike a failed rollback, which ends with 1.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "no history\n");
}

}  // namespace
