#pragma once

#include <cstdint>
#include <string>

#include "app/context.h"
#include "util/error.h"

namespace lumetra::deployments {

// A replica count typed on the command line: an optional sign, then decimal digits, nothing
// else. The error names the flag and the rejected text, and says "invalid syntax" or "value out
// of range".
Result<std::int64_t> ParseReplicaCount(const std::string& flag, const std::string& text);

// Checks --minReplicas/--maxReplicas. When either is given, `replicas` is cleared (the pair
// replaces it). A broken rule prints its message and ends the run with status 1.
void checkIfReplicasConfigsAreValid(Context& ctx, std::string& replicas,
                                    const std::string& min_replicas,
                                    const std::string& max_replicas);

}  // namespace lumetra::deployments
