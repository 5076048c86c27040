#include "config/migration.h"

#include <ostream>
#include <vector>

#include "config/account_layouts.h"
#include "config/atomic_file.h"
#include "config/auth_ids.h"
#include "config/configuration.h"
#include "config/store.h"
#include "json/decode.h"
#include "output/json_writer.h"

namespace lumetra::config {
namespace {

constexpr const char* kCurrentVersion = "2.0";

// Steps of the conversion from the first layout, from reading the file to the auth-ID check.
MaybeError ConvertOldLayout(Context& ctx) {
  const std::string& dir = ctx.config_dir;
  Result<std::string> content = ReadRegularFile(AccountFilePath(dir));
  if (!content) return Error::Wrap("Error reading config file: ", content.error());
  if (auto current = json::DecodeList<Configuration>(*content, Configuration::kTypeName);
      !current) {
    return Error::Wrap("Error parsing config file: ", current.error());
  }
  Result<std::vector<OldConfig>> old = json::DecodeList<OldConfig>(*content, OldConfig::kTypeName);
  if (!old) return Error::Wrap("Error parsing old config file: ", old.error());

  std::vector<Configuration> converted;
  converted.reserve(old->size());
  for (std::size_t i = 0; i < old->size(); ++i) {
    const OldConfig& record = (*old)[i];
    Configuration account;
    account.jwt = record.jwt;
    account.apikey = record.apikey;
    account.email = record.email;
    account.timestamp = record.timestamp;
    account.endpoint = record.endpoint;
    account.current_realm = record.realm_name;
    account.available_realms = std::vector<std::string>{record.realm_name};
    account.active = record.current;
    account.auth_id = "account-" + std::to_string(i);
    converted.push_back(std::move(account));
  }
  if (MaybeError failed = WriteAccounts(dir, converted)) {
    return Error::Wrap("Error writing updated config: ", *failed);
  }
  if (MaybeError failed = updateVersionFile(dir)) {
    return Error::Wrap("Failed to update version file: ", *failed);
  }
  if (MaybeError failed = EnsureAllConfigsHaveAuthId(ctx)) {
    return Error::Wrap("Failed to ensure all configs have authId: ", *failed);
  }
  return std::nullopt;
}

MaybeError MigrateCurrentVersion(Context& ctx) {
  if (MaybeError failed = migrateAccountIdToAuthId(ctx.config_dir)) {
    return Error::Wrap("failed to migrate from accountId to authId: ", *failed);
  }
  if (MaybeError failed = EnsureAllConfigsHaveAuthId(ctx)) {
    return Error::Wrap("failed to ensure all configs have authId: ", *failed);
  }
  return std::nullopt;
}

AccountFileLayout LayoutOnDisk(const std::string& dir) {
  Result<std::string> content = ReadRegularFile(AccountFilePath(dir));
  return content ? RecogniseLayout(*content) : AccountFileLayout::kUnknown;
}

}  // namespace

std::string getCurrentVersion(const std::string& config_dir) {
  Result<std::string> content = ReadRegularFile(VersionFilePath(config_dir));
  if (!content) return "";
  Result<VersionInfo> info = json::DecodeRecord<VersionInfo>(*content, VersionInfo::kTypeName);
  return info ? info->version : "";
}

MaybeError updateVersionFile(const std::string& config_dir) {
  json::OrderedJson info = json::OrderedJson::object();
  info["version"] = kCurrentVersion;
  return WriteFileAtomically(VersionFilePath(config_dir),
                             output::WriteJson(info, output::JsonLayout::kAccountFile));
}

namespace {

// Reads the account file as a list of records of one layout, with the migration's messages.
template <class T>
Result<std::vector<T>> ReadAccountRecords(const std::string& path) {
  Result<std::string> content = ReadRegularFile(path);
  if (!content) return Error::Wrap("Error reading config file: ", content.error());
  Result<std::vector<T>> records = json::DecodeList<T>(*content, T::kTypeName);
  if (!records) return Error::Wrap("Error parsing config file: ", records.error());
  return records;
}

}  // namespace

MaybeError migrateAccountIdToAuthId(const std::string& config_dir) {
  const std::string path = AccountFilePath(config_dir);
  if (IsMissing(path)) return std::nullopt;
  Result<std::vector<ConfigWithAccountId>> records = ReadAccountRecords<ConfigWithAccountId>(path);
  if (!records) return records.error();

  AuthIdGenerator ids;
  for (const ConfigWithAccountId& record : *records) {
    ids.See(record.account_id);
    ids.See(record.auth_id);
  }
  std::vector<Configuration> accounts;
  accounts.reserve(records->size());
  for (const ConfigWithAccountId& record : *records) {
    Configuration account;
    account.jwt = record.jwt;
    account.apikey = record.apikey;
    account.email = record.email;
    account.timestamp = record.timestamp;
    account.endpoint = record.endpoint;
    account.active = record.active;
    account.available_realms = record.available_realms;
    account.current_realm = record.current_realm;
    if (!record.auth_id.empty()) {
      account.auth_id = record.auth_id;
    } else if (!record.account_id.empty()) {
      account.auth_id = record.account_id;
    } else {
      account.auth_id = ids.Next();
    }
    accounts.push_back(std::move(account));
  }
  if (MaybeError failed = WriteAccounts(config_dir, accounts)) {
    return Error::Wrap("Error writing updated config: ", *failed);
  }
  return std::nullopt;
}

MaybeError EnsureAllConfigsHaveAuthId(Context& ctx) {
  const std::string path = AccountFilePath(ctx.config_dir);
  if (IsMissing(path)) return std::nullopt;
  Result<std::vector<Configuration>> accounts = ReadAccountRecords<Configuration>(path);
  if (!accounts) return accounts.error();

  AuthIdGenerator ids;
  bool complete = true;
  for (const Configuration& account : *accounts) {
    ids.See(account.auth_id);
    if (account.auth_id.empty()) complete = false;
  }
  if (complete) return std::nullopt;
  for (Configuration& account : *accounts) {
    if (account.auth_id.empty()) account.auth_id = ids.Next();
  }
  if (MaybeError failed = WriteAccounts(ctx.config_dir, *accounts)) {
    return Error::Wrap("Error writing config file: ", *failed);
  }
  ctx.out << "Ensured all configurations have a unique auth ID\n";
  return std::nullopt;
}

MaybeError UpdateConfigStructure(Context& ctx) {
  const std::string& dir = ctx.config_dir;
  AccountFileLock lock(dir);

  if (IsMissing(VersionFilePath(dir))) {
    // A file of the first layout must go through its own conversion: read as a later layout it
    // would lose every account's realm and the active mark. The version file follows only once
    // the conversion has succeeded, and never beside an account file that cannot be read now:
    // its layout is unknown until it can be.
    if (const std::string account_file = AccountFilePath(dir); !IsMissing(account_file)) {
      Result<std::string> content = ReadRegularFile(account_file);
      if (!content) return Error::Wrap("Error reading config file: ", content.error());
      if (RecogniseLayout(*content) == AccountFileLayout::kOld) return ConvertOldLayout(ctx);
    }
    if (MaybeError failed = updateVersionFile(dir)) {
      return Error::Wrap("Failed to create version file: ", *failed);
    }
  }

  if (getCurrentVersion(dir) == kCurrentVersion) return MigrateCurrentVersion(ctx);

  if (IsMissing(AccountFilePath(dir))) {
    if (MaybeError failed = updateVersionFile(dir)) {
      return Error::Wrap("Failed to update version file: ", *failed);
    }
    return std::nullopt;
  }
  // An unreadable or foreign version file beside an account file that already carries the later
  // members: converting it as the first layout would strip realms and active marks.
  if (LayoutOnDisk(dir) == AccountFileLayout::kLater) {
    if (MaybeError failed = updateVersionFile(dir)) {
      return Error::Wrap("Failed to update version file: ", *failed);
    }
    return MigrateCurrentVersion(ctx);
  }
  return ConvertOldLayout(ctx);
}

}  // namespace lumetra::config
