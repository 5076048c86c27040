#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace lumetra::deployments {

// The platform's deployment status keys and the labels shown to users. Two keys share
// "Deployed".
inline const std::map<std::string, std::string, std::less<>>& StatusAvailable() {
  static const std::map<std::string, std::string, std::less<>> labels = {
      {"SERVICE_ACTIVE", "Deployed"}, {"SERVICE_ERROR", "Error"},
      {"DELETING", "Deleting"},       {"REDEPLOY", "Redeploy"},
      {"STARTING", "Starting"},       {"SERVICE_ACTIVE_BUT_DEGRADED", "Degraded"},
      {"ROLLBACKED", "Rollback"},     {"NEW", "Deployed"},
      {"RESTORED", "Restored"},       {"NOT_DEPLOYED", "Not deployed"},
  };
  return labels;
}

// The label of a status key; empty for a key the table does not hold.
inline std::string StatusLabel(std::string_view status_key) {
  const auto& labels = StatusAvailable();
  auto found = labels.find(status_key);
  return found != labels.end() ? found->second : std::string();
}

}  // namespace lumetra::deployments
