/*
 * Shows the licence figures of the current realm as a single row. RealmHeaders and RealmRow look
 * up the same plan and walk the same column list, so a column added to the plan appears in both
 * with a matching key.
 */
#include <ostream>

#include "app/run_ended.h"
#include "licenses/models.h"
#include "licenses/reports.h"
#include "platform/request.h"

namespace lumetra::licenses {

output::Headers RealmHeaders(const std::string& plan_name) {
  output::Headers headers = {{{"realm", "REALM"}}, {{"planName", "MODEL"}}};
  if (const Plan* plan = FindPlan(plan_name)) {
    for (const RealmColumn& column : plan->realm_columns)
      headers.push_back({{column.key, column.title}});
  }
  return headers;
}

output::Value RealmRow(const std::string& realm, const LicenseResponse& licenses) {
  const Plan* plan = FindPlan(licenses.plan_name);
  // A known plan is shown under its display name, so "Unbundle Based Model" reads "Subscription
  // Based Model". Other names are shown as received, with no further columns.
  output::Value row = {{"realm", realm},
                       {"planName", plan != nullptr ? plan->shown_as : licenses.plan_name}};
  if (plan != nullptr) {
    for (const RealmColumn& column : plan->realm_columns) row[column.key] = column.value(licenses);
  }
  return row;
}

void GetLicenses(Context& ctx, bool as_json) {
  Result<LicenseResponse> licenses = platform::FetchAndParseResponse<LicenseResponse>(
      ctx, {"GET",
            platform::RuntimePath(ctx.credentials().realm, {"info", "license"}),
            {{"environment", "all"}}});
  OrEnd(ctx, licenses, 1);
  // Must follow OrEnd, since the plan name exists only in a decoded answer.
  validateLicenseModel(ctx, licenses->plan_name);
  (void)output::PrintValues(ctx.out, RealmHeaders(licenses->plan_name),
                            RealmRow(ctx.credentials().realm, *licenses), {}, as_json);
}

}  // namespace lumetra::licenses
