#pragma once

#include <string>
#include <vector>

#include "app/context.h"
#include "output/printer.h"

namespace lumetra::users {

// One table row per service key (byte order): the C/R/U/D letters and the shortened specific
// scopes.
output::Values PermissionRows(const std::vector<std::string>& scopes);

// Finds the user by e-mail and prints their permissions (summary table, raw list or JSON). Ends
// the run with status 1 on every failure.
void GetUserPermissions(Context& ctx, const std::string& email, bool archived, bool as_list,
                        bool as_json);

}  // namespace lumetra::users
