#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.h"
#include "json/parse.h"
#include "licenses/records.h"

// The licence models (plans) that the reports know, each described once: its name, how the realm
// view shows it, its columns and how the other views word their usage columns.
namespace lumetra::licenses {

inline constexpr const char* kPipelineBasedModel = "Pipeline Based Model";
inline constexpr const char* kUnbundleBasedModel = "Unbundle Based Model";
inline constexpr const char* kSubscriptionBasedModel = "Subscription Based Model";
inline constexpr const char* kCapacityBasedModel = "Capacity Based Model";
inline constexpr const char* kConsumptionBasedModel = "Consumption Based Model";

// One column of the realm view after REALM and MODEL: its row key, its header and its value.
struct RealmColumn {
  std::string key;
  std::string title;
  std::function<json::Json(const LicenseResponse&)> value;
};

struct Plan {
  std::string name;      // "planName" as the platform sends it
  std::string shown_as;  // MODEL of the realm view
  // The usage columns of the per-project and per-pipeline views count licences, else RTU.
  bool counts_licences = false;
  std::vector<RealmColumn> realm_columns;
};

// The known plans; nullptr for any other name.
const Plan* FindPlan(std::string_view plan_name);

// Returns when a report can be made for the plan. Otherwise prints why not (the consumption
// model's release note, or the support line) and ends the run with status 0.
void validateLicenseModel(Context& ctx, const std::string& plan_name);

// "test" -> {"Test", "TEST"}.
struct EnvironmentNameForms {
  std::string capitalised;
  std::string upper;
};
EnvironmentNameForms formatEnvironmentName(std::string_view environment);

// The environments the realm and per-project views always report, in order.
inline constexpr const char* kReportedEnvironments[] = {"test", "prod"};

}  // namespace lumetra::licenses
