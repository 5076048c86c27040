/*
 * Locates, reads, encodes and writes the account file and picks the account a run works with.
 * Paths are built from the directory GetConfigPath gives, whose closing separator AccountFilePath
 * relies on. A sequence that changes accounts reads with ReadAccountsToUpdate, edits the list and
 * hands it whole to WriteAccounts. ReadAccounts suits pure readers, because it turns a fault into
 * an empty list, and writing that back would drop the accounts. LoadConfig copies the chosen
 * account's fields into the context.
 */
#include "config/store.h"

#include <ostream>

#include "app/run_ended.h"
#include "config/store_system.h"
#include "json/decode.h"
#include "output/json_writer.h"
#include "util/files.h"
#include "util/paths.h"

namespace lumetra::config {

std::string GetConfigPath(const Settings& settings) {
  if (settings.lumetractl_path && !settings.lumetractl_path->empty()) {
    std::string dir = *settings.lumetractl_path;
    if (!util::IsPathSeparator(dir.back())) dir += util::kPathSeparator;
    return dir;
  }
  std::string dir = HomeDirectory(settings);
  // Homes of /home/u/ and /home/u both give /home/u/.lumetractl/; a home of / shrinks to nothing
  // here and gives /.lumetractl/.
  if (!dir.empty() && util::IsPathSeparator(dir.back())) dir.pop_back();
  return dir + util::kPathSeparator + ".lumetractl" + util::kPathSeparator;
}

std::string AccountFilePath(const std::string& config_dir) {
  return config_dir + "config.json";
}

std::string VersionFilePath(const std::string& config_dir) {
  // config_dir already ends with a separator, so the joined text has two in a row until it is
  // cleaned.
  return util::CleanPath(config_dir + util::kPathSeparator + ".config_version");
}

std::vector<Configuration> ReadAccounts(const std::string& config_dir) {
  Result<std::string> content = util::ReadRegularFile(AccountFilePath(config_dir));
  if (!content) return {};
  return DecodeAccounts(*content);
}

Result<std::vector<Configuration>> ReadAccountsToUpdate(const std::string& config_dir) {
  const std::string path = AccountFilePath(config_dir);
  // Asked before reading, because a failed read alone would not tell a missing file, which is a
  // fresh start, from one that is there but cannot be opened.
  if (NothingAt(path)) {
    return std::vector<Configuration>{};  // no file, or not even its directory: nothing to lose
  }
  Result<std::string> content = util::ReadRegularFile(path);
  if (!content) {
    return Error::Wrap("the account file " + path + " cannot be read, so it is left unchanged: ",
                       content.error());
  }
  // Empty text is not valid JSON, yet it holds no account that a later write could lose, so it
  // counts as an empty list.
  if (content->empty()) return std::vector<Configuration>{};
  Result<std::vector<Configuration>> accounts =
      json::DecodeList<Configuration>(*content, Configuration::kTypeName);
  if (!accounts) {
    return Error::Wrap("the account file " + path + " cannot be decoded, so it is left unchanged: ",
                       accounts.error());
  }
  return accounts;
}

// Keeps the list order. Normalise compares this text with the file's, so a change of form here
// makes files in the earlier form count as changed.
std::string EncodeAccounts(const std::vector<Configuration>& accounts) {
  json::OrderedJson list = json::OrderedJson::array();
  for (const Configuration& account : accounts) list.push_back(account.ToJson());
  return output::WriteJson(list, output::JsonLayout::kAccountFile);
}

MaybeError WriteAccounts(const std::string& config_dir,
                         const std::vector<Configuration>& accounts) {
  return util::WriteFileAtomically(AccountFilePath(config_dir), EncodeAccounts(accounts));
}

std::vector<Configuration> DecodeAccounts(const std::string& content) {
  Result<std::vector<Configuration>> accounts =
      json::DecodeList<Configuration>(content, Configuration::kTypeName);
  if (!accounts) return {};
  return std::move(accounts).value();
}

bool MarkFirstActiveWhenNoneIs(std::vector<Configuration>& accounts) {
  if (accounts.empty()) return false;
  for (const Configuration& account : accounts) {
    if (account.active) return false;
  }
  accounts.front().active = true;
  return true;
}

Result<Configuration> CheckConfigIsList(const std::vector<Configuration>& accounts) {
  for (const Configuration& account : accounts) {
    if (account.active) return account;
  }
  if (accounts.empty()) return Error(kNoConfiguration);
  return accounts.front();
}

void LoadConfig(Context& ctx, const std::vector<Configuration>& accounts) {
  Result<Configuration> active = CheckConfigIsList(accounts);
  // Without an account, ctx.account keeps what it held before.
  if (!active) return;
  ctx.account = Credentials{.apikey = active->apikey,
                            .authorization = active->jwt,
                            .user_email = active->email,
                            .url = active->endpoint,
                            .realm = active->current_realm};
}

}  // namespace lumetra::config
