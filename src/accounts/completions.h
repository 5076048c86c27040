#pragma once

#include <string>
#include <vector>

#include "app/context.h"

// What shell completion offers from the account file. Both only read it: completion never
// rewrites the file, and a file that cannot be read offers nothing.
namespace lumetra::accounts {

// The auth IDs of the stored accounts, in the file's order.
std::vector<std::string> StoredAuthIds(const Context& ctx);

// The available realms of the active account (the first one when none is marked).
std::vector<std::string> ActiveAccountRealms(const Context& ctx);

}  // namespace lumetra::accounts
