/*
 * Builds the per-pipeline report, with one row for each deployment. GetLicenseByPipeline fetches
 * the deployments, then the licence data for its plan name, and then the environment names that
 * decide which usage cells a row gets. The plan is checked before the environments are requested,
 * so a plan without a report ends the run without that request. Headers and rows are built
 * separately and meet through their keys, which must stay the same in both.
 */
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>

#include "app/run_ended.h"
#include "licenses/environments.h"
#include "licenses/models.h"
#include "licenses/reports.h"
#include "platform/request.h"
#include "util/strings.h"

namespace lumetra::licenses {
namespace {

// Groups by project name (first appearance, answer order inside a group), then sorts the groups
// and each group's pipelines by lower-case name. Equal lower-case names keep their order.
std::vector<const PipelineDeployment*> SortedDeployments(
    const std::vector<PipelineDeployment>& deployments) {
  // The map iterates in byte order, so this list keeps the order of first appearance that the
  // stable sort needs for ties. Projects "App" and "app" are separate groups: they compare equal,
  // stay in that order and their pipelines do not mix. The result points into `deployments`, which
  // must outlive it.
  std::vector<std::string> projects;
  std::map<std::string, std::vector<const PipelineDeployment*>> groups;
  for (const PipelineDeployment& deployment : deployments) {
    // `added` is true just for the first deployment of a project, so its name enters the list
    // once.
    auto [group, added] = groups.try_emplace(deployment.project_name);
    if (added) projects.push_back(deployment.project_name);
    group->second.push_back(&deployment);
  }
  const auto by_lower_case = [](const std::string& a, const std::string& b) {
    return util::ToLower(a) < util::ToLower(b);
  };
  std::stable_sort(projects.begin(), projects.end(), by_lower_case);
  std::vector<const PipelineDeployment*> sorted;
  for (const std::string& project : projects) {
    std::vector<const PipelineDeployment*>& group = groups[project];
    std::stable_sort(group.begin(), group.end(),
                     [&](const PipelineDeployment* a, const PipelineDeployment* b) {
                       return by_lower_case(a->pipeline_name, b->pipeline_name);
                     });
    sorted.insert(sorted.end(), group.begin(), group.end());
  }
  return sorted;
}

}  // namespace

output::Headers PipelineHeaders(const std::string& plan_name) {
  const Plan* plan = FindPlan(plan_name);
  // The plan changes the wording of the titles but not the keys: "UsedLicensesTest" is titled
  // USED-TEST-LICENSES or USED-TEST-RTU. An unknown plan gets the RTU wording.
  const bool licences = plan != nullptr && plan->counts_licences;
  output::Headers headers = {
      {{"Realm", "REALM"}},     {{"ProjectName", "PROJECT"}}, {{"PipelineName", "PIPELINE"}},
      {{"Version", "VERSION"}}, {{"Size", "SIZE"}},           {{"Replica", "REPLICA"}}};
  for (const char* environment : kReportedEnvironments) {
    const EnvironmentNameForms e = formatEnvironmentName(environment);
    headers.push_back(
        {{"UsedLicenses" + e.capitalised, "USED-" + e.upper + (licences ? "-LICENSES" : "-RTU")}});
  }
  headers.push_back({{"Environment", "ENVIRONMENT"}});
  return headers;
}

output::Values PipelineRows(const std::string& realm,
                            const std::vector<PipelineDeployment>& deployments,
                            const std::vector<std::string>& environment_names) {
  output::Values rows;
  for (const PipelineDeployment* deployment : SortedDeployments(deployments)) {
    output::Value row = {
        {"Realm", realm},
        {"ProjectName", deployment->project_name},
        {"PipelineName", deployment->pipeline_name},
        {"Version", deployment->pipeline_version},
        {"Size", deployment->size},
        {"Replica", deployment->replica},
        {"Environment", deployment->environment},
    };
    // Every environment other than "prod" counts in the test column.
    std::optional<std::int64_t> test_usage;
    for (const std::string& name : environment_names) {
      // A deployment's usage counts under the name equal to its own environment and is 0 under the
      // others. With names test, prod, dev and 3 RTU in "dev", the test cell goes from "0" to "3"
      // and the prod cell is "0". A cell is written when a name for it is listed, so without
      // "prod" in the list the row has no "UsedLicensesProd".
      const std::int64_t usage = name == deployment->environment ? deployment->rtu : 0;
      if (name == "prod") {
        row["UsedLicensesProd"] = std::to_string(usage);
      } else {
        test_usage = test_usage.value_or(0) + usage;
        row["UsedLicensesTest"] = std::to_string(*test_usage);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void GetLicenseByPipeline(Context& ctx, bool as_json) {
  const std::string& realm = ctx.credentials().realm;
  Result<PipelineResponse> deployments = platform::FetchAndParseResponse<PipelineResponse>(
      ctx, {"GET", platform::RuntimePath(realm, {"projects", "deployments", "all"})});
  OrEnd(ctx, deployments, 1);
  Result<LicenseResponse> licenses = platform::FetchAndParseResponse<LicenseResponse>(
      ctx, {"GET", platform::RuntimePath(realm, {"info", "license"}), {{"environment", "all"}}});
  OrEnd(ctx, licenses, 1);
  validateLicenseModel(ctx, licenses->plan_name);
  const std::vector<std::string> environments = GetEnvironments(ctx, "DESC");
  (void)output::PrintValues(
      ctx.out, PipelineHeaders(licenses->plan_name),
      PipelineRows(ctx.credentials().realm, deployments->deployments, environments), {}, as_json);
}

}  // namespace lumetra::licenses
