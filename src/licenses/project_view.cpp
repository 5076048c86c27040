/*
 * Builds the per-project report from one licence answer that carries both the plan name and the
 * projects. The projects stay generic JSON, so ProjectRows checks the usage members itself,
 * through Usage, and returns the first error in place of the rows. GetLicenseByProject checks the
 * plan before it reads them, and prints after the whole set has been built, so a bad member leaves
 * no partial table.
 */
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "app/run_ended.h"
#include "licenses/models.h"
#include "licenses/reports.h"
#include "platform/request.h"

namespace lumetra::licenses {
namespace {

// Whole numbers up to 2^53 are exact in the platform's floating-point values; sums of two stay
// far inside 64 bits.
constexpr double kLargestUsage = 9007199254740992.0;

// A usage member cut toward zero: missing or null counts as 0.
Result<std::int64_t> Usage(const json::Json& project, const std::string& key) {
  auto member = project.find(key);
  if (member == project.end() || member->is_null()) return std::int64_t{0};
  if (!member->is_number()) {
    return Error("cannot decode " + std::string(json::KindName(*member)) +
                 " into field ProjectsInformation.projects." + key + " of type float64");
  }
  // Cutting drops the fraction on either side of zero: 2.9 gives 2 and -2.9 gives -2.
  const double cut = std::trunc(member->get<double>());
  // Checked before the cast, because converting a double that does not fit into an integer is
  // undefined. The negated comparison also rejects NaN, for which `<=` is false.
  if (!(std::fabs(cut) <= kLargestUsage)) {
    return Error("number " + member->dump() + " in ProjectsInformation.projects." + key +
                 " is out of range");
  }
  return static_cast<std::int64_t>(cut);
}

// The project's name as a generic value: numbers are floating point, as in the platform's maps.
json::Json AsGeneric(const json::Json& value) {
  // An integer 7 becomes the floating-point 7.0. Arrays and objects are converted through their
  // nested values, while strings, booleans and null pass unchanged.
  if (value.is_number()) return value.get<double>();
  if (value.is_array() || value.is_object()) {
    json::Json copy = value;
    for (auto& item : copy) item = AsGeneric(item);
    return copy;
  }
  return value;
}

}  // namespace

output::Headers ProjectHeaders(const std::string& plan_name) {
  const Plan* plan = FindPlan(plan_name);
  const bool licences = plan != nullptr && plan->counts_licences;
  output::Headers headers = {
      {{"Realm", "REALM"}}, {{"ProjectName", "PROJECT"}}, {{"TotalPipelines", "TOTAL-PIPELINES"}}};
  for (const char* environment : kReportedEnvironments) {
    const EnvironmentNameForms e = formatEnvironmentName(environment);
    headers.push_back(
        {{"UsedLicenses" + e.capitalised, "USED-" + e.upper + (licences ? "-LICENSES" : "-RTU")}});
  }
  return headers;
}

Result<output::Values> ProjectRows(const std::string& realm, const ProjectsResponse& projects) {
  output::Values rows;
  for (const json::Json& project : projects.projects_information.projects) {
    // The row always holds the project's "name"; a project without one has a null cell, which
    // the table shows as "-" and JSON as null.
    output::Value row = {{"Realm", realm}, {"ProjectName", nullptr}};
    // An entry that is not an object still gets a row, with a null name and usage of "0".
    if (project.is_object()) {
      if (auto name = project.find("name"); name != project.end()) {
        row["ProjectName"] = AsGeneric(*name);
      }
    }
    std::int64_t total_pipelines = 0;
    for (const char* environment : kReportedEnvironments) {
      const EnvironmentNameForms e = formatEnvironmentName(environment);
      std::int64_t pipeline_usage = 0, rtu_usage = 0;
      if (project.is_object()) {
        // The member name is built from the capitalised form, as in "pipelineUsageTest" and
        // "rtuUsageProd".
        Result<std::int64_t> pipelines = Usage(project, "pipelineUsage" + e.capitalised);
        if (!pipelines) return pipelines.error();
        Result<std::int64_t> rtu = Usage(project, "rtuUsage" + e.capitalised);
        if (!rtu) return rtu.error();
        pipeline_usage = *pipelines;
        rtu_usage = *rtu;
      }
      row["UsedLicenses" + e.capitalised] = std::to_string(rtu_usage);
      // Values are cut before they are added: 2.7 in test and 1.5 in prod make 2 + 1 = 3, not 4.
      total_pipelines += pipeline_usage;
    }
    row["TotalPipelines"] = std::to_string(total_pipelines);
    rows.push_back(std::move(row));
  }
  return rows;
}

void GetLicenseByProject(Context& ctx, bool as_json) {
  Result<ProjectsResponse> projects = platform::FetchAndParseResponse<ProjectsResponse>(
      ctx, {"GET",
            platform::RuntimePath(ctx.credentials().realm, {"info", "license"}),
            {{"projectsInformation", "true"}, {"environment", "all"}}});
  OrEnd(ctx, projects, 1);
  validateLicenseModel(ctx, projects->plan_name);
  Result<output::Values> rows = ProjectRows(ctx.credentials().realm, *projects);
  OrEnd(ctx, rows, "failed to parse response: ", 1);
  (void)output::PrintValues(ctx.out, ProjectHeaders(projects->plan_name), *rows, {}, as_json);
}

}  // namespace lumetra::licenses
