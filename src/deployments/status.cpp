/*
 * Translates between status keys and labels by scanning StatusAvailable in order, where the first
 * match wins.
 */
#include "deployments/status.h"

namespace lumetra::deployments {

std::string StatusLabel(std::string_view status_key) {
  for (const StatusEntry& status : StatusAvailable) {
    if (status.key == status_key) return std::string(status.label);
  }
  return {};
}

std::optional<std::string> StatusFilterKey(std::string_view label) {
  for (const StatusEntry& status : StatusAvailable) {
    // The flag matters for "Deployed", which two entries share: SERVICE_ACTIVE is returned, and
    // NEW is not offered to the filter.
    if (status.shown_in_filters && status.label == label) return std::string(status.key);
  }
  return std::nullopt;
}

std::vector<std::string> FilterLabels() {
  std::vector<std::string> labels;
  for (const StatusEntry& status : StatusAvailable) {
    if (status.shown_in_filters) labels.emplace_back(status.label);
  }
  return labels;
}

}  // namespace lumetra::deployments
