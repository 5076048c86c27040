// Deployment creation: replica rules, the five requests with their bodies, the size choice and
// every ending of the outcome table.
#include <gtest/gtest.h>

#include "deployments/create.h"
#include "deployments/replicas.h"
#include "unit/deployments_fixture.h"

namespace lumetra::deployments {
namespace {

using testing::DeploymentsTest;

// Runs CreateDeployment against scripted answers and checks its fixed chain: the pre-deploy check,
// the list of sizes, the replica settings, the consumer count and the deploy itself. The fixture
// scripts success for that whole chain, and a test then replaces the one route it cares about.
// Since the order is fixed, tests pick requests by index, such as 2 for the replica settings and 4
// for the deploy. The pieces used on the way, such as number parsing, default consumers and body
// writing, also have direct tests without a transport.
constexpr const char* kDesign = "/design/realms/realm-a/pipelines/pipe-1";
// kDesign is a compile-time constant, so it is ready when these strings are built at start-up.
const std::string kCheck = std::string(kDesign) + "/check";
const std::string kSizes = std::string(kDesign) + "/configurations/environment";
const std::string kReplicas = std::string(kDesign) + "/configurations/replicas";
// Ends with a slash because the consumer count is the last path segment and is appended by the
// tests.
const std::string kConsumers = std::string(kDesign) + "/configurations/actualConsumers/";
constexpr const char* kDeploy = "/runtime/realms/realm-a/deployments";
constexpr const char* kEmail = "lumetra-ctl-email=user%40example.com";

class CreateDeploymentTest : public DeploymentsTest {
 protected:
  // The base SetUp comes first because it fills in the account and the version answer that
  // requests depend on. One test calls this again by hand to put the routes back, so it has to
  // stay repeatable.
  void SetUp() override {
    DeploymentsTest::SetUp();
    transport_.On("GET", kCheck, HttpResponse{200, R"({"hasAnalysis": false, "analysis": []})"});
    transport_.On("GET", kSizes, HttpResponse{200, R"([
        {"id": "cfg-small", "name": "small-1", "description": "d"},
        {"id": "cfg-medium", "name": "medium-1"},
        {"id": "cfg-large", "name": "large-1"}])"});
    transport_.On("PUT", kReplicas, HttpResponse{200, "{}"});
    // 10, 20 and 40 are the defaults of the three known sizes, 0 is the count for an unknown size,
    // and 7 is the count one test passes explicitly.
    for (const char* consumers : {"10", "20", "40", "0", "7"}) {
      transport_.On("PUT", kConsumers + consumers, HttpResponse{204, ""});
    }
    transport_.On("POST", kDeploy, HttpResponse{201, R"({"id": "dep-9"})"});
  }

  // The smallest set of options that deploys. The minimum and maximum stay unset, so the replica
  // count of "1" serves as both.
  static CreateDeploymentOptions Defaults() {
    CreateDeploymentOptions options;
    options.pipeline_id = "pipe-1";
    options.environment = "test";
    options.size = "SMALL";
    options.replicas = "1";
    return options;
  }

  int Create(const CreateDeploymentOptions& options) {
    return Run([&] { CreateDeployment(ctx_, options); });
  }
};

TEST_F(CreateDeploymentTest, SendsTheFiveRequestsInOrder) {
  EXPECT_EQ(Create(Defaults()), kReturned);
  EXPECT_EQ(Out(), "Deployment created\n");
  ASSERT_EQ(Sent().size(), 5u);

  struct Expected {
    std::string method, path, query, body;
  };
  // Replica counts travel as JSON strings, not numbers. The id "cfg-small" in the last body comes
  // from the second answer, where the name "small-1" matched the size SMALL.
  const std::vector<Expected> expected = {
      {"GET", kCheck, std::string("context=deploy&environment=test&") + kEmail, ""},
      {"GET", kSizes, std::string("environment=test&") + kEmail, ""},
      {"PUT", kReplicas, std::string("environment=test&") + kEmail,
       R"({"minReplicaCount":"1","replicaCount":"1"})"},
      {"PUT", kConsumers + "10", std::string("environment=test&") + kEmail, ""},
      {"POST", kDeploy, std::string("environment=test&forceDeploy=false&") + kEmail,
       R"({"pipelineId":"pipe-1","runtimeConfigurationId":"cfg-small"})"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Sent()[i].method, expected[i].method);
    EXPECT_EQ(Sent()[i].path, expected[i].path);
    EXPECT_EQ(Sent()[i].query, expected[i].query);
    EXPECT_EQ(Sent()[i].body, expected[i].body);
    EXPECT_EQ(Sent()[i].headers.at("Content-Type"), "application/json");
    EXPECT_EQ(Sent()[i].headers.at("apikey"), "api-key");
  }
}

TEST_F(CreateDeploymentTest, ReplicaRulesRunBeforeAnyRequest) {
  struct Case {
    std::string replicas, min, max;
    std::string message;  // empty: accepted
    std::string body;     // replica settings sent when accepted
  };
  // With both bounds given, the plain replica count is ignored: "3" with 1 and 2 sends 1 and 2.
  // Without them it fills both fields and is not parsed, so "abc" goes through. Bounds are checked
  // as numbers but sent as typed, as "+02" shows. The last case breaks two rules, the gap and the
  // limit of 999, and expects the gap message, so that check comes first; its minimum is the
  // largest 64-bit value, where adding 1 would overflow.
  const std::vector<Case> cases = {
      {"1", "2", "5", "", R"({"minReplicaCount":"2","replicaCount":"5"})"},
      {"3", "", "", "", R"({"minReplicaCount":"3","replicaCount":"3"})"},
      {"3", "1", "2", "", R"({"minReplicaCount":"1","replicaCount":"2"})"},
      {"1", "0", "1", "", R"({"minReplicaCount":"0","replicaCount":"1"})"},
      {"1", "+02", "999", "", R"({"minReplicaCount":"+02","replicaCount":"999"})"},
      {"abc", "", "", "", R"({"minReplicaCount":"abc","replicaCount":"abc"})"},
      {"1", "2", "", "Error: --minReplicas should be defined only with --maxReplicas", ""},
      {"1", "", "2", "Error: --maxReplicas should be defined only with --minReplicas", ""},
      {"1", "3", "3", "Error: --maxReplicas should be at least minReplicas + 1", ""},
      {"1", "1", "1000", "Error: --maxReplicas should be at most 999", ""},
      {"1", "-1", "5", "Error: --minReplicas should be at least 0", ""},
      {"1", "x", "5", "Error: invalid value \"x\" for --minReplicas: invalid syntax", ""},
      {"1", "1", "5.0", "Error: invalid value \"5.0\" for --maxReplicas: invalid syntax", ""},
      {"1", " 1", "5", "Error: invalid value \" 1\" for --minReplicas: invalid syntax", ""},
      {"1", "-", "5", "Error: invalid value \"-\" for --minReplicas: invalid syntax", ""},
      {"1", "1", "99999999999999999999",
       "Error: invalid value \"99999999999999999999\" for --maxReplicas: value out of range", ""},
      {"1", "9223372036854775807", "9223372036854775807",
       "Error: --maxReplicas should be at least minReplicas + 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min + " " + c.max);
    out_.str("");
    transport_.requests.clear();
    CreateDeploymentOptions options = Defaults();
    options.replicas = c.replicas;
    options.min_replicas = c.min;
    options.max_replicas = c.max;
    if (c.message.empty()) {
      EXPECT_EQ(Create(options), kReturned);
      ASSERT_EQ(Sent().size(), 5u);
      // Index 2 is the PUT of the replica settings, after the check and the sizes.
      EXPECT_EQ(Sent()[2].body, c.body);
    } else {
      EXPECT_EQ(Create(options), 1);
      EXPECT_EQ(Out(), c.message + "\n");
      // A refused combination must leave the platform untouched, so not even the read-only check
      // goes out.
      EXPECT_TRUE(Sent().empty());
    }
  }
}

// The parser handles syntax and the 64-bit range. It accepts negative values, so the "at least 0"
// rule belongs to the option checks and not here.
TEST(ParseReplicaCount, AcceptsSignedDecimalsOnly) {
  EXPECT_EQ(*ParseReplicaCount("minReplicas", "+5"), 5);
  EXPECT_EQ(*ParseReplicaCount("minReplicas", "-0"), 0);
  // The smallest 64-bit value is one further from zero than the largest, so it parses, while
  // 9223372036854775808 without a sign is out of range.
  EXPECT_EQ(*ParseReplicaCount("minReplicas", "-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseReplicaCount("maxReplicas", "9223372036854775808").error().message(),
            "Error: invalid value \"9223372036854775808\" for --maxReplicas: value out of range");
  // The last text is a full-width digit one, several bytes in UTF-8, which must not count as a
  // digit. The trailing space in "5 " is refused too, as nothing is trimmed.
  for (const char* text : {"", "+", "1e3", "0x10", "5 ", "１"}) {
    Result<std::int64_t> parsed = ParseReplicaCount("minReplicas", text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_NE(parsed.error().message().find("invalid syntax"), std::string::npos);
  }
}

TEST_F(CreateDeploymentTest, SizeConsumersInstanceAndRedeployShapeTheRequests) {
  // The part of a name before its dash is compared without regard to case, and the last match
  // wins. For MEDIUM, entries a, b and e match and e is taken; "mediumx-1" is a different word,
  // and the numeric name matches nothing without spoiling the rest of the list.
  transport_.On("GET", kSizes, HttpResponse{200, R"([
      {"id": "a", "name": "medium-1"}, {"id": "b", "name": "MEDIUM"},
      {"id": "c", "name": "mediumx-1"}, {"id": "d", "name": 5},
      {"id": "e", "name": "Medium-2"}, {"id": "f", "name": "small-1"}])"});
  struct Case {
    std::string size, consumers, instance;
    bool redeploy;
    std::string consumers_path, deploy_query, deploy_body;
  };
  // An unknown size does not stop the deployment: HUGE sends 0 consumers and an empty
  // configuration id. LARGE is a known size, but this list lacks it, so its id is empty as well.
  // An explicit count of 7 replaces LARGE's default of 40. The body has a replicaInstanceName
  // member just in the case that names an instance.
  const std::vector<Case> cases = {
      {"MEDIUM", "", "", false, kConsumers + "20",
       std::string("environment=test&forceDeploy=false&") + kEmail,
       R"({"pipelineId":"pipe-1","runtimeConfigurationId":"e"})"},
      {"HUGE", "", "", true, kConsumers + "0",
       std::string("environment=test&forceDeploy=true&") + kEmail,
       R"({"pipelineId":"pipe-1","runtimeConfigurationId":""})"},
      {"LARGE", "7", "inst-1", false, kConsumers + "7",
       std::string("environment=test&forceDeploy=false&") + kEmail,
       R"({"pipelineId":"pipe-1","runtimeConfigurationId":"","replicaInstanceName":"inst-1"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    transport_.requests.clear();
    CreateDeploymentOptions options = Defaults();
    options.size = c.size;
    options.consumers = c.consumers;
    options.instance_name = c.instance;
    options.redeploy = c.redeploy;
    EXPECT_EQ(Create(options), kReturned);
    ASSERT_EQ(Sent().size(), 5u);
    EXPECT_EQ(Sent()[3].path, c.consumers_path);
    EXPECT_EQ(Sent()[4].query, c.deploy_query);
    EXPECT_EQ(Sent()[4].body, c.deploy_body);
  }
}

TEST(CreationPieces, DefaultsSizesAndBodies) {
  EXPECT_EQ(DefaultConsumers("SMALL"), "10");
  EXPECT_EQ(DefaultConsumers("MEDIUM"), "20");
  EXPECT_EQ(DefaultConsumers("LARGE"), "40");
  // The size option must match in upper case here, although the names in the platform's list match
  // in either case.
  EXPECT_EQ(DefaultConsumers("small"), "0");
  EXPECT_EQ(DefaultConsumers(""), "0");

  // Unreadable text and a record in place of a list both give an empty list instead of an error,
  // which leads to an empty configuration id later.
  EXPECT_TRUE(DecodeConfigurationSizes("not json").empty());
  EXPECT_TRUE(DecodeConfigurationSizes(R"({"id": "a"})").empty());
  // A bare number and an entry with a numeric id are passed over. Both "small-1" and "small" match
  // SMALL, and the later entry b wins.
  EXPECT_EQ(RuntimeConfigurationId(DecodeConfigurationSizes(
                                       R"([{"id": "a", "name": "small-1"}, 3, {"id": 4},
                                           {"id": "b", "name": "small"}])"),
                                   "SMALL"),
            "b");

  // Texts are escaped by the JSON writer, never pasted into the body.
  EXPECT_EQ(DeployBody("p\"1", "c<&>", "i\\"),
            R"({"pipelineId":"p\"1","runtimeConfigurationId":"c\u003c\u0026\u003e",)"
            R"("replicaInstanceName":"i\\"})");
  EXPECT_EQ(ReplicaSettingsBody("", "2\"", "5"), R"({"minReplicaCount":"2\"","replicaCount":"5"})");
}

TEST_F(CreateDeploymentTest, PreDeployFindingsShowOnlyErrorDetails) {
  // The level must be exactly "ERROR", so the warning and the lower-case "error" are left out. A
  // finding without details still gets its own line.
  transport_.On("GET", kCheck, HttpResponse{200, R"({"hasAnalysis": true, "analysis": [
      {"code": "E1", "message": "broken step", "details": [
          {"level": "ERROR", "code": "D1", "message": "missing target"},
          {"level": "WARNING", "code": "D2", "message": "slow"},
          {"level": "error", "code": "D3", "message": "lower case"}]},
      {"code": "E2", "message": "no trigger"}]})"});
  EXPECT_EQ(Create(Defaults()), 1);
  EXPECT_EQ(Out(),
            "Pipeline Validation Failed:\n"
            "• E1: broken step\n"
            "  - D1: missing target\n"
            "• E2: no trigger\n");
  // Findings end the run after the check, before a setting on the platform is changed.
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(CreateDeploymentTest, PreDeployFindingsNeverSendControlCharactersToTheTerminal) {
  transport_.On("GET", kCheck, HttpResponse{200, R"({"hasAnalysis": true, "analysis": [
      {"code": "E1\u001b]0;owned\u0007", "message": "a\rforged", "details": [
          {"level": "ERROR", "code": "D1\t", "message": "x\u009b2J\ny"}]}]})"});
  EXPECT_EQ(Create(Defaults()), 1);
  EXPECT_EQ(Out(),
            "Pipeline Validation Failed:\n"
            "• E1\\x1b]0;owned\\a: a\\rforged\n"
            "  - D1\\t: x\\u009b2J\\ny\n");
}

TEST_F(CreateDeploymentTest, EachStepEndsWithItsStatus) {
  const HttpResponse failure{500, R"({"message": "platform says no"})"};
  struct Case {
    std::string name;
    std::string method, path;
    HttpResponse answer;
    std::string out;
    int status;
    std::size_t requests;
  };
  // The request count gives the position of the failing step, since nothing is sent after it.
  // Failures of the sizes and consumers steps end with status 0, the other failures with 1. A 204
  // to the check counts as undecodable because the body is needed, while the deploy answer may be
  // unreadable and still count as created.
  const std::vector<Case> cases = {
      {"check fails", "GET", kCheck, failure, "request failed: platform says no\n", 1, 1},
      {"check not decodable", "GET", kCheck, {200, ""}, "failed to parse response: ", 1, 1},
      {"check answers 204", "GET", kCheck, {204, ""}, "failed to parse response: ", 1, 1},
      {"sizes fail", "GET", kSizes, failure, "platform says no\n", 0, 2},
      {"replicas fail", "PUT", kReplicas, failure, "platform says no\n", 1, 3},
      {"consumers fail", "PUT", kConsumers + "10", failure, "platform says no\n", 0, 4},
      {"deploy fails", "POST", kDeploy, failure, "platform says no\n", 1, 5},
      {"deploy refused by the controller",
       "POST",
       kDeploy,
       {500, R"({"message": "Error deploying to controller"})"},
       "Error deploying to controller:\n- Retry using the `--redeploy` flag\n",
       1,
       5},
      {"deploy answer not decodable",
       "POST",
       kDeploy,
       {200, "<html>"},
       "Deployment created\n",
       kReturned,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // fresh routes
    out_.str("");
    transport_.requests.clear();
    // Has to follow SetUp, which scripts a success for this same route and would replace the
    // failure.
    transport_.On(c.method, c.path, c.answer);
    EXPECT_EQ(Create(Defaults()), c.status);
    // The cases with a parse error list just the fixed start of the message, so the comparison
    // stops there.
    EXPECT_EQ(Out().substr(0, c.out.size()), c.out);
    EXPECT_EQ(Sent().size(), c.requests);
  }
}

TEST_F(CreateDeploymentTest, HostileIdAndEnvironmentNeverChangeThePathsOrPairs) {
  // Holds path and query separators, a space and a two-byte letter. In the path the space becomes
  // %20, in the query a plus; the letter is %C3%A9 in both.
  const std::string hostile = "x/../y?z=1#w&v é";
  // Failing the first step keeps the run to one request, which is enough to see both encodings.
  transport_.On("GET", "/design/realms/realm-a/pipelines/x%2F..%2Fy%3Fz%3D1%23w%26v%20%C3%A9/check",
                HttpResponse{500, R"({"message": "stop"})"});
  CreateDeploymentOptions options = Defaults();
  options.pipeline_id = hostile;
  options.environment = hostile;
  EXPECT_EQ(Create(options), 1);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].path,
            "/design/realms/realm-a/pipelines/x%2F..%2Fy%3Fz%3D1%23w%26v%20%C3%A9/check");
  EXPECT_EQ(Sent()[0].query,
            std::string("context=deploy&environment=x%2F..%2Fy%3Fz%3D1%23w%26v+%C3%A9&") + kEmail);
}

}  // namespace
}  // namespace lumetra::deployments
