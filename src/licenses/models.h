#pragma once

#include <map>
#include <string>
#include <string_view>

#include "util/context.h"

// The licence models (plans) that the reports know and how they are grouped.
namespace lumetra::licenses {

inline constexpr const char* kPipelineBasedModel = "Pipeline Based Model";
inline constexpr const char* kUnbundleBasedModel = "Unbundle Based Model";
inline constexpr const char* kSubscriptionBasedModel = "Subscription Based Model";
inline constexpr const char* kCapacityBasedModel = "Capacity Based Model";
inline constexpr const char* kConsumptionBasedModel = "Consumption Based Model";

// Model name -> bit.
const std::map<std::string, int, std::less<>>& validModels();
// The Unbundle and Subscription models.
inline constexpr int kSubscriptionFamilyMask = 6;
// The Pipeline and Capacity models: their usage columns count licences, the others RTU.
inline constexpr int kLicenseCountingMask = 9;

// The bit of a known model name, 0 for any other name.
int ModelBit(std::string_view plan_name);

// Returns when a report can be made for the plan. Otherwise prints why not (the consumption
// model's release note, or the support line) and ends the run with status 0.
void validateLicenseModel(Context& ctx, const std::string& plan_name);

// "test" -> {"Test", "TEST"}.
struct EnvironmentNameForms {
  std::string capitalised;
  std::string upper;
};
EnvironmentNameForms formatEnvironmentName(std::string_view environment);

}  // namespace lumetra::licenses
