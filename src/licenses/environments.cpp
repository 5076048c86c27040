/*
 * Fetches the current realm's environments from the platform, decodes the list and returns the
 * bare names in the requested order. OrEnd follows both fallible steps, so the code after it can
 * dereference the result.
 */
#include "licenses/environments.h"

#include <algorithm>
#include <functional>
#include <ostream>

#include "app/run_ended.h"
#include "json/decode.h"
#include "licenses/records.h"
#include "platform/request.h"

namespace lumetra::licenses {

void SortEnvironmentNames(std::vector<std::string>& names, std::string_view order) {
  if (order == "ASC") {
    // Byte order puts capitals before small letters: {"test", "Dev", "prod"} becomes Dev, prod,
    // test.
    std::sort(names.begin(), names.end());
  } else if (order == "DESC") {
    std::sort(names.begin(), names.end(), std::greater<>());
  }
}

std::vector<std::string> GetEnvironments(Context& ctx, std::string_view order) {
  Result<std::string> body =
      platform::Send(ctx, {"GET", platform::DesignPath(ctx.credentials().realm, {"environments"})});
  OrEnd(ctx, body, 1);
  Result<std::vector<EnvironmentName>> environments =
      json::DecodeList<EnvironmentName>(*body, EnvironmentName::kTypeName);
  OrEnd(ctx, environments, "Error parsing environments ProjectsResponse: ", 1);
  std::vector<std::string> names;
  for (const EnvironmentName& environment : *environments) names.push_back(environment.name);
  SortEnvironmentNames(names, order);
  return names;
}

}  // namespace lumetra::licenses
