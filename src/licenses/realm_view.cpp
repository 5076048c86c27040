#include <cstdint>
#include <ostream>

#include "licenses/models.h"
#include "licenses/reports.h"
#include "platform/request.h"
#include "util/run_ended.h"

namespace lumetra::licenses {
namespace {

constexpr const char* kEnvironments[] = {"test", "prod"};

std::string Shown(const std::string& plan_name) {
  return plan_name == kUnbundleBasedModel ? kSubscriptionBasedModel : plan_name;
}

}  // namespace

output::Headers RealmHeaders(const std::string& plan_name) {
  output::Headers headers = {{{"realm", "REALM"}},
                             {{"planName", "MODEL"}},
                             {{"ContractedPipelines", "CONTRACTED-PIPELINES"}}};
  for (const char* environment : kEnvironments) {
    const EnvironmentNameForms e = formatEnvironmentName(environment);
    headers.push_back({{"UsedPipelines" + e.capitalised, "USED-" + e.upper + "-PIPELINES"}});
  }
  if ((ModelBit(plan_name) & kSubscriptionFamilyMask) != 0) {
    for (const char* environment : kEnvironments) {
      const EnvironmentNameForms e = formatEnvironmentName(environment);
      headers.push_back({{"ContractedLicenses" + e.capitalised, "CONTRACTED-" + e.upper + "-RTU"}});
      headers.push_back({{"UsedRtu" + e.capitalised, "USED-" + e.upper + "-RTU"}});
    }
  } else if (plan_name == kCapacityBasedModel) {
    headers.push_back({{"ContractedCredits", "CONTRACTED-CREDITS"}});
    for (const char* environment : kEnvironments) {
      const EnvironmentNameForms e = formatEnvironmentName(environment);
      headers.push_back({{"UsedCredits" + e.capitalised, "USED-" + e.upper + "-CREDITS"}});
    }
  } else if (plan_name == kPipelineBasedModel) {
    headers.push_back({{"ContractedLicenses", "CONTRACTED-LICENSES"}});
    headers.push_back({{"UsedLicenses", "USED-LICENSES"}});
  }
  return headers;
}

output::Value RealmRow(const std::string& realm, const LicenseResponse& licenses) {
  const std::string& plan = licenses.plan_name;
  output::Value row = {{"realm", realm}, {"planName", Shown(plan)}};
  if ((ModelBit(plan) & kSubscriptionFamilyMask) != 0) {
    const SubscriptionModel& model = licenses.subscription_based_model;
    row["ContractedPipelines"] = model.Environment("test").subscription.allowed_pipeline;
    for (const char* environment : kEnvironments) {
      const EnvironmentNameForms e = formatEnvironmentName(environment);
      const SubscriptionEnvironment figures = model.Environment(environment);
      row["UsedPipelines" + e.capitalised] = figures.subscription.used_pipeline;
      row["ContractedLicenses" + e.capitalised] = figures.rtu.allowed_rtu;
      row["UsedRtu" + e.capitalised] = figures.rtu.used_rtu;
    }
  } else if (plan == kCapacityBasedModel || plan == kPipelineBasedModel) {
    const CapacityModel& model =
        plan == kCapacityBasedModel ? licenses.capacity_based_model : licenses.pipeline_based_model;
    row["ContractedPipelines"] = model.licenses;
    for (const char* environment : kEnvironments) {
      const EnvironmentNameForms e = formatEnvironmentName(environment);
      const CapacityEnvironment figures = model.Environment(environment);
      row["UsedPipelines" + e.capitalised] = figures.used_pipeline;
      if (plan == kCapacityBasedModel)
        row["UsedCredits" + e.capitalised] = figures.licenses_deployed;
    }
    if (plan == kCapacityBasedModel) {
      row["ContractedCredits"] = model.licenses;
    } else {
      row["ContractedLicenses"] = model.licenses;
      row["UsedLicenses"] = static_cast<std::int64_t>(model.licenses) -
                            static_cast<std::int64_t>(model.licenses_available);
    }
  }
  return row;
}

void GetLicenses(Context& ctx, bool as_json) {
  const std::string url = ctx.credentials.url + "/runtime/realms/" + ctx.credentials.realm +
                          "/info/license?environment=all";
  Result<LicenseResponse> licenses =
      platform::FetchAndParseResponse<LicenseResponse>(ctx, "GET", url);
  if (!licenses) {
    ctx.out << licenses.error().message() << "\n";
    EndRun(1);
  }
  validateLicenseModel(ctx, licenses->plan_name);
  (void)output::PrintValues(ctx.out, RealmHeaders(licenses->plan_name),
                            RealmRow(ctx.credentials.realm, *licenses), {}, as_json);
}

}  // namespace lumetra::licenses
