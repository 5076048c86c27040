// `get license` through the built binary against the fake platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/license_cases.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;
using testsupport::RunResult;

// The realm name in these paths is the one expected in the REALM column and in the JSON output, so
// the two must change together.
constexpr const char* kLicensePath = "/runtime/realms/realm-a/info/license";
constexpr const char* kDeploymentsPath = "/runtime/realms/realm-a/projects/deployments/all";
constexpr const char* kEnvironmentsPath = "/design/realms/realm-a/environments";
// Query parameter expected on the platform requests compared below. It stays percent-encoded, with
// %40 for the at sign, because it is matched against the query text as recorded.
constexpr const char* kEmail = "lumetra-ctl-email=user%40example.com";

// Tests register answers with platform_.On, start the program with Run, and use Sent() to see
// which requests it made and in what order. Several tests register the same path again inside a
// loop and count on the latest answer being served.
class LicensesTest : public testsupport::FakePlatformTest {
 protected:
  // "METHOD path?query" of every request but the version checks.
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    // Version checks are left out because they would disturb the exact lists and the back()
    // lookups. The "?" is added even when the query is empty, so such an entry would end in "?".
    for (const RecordedRequest& r : platform_.RequestsWithoutVersionChecks()) {
      sent.push_back(r.method + " " + r.path + "?" + r.query);
    }
    return sent;
  }
};

// Each model is shown under both spellings of the command, which must print the same table and
// send the same request.
TEST_F(LicensesTest, RealmViewUnderEachModel) {
  for (const testsupport::RealmLicenseCase& c : testsupport::kRealmLicenseCases) {
    platform_.On("GET", kLicensePath, FakeResponse{200, c.body});
    for (const char* word : {"license", "licenses"}) {
      RunResult result = Run({"get", word});
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out, c.table) << word;
      EXPECT_EQ(result.err, "");
    }
  }
  for (const std::string& sent : Sent()) {
    EXPECT_EQ(sent, std::string("GET ") + kLicensePath + "?environment=all&" + kEmail);
  }
}

// A bare `-o` switches to JSON. The keys come in byte order, so "planName" and "realm" follow the
// capitalised ones. The answer has no pipeline usage at all, yet those keys are still printed, as
// 0.
TEST_F(LicensesTest, RealmViewAsJson) {
  platform_.On("GET", kLicensePath,
               FakeResponse{200, R"({"planName": "Pipeline Based Model", "pipelineBasedModel":
                   {"licenses": 10, "licensesAvailable": 10}})"});
  RunResult result = Run({"get", "license", "-o"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "{\n"
            "  \"ContractedLicenses\": 10,\n"
            "  \"ContractedPipelines\": 10,\n"
            "  \"UsedLicenses\": 0,\n"
            "  \"UsedPipelinesProd\": 0,\n"
            "  \"UsedPipelinesTest\": 0,\n"
            "  \"planName\": \"Pipeline Based Model\",\n"
            "  \"realm\": \"realm-a\"\n"
            "}\n");
}

// Fractions are cut, not rounded: 2.9 test and 1 production pipelines give a total of 3, where
// rounding would give 4, and a usage of 3.7 prints as 3. The second project has no name, which
// becomes "-" in the table and null in JSON.
TEST_F(LicensesTest, ByProject) {
  platform_.On("GET", kLicensePath, FakeResponse{200, R"({
    "planName": "Capacity Based Model",
    "projectsInformation": {"projects": [
      {"name": "orders", "pipelineUsageTest": 2.9, "rtuUsageTest": 0,
       "pipelineUsageProd": 1, "rtuUsageProd": 3.7},
      {"pipelineUsageTest": 0, "rtuUsageTest": 1, "pipelineUsageProd": 0, "rtuUsageProd": 0}
    ]}})"});
  RunResult table = Run({"get", "license", "--by-project"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out,
            "REALM     PROJECT   TOTAL-PIPELINES   USED-TEST-LICENSES   USED-PROD-LICENSES\n"
            "---       ---       ---               ---                  ---\n"
            "realm-a   orders    3                 0                    3\n"
            "realm-a   -         0                 1                    0\n");
  // back() is the run just made. This view adds its own parameter after the common ones to ask for
  // the project details.
  EXPECT_EQ(Sent().back(), std::string("GET ") + kLicensePath + "?environment=all&" + kEmail +
                               "&projectsInformation=true");

  // The counts are JSON strings in this view, such as "3", whereas the realm view prints numbers.
  RunResult json = Run({"get", "license", "--by-project", "--output"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "[\n"
            "  {\n"
            "    \"ProjectName\": \"orders\",\n"
            "    \"Realm\": \"realm-a\",\n"
            "    \"TotalPipelines\": \"3\",\n"
            "    \"UsedLicensesProd\": \"3\",\n"
            "    \"UsedLicensesTest\": \"0\"\n"
            "  },\n"
            "  {\n"
            "    \"ProjectName\": null,\n"
            "    \"Realm\": \"realm-a\",\n"
            "    \"TotalPipelines\": \"0\",\n"
            "    \"UsedLicensesProd\": \"0\",\n"
            "    \"UsedLicensesTest\": \"1\"\n"
            "  }\n"
            "]\n");
}

// With no rows the table is left out completely, header included, while JSON still gives a valid
// empty list. The project view needs only the licence answer; the other two are there for the
// pipeline view.
TEST_F(LicensesTest, EmptyRowViewsPrintNothingOrAnEmptyList) {
  platform_.On("GET", kLicensePath, FakeResponse{200, R"({"planName": "Unbundle Based Model",
                                     "projectsInformation": {"projects": []}})"});
  platform_.On("GET", kDeploymentsPath, FakeResponse{200, R"({"deployments": []})"});
  platform_.On("GET", kEnvironmentsPath, FakeResponse{200, R"([{"name": "test"}])"});
  for (const char* view : {"--by-project", "--by-pipeline"}) {
    RunResult table = Run({"get", "license", view});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out, "") << view;
    RunResult json = Run({"get", "license", view, "-o"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "[]\n") << view;
  }
}

// The rows arrive unsorted and must come out ordered without regard to case: alpha, Beta, gamma.
// Plain byte order would put "Beta" first. Inside alpha, "Alpha-one" moves ahead of "alpha-two",
// which arrived before it.
TEST_F(LicensesTest, ByPipeline) {
  platform_.On("GET", kDeploymentsPath, FakeResponse{200, R"({"deployments": [
    {"environment": "prod", "pipelineName": "zeta", "size": "M", "replica": 2, "rtu": 5,
     "projectName": "gamma", "pipelineVersion": "2.1"},
    {"environment": "stage", "pipelineName": "Beta-one", "size": "S", "replica": 0, "rtu": 7,
     "projectName": "Beta", "pipelineVersion": "1.0"},
    {"environment": "test", "pipelineName": "alpha-two", "size": "S", "replica": 1, "rtu": 3,
     "projectName": "alpha", "pipelineVersion": "1.4"},
    {"environment": "qa", "pipelineName": "Alpha-one", "size": "L", "replica": 1, "rtu": 9,
     "projectName": "alpha", "pipelineVersion": "3.0"}
  ]})"});
  platform_.On("GET", kLicensePath,
               FakeResponse{200, R"({"planName": "Subscription Based Model"})"});
  // This list decides where the rtu value goes. "prod" fills the production column (5), while
  // "test" and "stage" fill the test column (3 and 7). "qa" is not listed, so its 9 appears in
  // neither column and both show 0. The value is not multiplied by the replicas: zeta has 2 and
  // still shows 5. A replica count of 0 prints as "-".
  platform_.On("GET", kEnvironmentsPath,
               FakeResponse{200, R"([{"name": "prod"}, {"name": "test"}, {"name": "stage"}])"});
  RunResult result = Run({"get", "license", "--by-pipeline"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "REALM     PROJECT   PIPELINE    VERSION   SIZE   REPLICA   USED-TEST-RTU   "
            "USED-PROD-RTU   ENVIRONMENT\n"
            "---       ---       ---         ---       ---    ---       ---             "
            "---             ---\n"
            "realm-a   alpha     Alpha-one   3.0       L      1         0               "
            "0               qa\n"
            "realm-a   alpha     alpha-two   1.4       S      1         3               "
            "0               test\n"
            "realm-a   Beta      Beta-one    1.0       S      -         7               "
            "0               stage\n"
            "realm-a   gamma     zeta        2.1       M      2         0               "
            "5               prod\n");
  // The order is part of the expectation: deployments, then the licence, then the environments. It
  // is checked before the JSON run below, which would add its own requests to the list.
  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        std::string("GET ") + kDeploymentsPath + "?" + kEmail,
                        std::string("GET ") + kLicensePath + "?environment=all&" + kEmail,
                        std::string("GET ") + kEnvironmentsPath + "?" + kEmail,
                    }));

  // Here the replica count is a JSON number, but the usage is a string. The rows keep the table's
  // order, so the "qa" deployment comes first.
  RunResult json = Run({"get", "license", "--by-pipeline", "-o"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("    \"Replica\": 2,\n"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("    \"UsedLicensesProd\": \"5\",\n"), std::string::npos) << json.out;
  EXPECT_EQ(json.out.rfind("[\n  {\n    \"Environment\": \"qa\",\n", 0), 0u) << json.out;
}

// The consumption plan has its own message; an unknown, empty or absent plan name shares the
// support message. Both are plain text even when JSON is requested, and having no report is not an
// error.
TEST_F(LicensesTest, PlansWithoutAReportEndWithStatusZero) {
  struct Case {
    // A bare member without braces; the loop adds them, so an entry becomes a body like {"other":
    // 1}.
    const char* plan_json;
    const char* message;
  };
  const Case cases[] = {
      {R"("planName": "Consumption Based Model")",
       "We'll release the consumption-based model report in lumetraCTL soon. Stay tuned!\n"},
      {R"("planName": "Enterprise")", "Please contact Lumetra customer support.\n"},
      {R"("planName": "")", "Please contact Lumetra customer support.\n"},
      {R"("other": 1)", "Please contact Lumetra customer support.\n"},
  };
  // The pipeline view asks for deployments before it reads the plan, so it needs this answer to
  // get as far as the message.
  platform_.On("GET", kDeploymentsPath, FakeResponse{200, R"({"deployments": []})"});
  for (const Case& c : cases) {
    platform_.On("GET", kLicensePath, FakeResponse{200, std::string("{") + c.plan_json + "}"});
    for (const char* view : {"--by-project", "--by-pipeline", "--output"}) {
      RunResult result = Run({"get", "license", view});
      EXPECT_EQ(result.status, 0) << view << result.err;
      EXPECT_EQ(result.out, c.message) << view;
    }
  }
  // The per-pipeline view stopped before asking for the environments.
  for (const std::string& sent : Sent()) EXPECT_EQ(sent.find(kEnvironmentsPath), std::string::npos);
}

// Failures are reported on standard output behind "request failed: ". A message in the body is
// passed on; a 401 without one gives the credentials text, and a 404 with an empty body gives the
// general text.
TEST_F(LicensesTest, FailuresEndWithStatusOne) {
  struct Case {
    std::vector<std::string> args;
    // Varies by case because the pipeline view asks for deployments first, so a failure there ends
    // the run.
    std::string path;
    FakeResponse response;
    std::string out;
  };
  const Case cases[] = {
      {{"get", "license"},
       kLicensePath,
       {500, R"({"message": "licence service down"})"},
       "request failed: licence service down\n"},
      {{"get", "license"},
       kLicensePath,
       {401, "{}"},
       "request failed: Your credentials appear to be invalid, you are not authorized to run, "
       "please check your secret file.\n"},
      {{"get", "license", "--by-project"},
       kLicensePath,
       {404, ""},
       "request failed: Ops! Looks like something went wrong, please check parameters and "
       "connection stats\n"},
      {{"get", "license", "--by-pipeline"},
       kDeploymentsPath,
       {500, R"({"message": "no"})"},
       "request failed: no\n"},
  };
  for (const Case& c : cases) {
    platform_.On("GET", c.path, c.response);
    RunResult result = Run(c.args);
    EXPECT_EQ(result.status, 1) << c.args.back();
    EXPECT_EQ(result.out, c.out) << c.args.back();
  }
}

// Each body arrives with status 200, so only decoding can fail. Licence counts must be whole
// numbers, which rules out 2.5, and 3000000000 is above 2147483647, the largest signed 32-bit
// value. A project entry that is not an object, text that is not JSON and an empty body fail as
// well.
TEST_F(LicensesTest, UndecodableAnswersEndWithStatusOne) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"get", "license"},
       R"({"planName": "Pipeline Based Model", "pipelineBasedModel": {"licenses": 2.5}})"},
      {{"get", "license"},
       R"({"planName": "Pipeline Based Model", "pipelineBasedModel": {"licenses": 3000000000}})"},
      {{"get", "license", "--by-project"}, R"({"projectsInformation": {"projects": [1]}})"},
      {{"get", "license"}, "not json"},
      {{"get", "license"}, ""},
  };
  for (const auto& [args, body] : cases) {
    platform_.On("GET", kLicensePath, FakeResponse{200, body});
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 1) << body;
    EXPECT_EQ(result.out.rfind("failed to parse response: ", 0), 0u) << result.out;
    // The first newline must also be the last character, so the parser's detail has to stay on one
    // line.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
  }
  // The licence answer is now valid, which leaves the fractional rtu of the deployment as the
  // cause of the failure.
  platform_.On("GET", kLicensePath, FakeResponse{200, R"({"planName": "Pipeline Based Model"})"});
  platform_.On("GET", kDeploymentsPath, FakeResponse{200, R"({"deployments": [{"rtu": 0.5}]})"});
  RunResult result = Run({"get", "license", "--by-pipeline"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.rfind("failed to parse response: ", 0), 0u) << result.out;
}

// The environment request reports errors differently from the other two: the server's message
// stands alone without "request failed: ", and a bad body has its own prefix. The deployments and
// licence answers are valid so that the run gets that far.
TEST_F(LicensesTest, EnvironmentListFailures) {
  platform_.On("GET", kDeploymentsPath, FakeResponse{200, R"({"deployments": []})"});
  platform_.On("GET", kLicensePath, FakeResponse{200, R"({"planName": "Pipeline Based Model"})"});

  platform_.On("GET", kEnvironmentsPath, FakeResponse{500, R"({"message": "design down"})"});
  RunResult failed = Run({"get", "license", "--by-pipeline"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "design down\n");

  // The three bodies are an object where a list is expected, a name that is not a string, and text
  // that is not JSON.
  for (const char* body : {R"({"name": "test"})", R"([{"name": 5}])", "oops"}) {
    platform_.On("GET", kEnvironmentsPath, FakeResponse{200, body});
    RunResult result = Run({"get", "license", "--by-pipeline"});
    EXPECT_EQ(result.status, 1) << body;
    EXPECT_EQ(result.out.rfind("Error parsing environments ProjectsResponse: ", 0), 0u)
        << result.out;
    EXPECT_GT(result.out.size(),
              std::string("Error parsing environments ProjectsResponse: ").size());
  }
}

TEST_F(LicensesTest, ViewsAreMutuallyExclusive) {
  RunResult result = Run({"get", "license", "--by-project", "--by-pipeline"});
  EXPECT_EQ(result.status, 1);
  const std::string message =
      "if any flags in the group [by-project by-pipeline] are set none of the others can be; "
      "[by-pipeline by-project] were all set";
  EXPECT_EQ(result.out, message + "\n");
  EXPECT_EQ(result.err.rfind("Error: " + message + "\n", 0), 0u) << result.err;
  // The conflict is found while the flags are checked, before the platform is asked for anything.
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
