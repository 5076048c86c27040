// create deployment through the built binary against the fake platform.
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

// Runs create deployment as a real process and checks the chain of calls behind it: validate the
// pipeline, list the size configurations, set the replicas, set the consumers, then post the
// deployment, with an optional wait that polls the result. The fixture registers a succeeding
// answer for each of the five steps, and a test overrides the one it cares about. Requests()
// leaves out the version check that precedes each call, while platform_.requests() keeps it, so
// the two give different counts for the same run.
constexpr const char* kEmail = "lumetra-ctl-email=user%40example.com";
const std::string kDesign = "/design/realms/realm-a/pipelines/pipe-1";
constexpr const char* kDeploy = "/runtime/realms/realm-a/deployments";

class CreateDeploymentE2E : public testsupport::FakePlatformTest {
 protected:
  // OutcomesOfEachStep also calls this by hand to restore the default answers, so it has to stay
  // repeatable.
  void SetUp() override {
    platform_.On("GET", kDesign + "/check", FakeResponse{200, R"({"hasAnalysis": false})"});
    // Two configurations share the medium prefix so that a test can tell which one is picked for
    // "-s medium".
    platform_.On("GET", kDesign + "/configurations/environment",
                 FakeResponse{200, R"([{"id": "cfg-s", "name": "small-a"},
                                      {"id": "cfg-m1", "name": "medium-a"},
                                      {"id": "cfg-m2", "name": "medium-b"}])"});
    platform_.On("PUT", kDesign + "/configurations/replicas", FakeResponse{200, "{}"});
    // The consumer count is part of the path, so each count needs its own answer: 10 goes with the
    // default size, 20 with medium and 7 with an explicit "-c 7".
    for (const char* consumers : {"10", "20", "0", "7"}) {
      platform_.On("PUT", kDesign + "/configurations/actualConsumers/" + consumers,
                   FakeResponse{200, ""});
    }
    platform_.On("POST", kDeploy, FakeResponse{201, R"({"id": "dep-7"})"});
  }

  // Hides the base class Run: it puts the command words in front of the arguments and shortens the
  // pause between polls to 20 ms, without which the --wait test would sit through the normal
  // interval.
  RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"create", "deployment"});
    return FakePlatformTest::Run(args, {{"LUMETRACTL_TEST_POLL_INTERVAL_MS", "20"}});
  }
};

TEST_F(CreateDeploymentE2E, PipelineIdIsRequiredByTheFramework) {
  RunResult result = Run({"--replicas", "2"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "required flag(s) \"pipeline-id\" not set\n");
  EXPECT_EQ(result.err.rfind("Error: required flag(s) \"pipeline-id\" not set\nUsage:\n", 0), 0u)
      << result.err;
  // The missing flag is noticed before even a version check goes out.
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(CreateDeploymentE2E, SendsFiveRequestsEachAfterAVersionCheck) {
  RunResult result = Run({"--pipeline-id", "pipe-1"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Deployment created\n");

  // One kept-alive connection serves the version checks and the requests alike.
  EXPECT_LE(platform_.connections(), 2);
  std::vector<RecordedRequest> all = platform_.requests();
  // Five version checks and five requests alternate, so the even indexes 0 to 8 hold the checks
  // and the odd ones the calls compared below.
  ASSERT_EQ(all.size(), 10u);
  for (std::size_t i = 0; i < all.size(); i += 2) {
    EXPECT_EQ(all[i].path, FakePlatform::kVersionCheckPath) << i;
  }
  struct Expected {
    std::string method, path, query, body;
  };
  // With no options but the id, the defaults show: environment test, one replica as both minimum
  // and maximum, the small size with its 10 consumers and cfg-s, and forceDeploy=false. The
  // replica counts are sent as JSON strings, not numbers.
  const std::vector<Expected> expected = {
      {"GET", kDesign + "/check", std::string("context=deploy&environment=test&") + kEmail, ""},
      {"GET", kDesign + "/configurations/environment", std::string("environment=test&") + kEmail,
       ""},
      {"PUT", kDesign + "/configurations/replicas", std::string("environment=test&") + kEmail,
       R"({"minReplicaCount":"1","replicaCount":"1"})"},
      {"PUT", kDesign + "/configurations/actualConsumers/10",
       std::string("environment=test&") + kEmail, ""},
      {"POST", kDeploy, std::string("environment=test&forceDeploy=false&") + kEmail,
       R"({"pipelineId":"pipe-1","runtimeConfigurationId":"cfg-s"})"},
  };
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].method, expected[i].method);
    EXPECT_EQ(requests[i].path, expected[i].path);
    EXPECT_EQ(requests[i].query, expected[i].query);
    EXPECT_EQ(requests[i].body, expected[i].body);
    EXPECT_EQ(requests[i].Header("apikey"), "api-key");
    EXPECT_EQ(requests[i].Header("Authorization"), "jwt-token");
    EXPECT_EQ(requests[i].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[i].Header("User-Agent"), "lumetra-ctl");
  }
}

// The first run sets nearly every option at once to show which wins; the second shows the
// fallbacks.
TEST_F(CreateDeploymentE2E, OptionsShapeBodiesPathsAndPairs) {
  RunResult result =
      Run({"--pipeline-id", "pipe-1", "--minReplicas", "2", "--maxReplicas", "5", "--replicas", "9",
           "-s", "medium", "-i", "blue", "--redeploy", "-e", "prod"});
  EXPECT_EQ(result.status, 0) << result.out;
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 5u);
  // The minimum and maximum pair beats --replicas: 2 and 5 are sent and the 9 is ignored.
  EXPECT_EQ(requests[2].body, R"({"minReplicaCount":"2","replicaCount":"5"})");
  EXPECT_EQ(requests[3].path, kDesign + "/configurations/actualConsumers/20");
  EXPECT_EQ(requests[4].query, std::string("environment=prod&forceDeploy=true&") + kEmail);
  // Of cfg-m1 and cfg-m2, which both match medium, the later one in the list is used.
  // replicaInstanceName appears only because -i was given.
  EXPECT_EQ(
      requests[4].body,
      R"({"pipelineId":"pipe-1","runtimeConfigurationId":"cfg-m2","replicaInstanceName":"blue"})");

  // An explicit -c replaces the count that goes with the size, and --replicas 3 alone fills both
  // bounds. No configuration matches "tiny", which is not an error here: the id is sent as an
  // empty string and the run still succeeds.
  result = Run({"--pipeline-id", "pipe-1", "-c", "7", "-s", "tiny", "--replicas", "3"});
  EXPECT_EQ(result.status, 0) << result.out;
  requests = Requests();
  // The second run's calls follow the first five, so its replicas, consumers and deploy requests
  // sit at indexes 7, 8 and 9.
  ASSERT_EQ(requests.size(), 10u);
  EXPECT_EQ(requests[7].body, R"({"minReplicaCount":"3","replicaCount":"3"})");
  EXPECT_EQ(requests[8].path, kDesign + "/configurations/actualConsumers/7");
  EXPECT_EQ(requests[9].body, R"({"pipelineId":"pipe-1","runtimeConfigurationId":""})");
}

// The cases sit just outside the limits: 3 and 3 fails because the maximum must be at least 4
// there, 1000 is one over 999, and -1 is one under 0.
TEST_F(CreateDeploymentE2E, ReplicaRulesStopBeforeAnyRequest) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {{"--minReplicas", "2"},
            "Error: --minReplicas should be defined only with --maxReplicas\n"},
           {{"--maxReplicas", "2"},
            "Error: --maxReplicas should be defined only with --minReplicas\n"},
           {{"--minReplicas", "3", "--maxReplicas", "3"},
            "Error: --maxReplicas should be at least minReplicas + 1\n"},
           {{"--minReplicas", "1", "--maxReplicas", "1000"},
            "Error: --maxReplicas should be at most 999\n"},
           {{"--minReplicas=-1", "--maxReplicas", "5"},
            "Error: --minReplicas should be at least 0\n"},
           {{"--minReplicas", "x", "--maxReplicas", "5"},
            "Error: invalid value \"x\" for --minReplicas: invalid syntax\n"},
       }) {
    std::vector<std::string> args = {"--pipeline-id", "pipe-1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.out);
    // Unlike a missing required flag, these errors go to standard output alone, with no usage
    // text.
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(platform_.requests().empty());
}

// Each case spoils one step and leaves the others succeeding, so the text and status belong to
// that step. The status is not uniform: failures of the size list and of the consumers end with 0,
// the others with 1.
TEST_F(CreateDeploymentE2E, OutcomesOfEachStep) {
  struct Case {
    std::string name;
    std::string method, path;
    FakeResponse answer;
    std::string out;
    int status;
  };
  const FakeResponse failure{500, R"({"message": "nope"})"};
  const std::vector<Case> cases = {
      {"findings",
       "GET",
       kDesign + "/check",
       {200, R"({"hasAnalysis": true, "analysis": [{"code": "C1", "message": "bad", "details":
                [{"level": "ERROR", "code": "D1", "message": "e"},
                 {"level": "WARNING", "code": "D2", "message": "w"}]}]})"},
       "Pipeline Validation Failed:\n• C1: bad\n  - D1: e\n",
       1},
      {"check fails", "GET", kDesign + "/check", failure, "request failed: nope\n", 1},
      {"sizes fail", "GET", kDesign + "/configurations/environment", failure, "nope\n", 0},
      {"replicas fail", "PUT", kDesign + "/configurations/replicas", failure, "nope\n", 1},
      {"consumers fail", "PUT", kDesign + "/configurations/actualConsumers/10", failure, "nope\n",
       0},
      {"deploy fails", "POST", kDeploy, failure, "nope\n", 1},
      {"controller refuses",
       "POST",
       kDeploy,
       {500, R"({"message": "Error deploying to controller"})"},
       "Error deploying to controller:\n- Retry using the `--redeploy` flag\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the previous override has to be undone first. Otherwise the
    // 500 from "check fails" would still stop the run in "sizes fail" before it reached the size
    // list.
    SetUp();
    platform_.On(c.method, c.path, c.answer);
    RunResult result = Run({"--pipeline-id", "pipe-1"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
  }
}

TEST_F(CreateDeploymentE2E, HostilePipelineIdAndEnvironmentStayInPlace) {
  // In a path a space becomes %20, not the + used in queries, and é becomes its two UTF-8 bytes,
  // %C3%A9.
  const std::string id_segment = "a%2Fb%3Fc%23d%26e%20%C3%A9";
  // Failing the first step ends the run after one request, which is enough to see both the path
  // and the query.
  platform_.On("GET", "/design/realms/realm-a/pipelines/" + id_segment + "/check",
               FakeResponse{500, R"({"message": "stop"})"});
  RunResult result = Run({"--pipeline-id", "a/b?c#d&e é", "-e", "x&environment=prod#"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "request failed: stop\n");
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/design/realms/realm-a/pipelines/" + id_segment + "/check");
  // The & and = inside the value are escaped, so it cannot add a second environment pair that
  // would point the call at prod.
  EXPECT_EQ(requests[0].query,
            std::string("context=deploy&environment=x%26environment%3Dprod%23&") + kEmail);
}

// The real loop, once: the first poll (its pause shortened by the test hook) already shows the end.
TEST_F(CreateDeploymentE2E, WaitPollsTheNewDeploymentUntilItRuns) {
  // The id dep-7 comes from the answer to the POST in SetUp, which shows that the poll follows the
  // deployment just created.
  platform_.On("GET", std::string(kDeploy) + "/dep-7",
               FakeResponse{200, R"({"id": "dep-7", "status": "NEW",
                 "deploymentStatus": {"availableReplicas": "1/1"},
                 "activeConfiguration": {"replicaCount": 1, "name": "small-a"}})"});
  RunResult result = Run({"--pipeline-id", "pipe-1", "--wait"});
  EXPECT_EQ(result.status, 0) << result.err;
  // A time line such as 2024.03.01 09:07:42, the one-row table, the ending; no escape
  // sequences when standard output is not a terminal.
  ASSERT_GE(result.out.size(), 20u);
  // The time line has 19 characters, so its line break is at index 19 and the table starts at 20.
  EXPECT_EQ(result.out[4], '.');
  EXPECT_EQ(result.out[7], '.');
  EXPECT_EQ(result.out[13], ':');
  EXPECT_EQ(result.out[19], '\n');
  EXPECT_EQ(result.out.substr(20, 12), "PIPELINE-ID ");
  // The answer has no pipeline part, so id and name print as "-" and the version as 0.0. It has no
  // minReplicaCount either, and the middle number is still 1.
  EXPECT_NE(result.out.find("\n-             -      dep-7           0.0       Deployed   1/1/1"),
            std::string::npos)
      << result.out;
  // The ending has 23 characters: 21 for the words and two line breaks.
  EXPECT_EQ(result.out.substr(result.out.size() - 23), "\nSuccessful deployment\n");
  EXPECT_EQ(result.out.find('\33'), std::string::npos);
  std::vector<RecordedRequest> requests = Requests();
  // Five calls create the deployment and one polls it, so a sixth and last request means that a
  // single poll was enough.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[5].method, "GET");
  EXPECT_EQ(requests[5].query, std::string("environment=test&") + kEmail);
}

}  // namespace
