/*
 * Turns the text of an account file into a list of accounts in the current layout, working in
 * memory only. Normalise picks the decoder by layout, then encodes the result again and compares
 * it with the input, which tells the caller whether a write is due. GiveMissingAuthIds fills in
 * IDs on a list that is already decoded. Where the generator is used, it sees the existing IDs of
 * the whole list before the first new one is drawn, so that new IDs also count past those further
 * down.
 */
#include "config/normalise.h"

#include <utility>

#include "config/auth_ids.h"
#include "config/store.h"
#include "json/decode.h"

namespace lumetra::config {
namespace {

Result<std::vector<Configuration>> FromFirstLayout(std::string_view text) {
  // The decoded list is dropped; this pass only decides which error text a file gets that is not
  // even a list of current-layout accounts.
  if (auto current = json::DecodeList<Configuration>(text, Configuration::kTypeName); !current) {
    return Error::Wrap("Error parsing config file: ", current.error());
  }
  Result<std::vector<OldConfig>> old = json::DecodeList<OldConfig>(text, OldConfig::kTypeName);
  if (!old) return Error::Wrap("Error parsing old config file: ", old.error());
  std::vector<Configuration> accounts;
  accounts.reserve(old->size());
  for (OldConfig& record : *old) {
    Configuration& account = accounts.emplace_back(std::move(record.account));
    account.available_realms = std::vector<std::string>{account.current_realm};
    // The account is already in the list here, so size() - 1 is its position: the first gets
    // account-0, the third account-2.
    account.auth_id = "account-" + std::to_string(accounts.size() - 1);
  }
  return accounts;
}

Result<std::vector<Configuration>> FromLaterLayout(std::string_view text) {
  Result<std::vector<ConfigWithAccountId>> records =
      json::DecodeList<ConfigWithAccountId>(text, ConfigWithAccountId::kTypeName);
  if (!records) return Error::Wrap("Error parsing config file: ", records.error());
  AuthIdGenerator ids;
  for (const ConfigWithAccountId& record : *records) {
    ids.See(record.account_id);
    ids.See(record.account.auth_id);
  }
  std::vector<Configuration> accounts;
  accounts.reserve(records->size());
  for (ConfigWithAccountId& record : *records) {
    Configuration& account = accounts.emplace_back(std::move(record.account));
    if (account.auth_id.empty()) {
      account.auth_id = record.account_id.empty() ? ids.Next() : std::move(record.account_id);
    }
  }
  return accounts;
}

}  // namespace

Result<NormalisedAccounts> Normalise(std::string_view account_file, AccountFileLayout layout) {
  Result<std::vector<Configuration>> accounts = layout == AccountFileLayout::kOld
                                                    ? FromFirstLayout(account_file)
                                                    : FromLaterLayout(account_file);
  if (!accounts) return accounts.error();
  NormalisedAccounts result;
  result.accounts = std::move(accounts).value();
  result.text = EncodeAccounts(result.accounts);
  // Compared byte for byte, so a difference in spacing alone also counts as a change.
  result.changed = result.text != account_file;
  return result;
}

std::size_t GiveMissingAuthIds(std::vector<Configuration>& accounts) {
  AuthIdGenerator ids;
  for (const Configuration& account : accounts) ids.See(account.auth_id);
  std::size_t given = 0;
  for (Configuration& account : accounts) {
    if (!account.auth_id.empty()) continue;
    account.auth_id = ids.Next();
    ++given;
  }
  return given;
}

}  // namespace lumetra::config
