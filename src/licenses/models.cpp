/*
 * Holds the licence plans as a table of data, so that the views look a plan up by its exact name
 * and need no branch per model. The three column builders pair a row key and a header with a
 * function that reads the value from a LicenseResponse. They run once, when the table is first
 * used, and the functions they store are called later, for the answer at hand.
 * validateLicenseModel uses the same lookup to end the run for a plan that is not in the table.
 */
#include "licenses/models.h"

#include <cstdint>
#include <ostream>

#include "app/run_ended.h"
#include "util/strings.h"

namespace lumetra::licenses {
namespace {

// One column per reported environment: key `key_prefix` + "Test", header
// "<title_prefix>TEST<title_suffix>".
void AddPerEnvironment(
    std::vector<RealmColumn>& columns, const std::string& key_prefix,
    const std::string& title_prefix, const std::string& title_suffix,
    const std::function<json::Json(const LicenseResponse&, const char*)>& value) {
  // The stored function outlives this call, so it copies `value` and the `environment` pointer,
  // which points to a string literal. With "UsedPipelines", "USED-" and "-PIPELINES", "test" gives
  // the key "UsedPipelinesTest" and the title "USED-TEST-PIPELINES".
  for (const char* environment : kReportedEnvironments) {
    const EnvironmentNameForms e = formatEnvironmentName(environment);
    columns.push_back(
        {key_prefix + e.capitalised, title_prefix + e.upper + title_suffix,
         [value, environment](const LicenseResponse& r) { return value(r, environment); }});
  }
}

std::vector<RealmColumn> SubscriptionColumns() {
  // The contracted pipelines are a single column, read from the "test" environment's subscription.
  std::vector<RealmColumn> columns = {
      {"ContractedPipelines", "CONTRACTED-PIPELINES", [](const LicenseResponse& r) {
         return json::Json(
             r.subscription_based_model.Environment("test").subscription.allowed_pipeline);
       }}};
  AddPerEnvironment(
      columns, "UsedPipelines", "USED-", "-PIPELINES", [](const LicenseResponse& r, const char* e) {
        return json::Json(r.subscription_based_model.Environment(e).subscription.used_pipeline);
      });
  // Written out instead of calling AddPerEnvironment twice, because that would group the columns
  // by kind. Here the contracted and used RTU of "test" stand side by side, followed by the same
  // pair for "prod".
  for (const char* environment : kReportedEnvironments) {
    const EnvironmentNameForms e = formatEnvironmentName(environment);
    columns.push_back({"ContractedLicenses" + e.capitalised, "CONTRACTED-" + e.upper + "-RTU",
                       [environment](const LicenseResponse& r) {
                         return json::Json(
                             r.subscription_based_model.Environment(environment).rtu.allowed_rtu);
                       }});
    columns.push_back({"UsedRtu" + e.capitalised, "USED-" + e.upper + "-RTU",
                       [environment](const LicenseResponse& r) {
                         return json::Json(
                             r.subscription_based_model.Environment(environment).rtu.used_rtu);
                       }});
  }
  return columns;
}

std::vector<RealmColumn> CapacityColumns() {
  const auto contracted = [](const LicenseResponse& r) {
    return json::Json(r.capacity_based_model.licenses);
  };
  // Both contracted columns of this plan, pipelines and credits, read the same `licenses` figure.
  std::vector<RealmColumn> columns = {{"ContractedPipelines", "CONTRACTED-PIPELINES", contracted}};
  AddPerEnvironment(columns, "UsedPipelines", "USED-", "-PIPELINES",
                    [](const LicenseResponse& r, const char* e) {
                      return json::Json(r.capacity_based_model.Environment(e).used_pipeline);
                    });
  columns.push_back({"ContractedCredits", "CONTRACTED-CREDITS", contracted});
  AddPerEnvironment(columns, "UsedCredits", "USED-", "-CREDITS",
                    [](const LicenseResponse& r, const char* e) {
                      return json::Json(r.capacity_based_model.Environment(e).licenses_deployed);
                    });
  return columns;
}

std::vector<RealmColumn> PipelineColumns() {
  const auto contracted = [](const LicenseResponse& r) {
    return json::Json(r.pipeline_based_model.licenses);
  };
  std::vector<RealmColumn> columns = {{"ContractedPipelines", "CONTRACTED-PIPELINES", contracted}};
  AddPerEnvironment(columns, "UsedPipelines", "USED-", "-PIPELINES",
                    [](const LicenseResponse& r, const char* e) {
                      return json::Json(r.pipeline_based_model.Environment(e).used_pipeline);
                    });
  columns.push_back({"ContractedLicenses", "CONTRACTED-LICENSES", contracted});
  // Used licences are derived: 10 contracted with 3 available gives 7. The cast comes before the
  // subtraction so that narrower fields are subtracted in 64 bits.
  columns.push_back({"UsedLicenses", "USED-LICENSES", [](const LicenseResponse& r) {
                       return json::Json(
                           static_cast<std::int64_t>(r.pipeline_based_model.licenses) -
                           r.pipeline_based_model.licenses_available);
                     }});
  return columns;
}

const std::vector<Plan>& Plans() {
  // A function-local static is built on the first call and not changed afterwards, so the
  // addresses FindPlan hands out stay valid between calls.
  static const std::vector<Plan> plans = {
      {kPipelineBasedModel, kPipelineBasedModel, true, PipelineColumns()},
      // The Unbundle model is the Subscription model under an older name.
      {kUnbundleBasedModel, kSubscriptionBasedModel, false, SubscriptionColumns()},
      {kSubscriptionBasedModel, kSubscriptionBasedModel, false, SubscriptionColumns()},
      {kCapacityBasedModel, kCapacityBasedModel, true, CapacityColumns()},
  };
  return plans;
}

}  // namespace

// The match is exact, including case and spaces. Callers must handle nullptr, which the
// consumption model also gets, having no entry in the table.
const Plan* FindPlan(std::string_view plan_name) {
  for (const Plan& plan : Plans()) {
    if (plan.name == plan_name) return &plan;
  }
  return nullptr;
}

void validateLicenseModel(Context& ctx, const std::string& plan_name) {
  if (FindPlan(plan_name) != nullptr) return;
  EndWith(ctx,
          plan_name == kConsumptionBasedModel
              ? "We'll release the consumption-based model report in lumetraCTL soon. Stay tuned!"
              : "Please contact Lumetra customer support.",
          0);
}

EnvironmentNameForms formatEnvironmentName(std::string_view environment) {
  EnvironmentNameForms forms;
  forms.upper = util::ToUpper(environment);
  forms.capitalised = util::ToLower(environment);
  // Lower-casing the whole name first makes "tEST" come out as "Test". The check keeps an empty
  // name from being indexed.
  if (!forms.capitalised.empty()) forms.capitalised[0] = forms.upper[0];
  return forms;
}

}  // namespace lumetra::licenses
