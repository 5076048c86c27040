#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/context.h"

namespace lumetra::licenses {

// The names in the order asked for: "ASC" ascending and "DESC" descending by bytes; any other
// order (also "asc") keeps the given order.
void SortEnvironmentNames(std::vector<std::string>& names, std::string_view order);

// The current realm's environment names, sorted by `order` (see SortEnvironmentNames). A failed
// request prints the request layer's message, an undecodable answer "Error parsing environments
// ProjectsResponse: " and the reader's description; both end the run with status 1.
std::vector<std::string> GetEnvironments(Context& ctx, std::string_view order);

}  // namespace lumetra::licenses
