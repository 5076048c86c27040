#pragma once

#include <string>
#include <vector>

#include "app/context.h"
#include "licenses/records.h"
#include "output/printer.h"
#include "util/error.h"

// The realm's licence consumption: the realm as a whole, one row per project, one row per
// deployed pipeline. Each operation prints a table or JSON, prints its own failures and ends the
// run with status 1 on a failed request or an undecodable answer.
namespace lumetra::licenses {

void GetLicenses(Context& ctx, bool as_json);
void GetLicenseByProject(Context& ctx, bool as_json);
void GetLicenseByPipeline(Context& ctx, bool as_json);

// The columns and the one row of the realm view for a known plan; counts stay integers.
output::Headers RealmHeaders(const std::string& plan_name);
output::Value RealmRow(const std::string& realm, const LicenseResponse& licenses);

// The per-project view. A usage member that is missing or null counts as 0; one that is not a
// number, or too large to count, is an error.
output::Headers ProjectHeaders(const std::string& plan_name);
Result<output::Values> ProjectRows(const std::string& realm, const ProjectsResponse& projects);

// The per-pipeline view: projects and, inside each, pipelines by lower-case name; the usage of a
// deployment in "prod" under the prod column, in any other of the realm's environments under the
// test column.
output::Headers PipelineHeaders(const std::string& plan_name);
output::Values PipelineRows(const std::string& realm,
                            const std::vector<PipelineDeployment>& deployments,
                            const std::vector<std::string>& environment_names);

}  // namespace lumetra::licenses
