#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/model.h"

namespace lumetra::sim {

// The login that `issue-account` hands out by default: an administrator of every realm.
inline constexpr const char* kDemoEmail = "ada.lovelace@acme.example";
inline constexpr const char* kMainRealm = "acme";

// Sizes and environments the runtime offers for every pipeline.
inline const std::vector<std::string> kEnvironments = {"test", "prod"};
inline const std::vector<std::string> kSizes = {"small", "medium", "large"};

// Runtime units one replica of a size takes.
std::int64_t RtuPerReplica(const std::string& size_name);

// The realms of the simulated platform, filled with sample data from a fixed seed. `size` is the
// number of deployments of the main realm's test environment (at least 4); users, credentials,
// pipelines and the other realms grow with it. Times are spread over the weeks before `anchor`
// (epoch milliseconds).
std::vector<Realm> SeedRealms(std::int64_t size, std::int64_t anchor);

}  // namespace lumetra::sim
