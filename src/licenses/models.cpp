#include "licenses/models.h"

#include <ostream>

#include "util/run_ended.h"
#include "util/strings.h"

namespace lumetra::licenses {

const std::map<std::string, int, std::less<>>& validModels() {
  static const std::map<std::string, int, std::less<>> models = {
      {kPipelineBasedModel, 1},
      {kUnbundleBasedModel, 2},
      {kSubscriptionBasedModel, 4},
      {kCapacityBasedModel, 8},
  };
  return models;
}

int ModelBit(std::string_view plan_name) {
  auto found = validModels().find(plan_name);
  return found != validModels().end() ? found->second : 0;
}

void validateLicenseModel(Context& ctx, const std::string& plan_name) {
  if (ModelBit(plan_name) != 0) return;
  if (plan_name == kConsumptionBasedModel) {
    ctx.out << "We'll release the consumption-based model report in lumetraCTL soon. Stay tuned!\n";
  } else {
    ctx.out << "Please contact Lumetra customer support.\n";
  }
  EndRun(0);
}

EnvironmentNameForms formatEnvironmentName(std::string_view environment) {
  EnvironmentNameForms forms;
  forms.upper = util::ToUpper(environment);
  forms.capitalised = util::ToLower(environment);
  if (!forms.capitalised.empty()) forms.capitalised[0] = forms.upper[0];
  return forms;
}

}  // namespace lumetra::licenses
