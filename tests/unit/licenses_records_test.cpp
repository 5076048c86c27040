/*
 * Decodes licence, deployment and project answers from JSON text into their record types and
 * checks which bodies are accepted. Each record supplies its kTypeName to DecodeRecord, and the
 * outcome is a Result that must be ok before its fields are read. Counts in the licence and
 * deployment records follow strict integer rules, while project objects are kept as generic JSON.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/decode.h"
#include "licenses/records.h"

namespace lumetra::licenses {
namespace {

// The body also holds a member the record is not asked about, "other", and a null environment,
// neither of which may fail the decoding; the null leaves the map empty.
TEST(LicenseRecords, DecodesEveryModelAndLooksUpMissingEnvironmentsAsZeros) {
  Result<LicenseResponse> decoded = json::DecodeRecord<LicenseResponse>(R"({
    "planName": "Capacity Based Model",
    "subscriptionBasedModel": {"environment": {
      "prod": {"subscription": {"allowedPipeline": 5, "usedPipeline": 2},
               "rtu": {"allowedRtu": 40, "usedRtu": 12}}}},
    "capacityBasedModel": {"licenses": 30, "licensesAvailable": -4,
      "environment": {"test": {"usedPipeline": 3, "licensesDeployed": 7}}},
    "pipelineBasedModel": {"licenses": 10, "licensesAvailable": 4, "environment": null},
    "other": [1, 2.5]
  })",
                                                                        LicenseResponse::kTypeName);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  EXPECT_EQ(decoded->plan_name, "Capacity Based Model");
  const SubscriptionEnvironment prod = decoded->subscription_based_model.Environment("prod");
  EXPECT_EQ(prod.subscription.allowed_pipeline, 5);
  EXPECT_EQ(prod.rtu.used_rtu, 12);
  // "test" is absent from the subscription part, so the lookup gives a record of zeros and callers
  // need no check for presence.
  const SubscriptionEnvironment test = decoded->subscription_based_model.Environment("test");
  EXPECT_EQ(test.subscription.allowed_pipeline, 0);
  EXPECT_EQ(test.rtu.allowed_rtu, 0);
  EXPECT_EQ(decoded->capacity_based_model.licenses_available, -4);
  EXPECT_EQ(decoded->capacity_based_model.Environment("test").licenses_deployed, 7);
  // Lookup respects case: the body has "test" with 7 deployed licences, so asking for "Test" finds
  // nothing and yields 0.
  EXPECT_EQ(decoded->capacity_based_model.Environment("Test").licenses_deployed, 0);
  EXPECT_EQ(decoded->pipeline_based_model.licenses, 10);
  EXPECT_TRUE(decoded->pipeline_based_model.environment.empty());
}

TEST(LicenseRecords, CountsMustBeWhole32BitNumbers) {
  struct Case {
    std::string body;
    bool decodes;
  };
  // The first four rows sit on the limits of a signed 32-bit integer and one step beyond them. A
  // fraction, a number in quotes or a wrong container fails the whole decoding, even deep inside
  // an environment, instead of leaving a zero that would look like a real count.
  const Case cases[] = {
      {R"({"pipelineBasedModel": {"licenses": 2147483647}})", true},
      {R"({"pipelineBasedModel": {"licenses": -2147483648}})", true},
      {R"({"pipelineBasedModel": {"licenses": 2147483648}})", false},
      {R"({"pipelineBasedModel": {"licenses": -2147483649}})", false},
      {R"({"pipelineBasedModel": {"licenses": 2.5}})", false},
      {R"({"pipelineBasedModel": {"licenses": "10"}})", false},
      {R"({"capacityBasedModel": {"environment": {"test": {"usedPipeline": 1.5}}}})", false},
      {R"({"capacityBasedModel": {"environment": {"test": {"licensesDeployed": 1e12}}}})", false},
      {R"({"capacityBasedModel": {"environment": ["test"]}})", false},
      {R"({"subscriptionBasedModel": {"environment": {"test": {"rtu": {"usedRtu": 0.1}}}}})",
       false},
      {R"({"subscriptionBasedModel": {"environment": {"test": 3}}})", false},
      {R"({"planName": 3})", false},
      {R"([])", false},
      {R"(not json)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    Result<LicenseResponse> decoded =
        json::DecodeRecord<LicenseResponse>(c.body, LicenseResponse::kTypeName);
    EXPECT_EQ(decoded.ok(), c.decodes) << c.body;
  }
}

TEST(LicenseRecords, DeploymentsKeepIntegerRulesWhileProjectsStayGeneric) {
  Result<PipelineResponse> deployments = json::DecodeRecord<PipelineResponse>(
      R"({"deployments": [{"environment": "prod", "pipelineName": "p", "size": "S",
          "replica": 2, "rtu": 3, "projectName": "x", "pipelineVersion": "1.2",
          "concurrentExecution": 4}]})",
      PipelineResponse::kTypeName);
  ASSERT_TRUE(deployments.ok()) << deployments.error().message();
  // This must stop the test on failure, since the next lines index the first element.
  ASSERT_EQ(deployments->deployments.size(), 1u);
  EXPECT_EQ(deployments->deployments[0].rtu, 3);
  EXPECT_EQ(deployments->deployments[0].pipeline_version, "1.2");
  // 4294967296 is 2 to the power of 32 and would turn into 0 if it were cut to 32 bits, so it has
  // to be refused and not stored. The last body gives an object where the list of deployments
  // belongs.
  for (const char* body :
       {R"({"deployments": [{"replica": 1.5}]})", R"({"deployments": [{"rtu": 4294967296}]})",
        R"({"deployments": [{"concurrentExecution": -3000000000}]})",
        R"({"deployments": {"replica": 1}})"}) {
    EXPECT_FALSE(json::DecodeRecord<PipelineResponse>(body, PipelineResponse::kTypeName).ok())
        << body;
  }

  // Project objects are read generically: fractions are fine here.
  Result<ProjectsResponse> projects = json::DecodeRecord<ProjectsResponse>(
      R"({"planName": "Pipeline Based Model",
          "projectsInformation": {"projects": [{"name": "a", "rtuUsageTest": 2.9}, null]}})",
      ProjectsResponse::kTypeName);
  ASSERT_TRUE(projects.ok()) << projects.error().message();
  // The null entry is kept as a project, so the size is 2 and code that walks the list must cope
  // with it.
  EXPECT_EQ(projects->projects_information.projects.size(), 2u);
  // Generic reading still has a frame: an entry may be an object or null but not a number, and the
  // two containers must be an array and an object respectively.
  for (const char* body :
       {R"({"projectsInformation": {"projects": [1]}})",
        R"({"projectsInformation": {"projects": {}}})", R"({"projectsInformation": []})"}) {
    EXPECT_FALSE(json::DecodeRecord<ProjectsResponse>(body, ProjectsResponse::kTypeName).ok())
        << body;
  }
}

}  // namespace
}  // namespace lumetra::licenses
