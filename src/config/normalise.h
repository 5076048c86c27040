#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/account_layouts.h"
#include "config/configuration.h"
#include "util/error.h"

// Bringing the accounts of config.json to the current layout, without touching any file: the
// migration reads the file, normalises its text and writes the result back only when it changed.
namespace lumetra::config {

struct NormalisedAccounts {
  std::vector<Configuration> accounts;  // every one with an auth ID
  std::string text;                     // the accounts in the account-file form
  bool changed = false;                 // `text` differs from the text read
};

// Reads `account_file` in the first layout (`kOld`) or in the intermediate or current one (any
// other value) and gives the current-layout list:
// - first layout: realm as current and only available realm, "current" as the active mark, auth
//   IDs "account-<position>". Errors: "Error parsing config file: <fault>" when the text is no list
//   of current-layout accounts either, "Error parsing old config file: <fault>".
// - later layouts: the auth ID is "authId", else "accountId", else the next generated one after
//   the highest of both; "accountId" and unknown members are dropped, "null" becomes "[]". Error:
//   "Error parsing config file: <fault>".
Result<NormalisedAccounts> Normalise(std::string_view account_file, AccountFileLayout layout);

// Gives every account without an auth ID the next generated one, in list order, after the highest
// number among the others; returns how many it gave.
std::size_t GiveMissingAuthIds(std::vector<Configuration>& accounts);

}  // namespace lumetra::config
