/*
 * Turns decoded licence records into rows and prints them, comparing the resulting table or JSON
 * text character by character. A body goes through Decode into a record, a row builder such as
 * RealmRow, ProjectRows or PipelineRows makes values from it, and Table prints those under the
 * headers chosen for the plan. Row keys and column titles are separate: JSON shows the keys,
 * tables show the titles.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "json/decode.h"
#include "licenses/reports.h"
#include "output/printer.h"
#include "support/license_cases.h"

namespace lumetra::licenses {
namespace {

template <class T>
T Decode(const std::string& body) {
  // A failed decoding is recorded as a test failure, and an empty record is returned so that the
  // error Result is never dereferenced. An ASSERT cannot be used here because it returns without a
  // value.
  Result<T> decoded = json::DecodeRecord<T>(body, T::kTypeName);
  EXPECT_TRUE(decoded.ok()) << decoded.error().message();
  return decoded.ok() ? *decoded : T{};
}

// Rows is a template parameter so that one helper prints both the single row of a realm and the
// list of rows of projects or pipelines.
template <class Rows>
std::string Table(const output::Headers& headers, const Rows& rows, bool as_json = false) {
  std::ostringstream out;
  (void)output::PrintValues(out, headers, rows, {}, as_json);
  return out.str();
}

std::string RealmTable(const std::string& body, bool as_json = false) {
  const LicenseResponse licenses = Decode<LicenseResponse>(body);
  // The headers follow the plan named in the body itself, so a case needs nothing but its JSON
  // text to select its columns.
  return Table(RealmHeaders(licenses.plan_name), RealmRow("realm-a", licenses), as_json);
}

TEST(RealmView, ColumnsOfEachModelInOrder) {
  for (const testsupport::RealmLicenseCase& c : testsupport::kRealmLicenseCases) {
    // Built twice: the column order never varies between runs.
    EXPECT_EQ(RealmTable(c.body), c.table);
    EXPECT_EQ(RealmTable(c.body), c.table);
  }
}

// One count is given and the others must still appear as 0. Keys sort by byte value, which puts
// "planName" and "realm" after the keys that begin with a capital.
TEST(RealmView, JsonHoldsEveryKeySortedWithZerosAsNumbers) {
  EXPECT_EQ(RealmTable(R"({"planName": "Subscription Based Model", "subscriptionBasedModel": {
                "environment": {"test": {"subscription": {"allowedPipeline": 3}}}}})",
                       true),
            "{\n"
            "  \"ContractedLicensesProd\": 0,\n"
            "  \"ContractedLicensesTest\": 0,\n"
            "  \"ContractedPipelines\": 3,\n"
            "  \"UsedPipelinesProd\": 0,\n"
            "  \"UsedPipelinesTest\": 0,\n"
            "  \"UsedRtuProd\": 0,\n"
            "  \"UsedRtuTest\": 0,\n"
            "  \"planName\": \"Subscription Based Model\",\n"
            "  \"realm\": \"realm-a\"\n"
            "}\n");
}

TEST(RealmView, UsedLicensesDoNotOverflow) {
  // Used licences are the total minus the available ones: 2147483647 - (-2147483648) = 4294967295,
  // which does not fit in 32 signed bits, so the subtraction has to be done in a wider type.
  const LicenseResponse licenses = Decode<LicenseResponse>(
      R"({"planName": "Pipeline Based Model", "pipelineBasedModel":
          {"licenses": 2147483647, "licensesAvailable": -2147483648}})");
  EXPECT_EQ(RealmRow("r", licenses).at("UsedLicenses"), 4294967295LL);
}

TEST(ProjectView, UsagesCutTowardZeroAsTextsWithHeadersByModel) {
  // The numbers tell cutting from rounding. For "orders" the pipelines come to 3, where rounding
  // 2.9 + 1 would give 4, and -2.9 becomes -2, where rounding down would give -3. The last project
  // has a number as its name, which the table prints as 1e+06 and JSON keeps as 1000000.
  const ProjectsResponse projects = Decode<ProjectsResponse>(R"({
    "planName": "Subscription Based Model",
    "projectsInformation": {"projects": [
      {"name": "orders", "pipelineUsageTest": 2.9, "rtuUsageTest": 0,
       "pipelineUsageProd": 1, "rtuUsageProd": -2.9},
      {"pipelineUsageTest": 0, "rtuUsageTest": 1.5, "pipelineUsageProd": 0, "rtuUsageProd": 7},
      {"name": 1000000, "pipelineUsageTest": 1, "rtuUsageTest": 1, "pipelineUsageProd": 1,
       "rtuUsageProd": 1}
    ]}})");
  Result<output::Values> rows = ProjectRows("realm-a", projects);
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  EXPECT_EQ(Table(ProjectHeaders(projects.plan_name), *rows),
            "REALM     PROJECT   TOTAL-PIPELINES   USED-TEST-RTU   USED-PROD-RTU\n"
            "---       ---       ---               ---             ---\n"
            "realm-a   orders    3                 0               -2\n"
            "realm-a   -         0                 1               7\n"
            "realm-a   1e+06     2                 1               1\n");
  // With no rows the table prints nothing at all, not even its header lines.
  EXPECT_EQ(Table(ProjectHeaders("Capacity Based Model"), output::Values{}), "");
  // Positions 3 and 4 are the test and prod usage columns. Just their titles change with the plan;
  // the row keys stay UsedLicensesTest and UsedLicensesProd even where the title says RTU, so JSON
  // output has the same keys for these plans.
  EXPECT_EQ(ProjectHeaders("Capacity Based Model")[3].begin()->second, "USED-TEST-LICENSES");
  EXPECT_EQ(ProjectHeaders("Pipeline Based Model")[4].begin()->second, "USED-PROD-LICENSES");
  EXPECT_EQ(ProjectHeaders("Unbundle Based Model")[4].begin()->second, "USED-PROD-RTU");

  // JSON: exactly the row's keys; the second project has no name, so its cell is null.
  EXPECT_EQ(Table(ProjectHeaders(projects.plan_name), *rows, true),
            "[\n"
            "  {\n"
            "    \"ProjectName\": \"orders\",\n"
            "    \"Realm\": \"realm-a\",\n"
            "    \"TotalPipelines\": \"3\",\n"
            "    \"UsedLicensesProd\": \"-2\",\n"
            "    \"UsedLicensesTest\": \"0\"\n"
            "  },\n"
            "  {\n"
            "    \"ProjectName\": null,\n"
            "    \"Realm\": \"realm-a\",\n"
            "    \"TotalPipelines\": \"0\",\n"
            "    \"UsedLicensesProd\": \"7\",\n"
            "    \"UsedLicensesTest\": \"1\"\n"
            "  },\n"
            "  {\n"
            "    \"ProjectName\": 1000000,\n"
            "    \"Realm\": \"realm-a\",\n"
            "    \"TotalPipelines\": \"2\",\n"
            "    \"UsedLicensesProd\": \"1\",\n"
            "    \"UsedLicensesTest\": \"1\"\n"
            "  }\n"
            "]\n");
}

TEST(ProjectView, AUsageThatIsNotANumberIsAnError) {
  for (const char* project :
       {R"({"name": "a", "rtuUsageTest": "3"})", R"({"name": "a", "pipelineUsageProd": [1]})",
        R"({"name": "a", "pipelineUsageProd": 1e300})"}) {
    // Decode expects success, so these bodies pass decoding and the error must come from
    // ProjectRows. The value 1e300 is a number but far outside any integer range, so it is refused
    // like a text or an array.
    const ProjectsResponse projects = Decode<ProjectsResponse>(
        std::string(R"({"projectsInformation": {"projects": [)") + project + "]}}");
    EXPECT_FALSE(ProjectRows("r", projects).ok()) << project;
  }
}

// Sets the same size and version on each deployment, so that tests spell out just the fields they
// vary. The replica count defaults to 1 because 0 is displayed differently.
PipelineDeployment Deployment(std::string project, std::string pipeline, std::string environment,
                              int rtu, int replica = 1) {
  PipelineDeployment d;
  d.project_name = std::move(project);
  d.pipeline_name = std::move(pipeline);
  d.environment = std::move(environment);
  d.rtu = rtu;
  d.replica = replica;
  d.size = "S";
  d.pipeline_version = "1.0";
  return d;
}

TEST(PipelineView, SortsProjectsAndPipelinesIgnoringCase) {
  // The mixed capitals matter: by byte value "Beta" would come before "alpha" and "Second" before
  // "first". The input is also out of order at both levels, by project and by pipeline within a
  // project.
  const std::vector<PipelineDeployment> deployments = {
      Deployment("gamma", "z", "test", 1),      Deployment("Beta", "b", "test", 1),
      Deployment("alpha", "Second", "test", 1), Deployment("gamma", "A", "test", 1),
      Deployment("alpha", "first", "test", 1),  Deployment("Beta", "a", "test", 1),
  };
  const output::Values rows = PipelineRows("r", deployments, {"test", "prod"});
  std::vector<std::string> order;
  for (const output::Value& row : rows) {
    order.push_back(row.at("ProjectName").get<std::string>() + "/" +
                    row.at("PipelineName").get<std::string>());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"alpha/first", "alpha/Second", "Beta/a", "Beta/b",
                                             "gamma/A", "gamma/z"}));
}

TEST(PipelineView, UsageColumnsFollowTheRealmsEnvironments) {
  // The prod column counts "prod" alone, while "stage", another of the realm's environments, lands
  // in the test column with its 7. "qa" is not among the realm's environments, so its 9 shows in
  // neither column and both read 0. A replica count of 0 is printed as a dash.
  const std::vector<PipelineDeployment> deployments = {
      Deployment("p", "a-prod", "prod", 5),
      Deployment("p", "b-stage", "stage", 7),
      Deployment("p", "c-test", "test", 3, 0),
      Deployment("p", "d-elsewhere", "qa", 9),
  };
  // Environments as fetched: descending.
  EXPECT_EQ(Table(PipelineHeaders("Pipeline Based Model"),
                  PipelineRows("r", deployments, {"test", "stage", "prod"})),
            "REALM   PROJECT   PIPELINE      VERSION   SIZE   REPLICA   USED-TEST-LICENSES   "
            "USED-PROD-LICENSES   ENVIRONMENT\n"
            "---     ---       ---           ---       ---    ---       ---                  "
            "---                  ---\n"
            "r       p         a-prod        1.0       S      1         0                    "
            "5                    prod\n"
            "r       p         b-stage       1.0       S      1         7                    "
            "0                    stage\n"
            "r       p         c-test        1.0       S      -         3                    "
            "0                    test\n"
            "r       p         d-elsewhere   1.0       S      1         0                    "
            "0                    qa\n");
  // Without "prod" among the realm's environments the prod column is never set.
  EXPECT_EQ(Table(PipelineHeaders("Subscription Based Model"),
                  PipelineRows("r", {Deployment("p", "a", "prod", 5)}, {"test"})),
            "REALM   PROJECT   PIPELINE   VERSION   SIZE   REPLICA   USED-TEST-RTU   "
            "USED-PROD-RTU   ENVIRONMENT\n"
            "---     ---       ---        ---       ---    ---       ---             "
            "---             ---\n"
            "r       p         a          1.0       S      1         0               "
            "-               prod\n");
  // An empty list still has to be valid JSON, so it prints [] where the table form prints nothing.
  EXPECT_EQ(Table(PipelineHeaders("Pipeline Based Model"), PipelineRows("r", {}, {"test"}), true),
            "[]\n");
  EXPECT_EQ(Table(PipelineHeaders("Pipeline Based Model"), PipelineRows("r", {}, {"test"})), "");
}

TEST(PipelineView, JsonRowsHoldTextsAndTheReplicaNumber) {
  // The realm has just "prod", so no test usage is set and the key UsedLicensesTest is missing
  // from the JSON instead of being null or 0. The usage of 0 is the text "0", while the replica
  // count stays a number.
  const output::Values rows = PipelineRows("r", {Deployment("p", "a", "prod", 0, 2)}, {"prod"});
  EXPECT_EQ(Table(PipelineHeaders("Pipeline Based Model"), rows, true),
            "[\n"
            "  {\n"
            "    \"Environment\": \"prod\",\n"
            "    \"PipelineName\": \"a\",\n"
            "    \"ProjectName\": \"p\",\n"
            "    \"Realm\": \"r\",\n"
            "    \"Replica\": 2,\n"
            "    \"Size\": \"S\",\n"
            "    \"UsedLicensesProd\": \"0\",\n"
            "    \"Version\": \"1.0\"\n"
            "  }\n"
            "]\n");
}

}  // namespace
}  // namespace lumetra::licenses
