#include "config/auth_ids.h"

#include <limits>
#include <optional>
#include <string_view>

#include "util/strings.h"

namespace lumetra::config {
namespace {

constexpr std::string_view kPrefix = "account-";

std::string AuthIdOf(std::int64_t number) {
  return std::string(kPrefix) + std::to_string(number);
}

// The number N of a text "account-N" (see util::ParseLeadingInt), or empty.
std::optional<std::int64_t> AccountNumber(std::string_view auth_id) {
  if (auth_id.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  return util::ParseLeadingInt(auth_id.substr(kPrefix.size()));
}

}  // namespace

void AuthIdGenerator::See(const std::string& auth_id) {
  taken_.insert(auth_id);
  if (std::optional<std::int64_t> number = AccountNumber(auth_id); number && *number > highest_) {
    highest_ = *number;
  }
}

std::string AuthIdGenerator::Next() {
  std::string id;
  if (highest_ < std::numeric_limits<std::int64_t>::max()) {
    id = AuthIdOf(highest_ + 1);
  } else {
    // Each ID seen rules out at most one number, so the search ends within taken_.size() + 1.
    for (std::int64_t number = 0; taken_.count(id = AuthIdOf(number)) > 0; ++number) {
    }
  }
  See(id);
  return id;
}

}  // namespace lumetra::config
