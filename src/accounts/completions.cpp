/*
 * Turns the stored account list into plain word lists, reading without the account-file lock and
 * printing nothing.
 */
#include "accounts/completions.h"

#include "config/store.h"

namespace lumetra::accounts {

std::vector<std::string> StoredAuthIds(const Context& ctx) {
  std::vector<std::string> ids;
  for (const config::Configuration& account : config::ReadAccounts(ctx.config_dir)) {
    if (!account.auth_id.empty()) ids.push_back(account.auth_id);
  }
  return ids;
}

std::vector<std::string> ActiveAccountRealms(const Context& ctx) {
  std::vector<config::Configuration> accounts = config::ReadAccounts(ctx.config_dir);
  for (const config::Configuration& account : accounts) {
    // An active account without a realm list offers nothing; the first account is used only when
    // none is active.
    if (account.active) return account.available_realms.value_or(std::vector<std::string>{});
  }
  if (!accounts.empty()) {
    return accounts.front().available_realms.value_or(std::vector<std::string>{});
  }
  return {};
}

}  // namespace lumetra::accounts
