#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::deployments {

// One deployment status as the platform names it, the label users see, and whether
// `get deployment --status` takes the label (two keys share "Deployed": the filter sends the
// first).
struct StatusEntry {
  std::string_view key;
  std::string_view label;
  bool shown_in_filters;
};

// Every status the listing, the filter, its completion and its help know, in the order the help
// lists them.
inline constexpr std::array<StatusEntry, 10> StatusAvailable = {{
    {"SERVICE_ACTIVE", "Deployed", true},
    {"SERVICE_ERROR", "Error", true},
    {"DELETING", "Deleting", true},
    {"REDEPLOY", "Redeploy", true},
    {"STARTING", "Starting", true},
    {"SERVICE_ACTIVE_BUT_DEGRADED", "Degraded", true},
    {"ROLLBACKED", "Rollback", false},
    {"NEW", "Deployed", false},
    {"RESTORED", "Restored", false},
    {"NOT_DEPLOYED", "Not deployed", false},
}};

// The label of a status key; empty for a key the table does not hold.
std::string StatusLabel(std::string_view status_key);

// The key that the filter sends for a label typed by the user (exact, case-sensitive), or nothing
// when the filter does not take that label.
std::optional<std::string> StatusFilterKey(std::string_view label);

// The labels the filter takes, in the table's order.
std::vector<std::string> FilterLabels();

}  // namespace lumetra::deployments
