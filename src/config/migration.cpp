#include "config/migration.h"

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "config/account_layouts.h"
#include "config/configuration.h"
#include "config/normalise.h"
#include "config/store.h"
#include "json/decode.h"
#include "output/json_writer.h"
#include "util/files.h"

namespace lumetra::config {
namespace {

constexpr const char* kCurrentVersion = "2.0";

// The account file as read once, under the lock, by one run of the migration.
struct AccountFile {
  bool missing = false;
  Result<std::string> content = std::string();
};

// What the run goes on with: the accounts as they stand once the migration is done, with the
// first marked active when none was (that mark goes into the migration's one write). Empty until
// a step has read them. Steps given no place for them (a null pointer) leave the marks alone.
using LoadedAccounts = std::optional<std::vector<Configuration>>;

AccountFile ReadAccountFile(const std::string& dir) {
  const std::string path = AccountFilePath(dir);
  if (util::IsMissing(path)) return {true, std::string()};
  return {false, util::ReadRegularFile(path)};
}

// Writes the normalised accounts back, or, when they read exactly as the file already does, only
// keeps the file owner-only.
MaybeError Store(const std::string& dir, const NormalisedAccounts& normalised) {
  if (normalised.changed) return WriteAccounts(dir, normalised.accounts);
  return util::KeepOwnerOnly(AccountFilePath(dir));
}

// The first layout: converted, then the version file says so. Every converted account has an
// auth ID, so the auth-ID check that follows in the layout history has nothing left to do.
MaybeError ConvertFirstLayout(const std::string& dir, const std::string& content,
                              LoadedAccounts* loaded) {
  Result<NormalisedAccounts> normalised = Normalise(content, AccountFileLayout::kOld);
  if (!normalised) return normalised.error();
  if (loaded) {
    MarkFirstActiveWhenNoneIs(normalised->accounts);
    *loaded = normalised->accounts;
  }
  if (MaybeError failed = WriteAccounts(dir, normalised->accounts)) {
    return Error::Wrap("Error writing updated config: ", *failed);
  }
  if (MaybeError failed = updateVersionFile(dir)) {
    return Error::Wrap("Failed to update version file: ", *failed);
  }
  return std::nullopt;
}

// The intermediate or current layout, the step of migrateAccountIdToAuthId over a file read
// once. It leaves every account with an auth ID, so the auth-ID check has nothing left to do.
MaybeError MigrateLaterLayout(const std::string& dir, const AccountFile& file,
                              LoadedAccounts* loaded) {
  if (file.missing) return std::nullopt;
  if (!file.content) return Error::Wrap("Error reading config file: ", file.content.error());
  Result<NormalisedAccounts> normalised = Normalise(*file.content, AccountFileLayout::kLater);
  if (!normalised) return normalised.error();
  if (loaded) {
    if (MarkFirstActiveWhenNoneIs(normalised->accounts)) normalised->changed = true;
    *loaded = normalised->accounts;
  }
  if (MaybeError failed = Store(dir, *normalised)) {
    return Error::Wrap("Error writing updated config: ", *failed);
  }
  return std::nullopt;
}

MaybeError MigrateCurrentVersion(const std::string& dir, const AccountFile& file,
                                 LoadedAccounts* loaded) {
  if (MaybeError failed = MigrateLaterLayout(dir, file, loaded)) {
    return Error::Wrap("failed to migrate from accountId to authId: ", *failed);
  }
  return std::nullopt;
}

MaybeError Migrate(const std::string& dir, const AccountFile& file, LoadedAccounts* loaded) {
  if (util::IsMissing(VersionFilePath(dir))) {
    // A file of the first layout must go through its own conversion: read as a later layout it
    // would lose every account's realm and the active mark. The version file follows only once
    // the conversion has succeeded, and never beside an account file that cannot be read now:
    // its layout is unknown until it can be.
    if (!file.missing) {
      if (!file.content) return Error::Wrap("Error reading config file: ", file.content.error());
      if (RecogniseLayout(*file.content) == AccountFileLayout::kOld) {
        return ConvertFirstLayout(dir, *file.content, loaded);
      }
    }
    if (MaybeError failed = updateVersionFile(dir)) {
      return Error::Wrap("Failed to create version file: ", *failed);
    }
  }

  if (getCurrentVersion(dir) == kCurrentVersion) return MigrateCurrentVersion(dir, file, loaded);

  if (file.missing) {
    if (MaybeError failed = updateVersionFile(dir)) {
      return Error::Wrap("Failed to update version file: ", *failed);
    }
    return std::nullopt;
  }
  if (!file.content) return Error::Wrap("Error reading config file: ", file.content.error());
  // An unreadable or foreign version file beside an account file that already carries the later
  // members: converting it as the first layout would strip realms and active marks.
  if (RecogniseLayout(*file.content) == AccountFileLayout::kLater) {
    if (MaybeError failed = updateVersionFile(dir)) {
      return Error::Wrap("Failed to update version file: ", *failed);
    }
    return MigrateCurrentVersion(dir, file, loaded);
  }
  return ConvertFirstLayout(dir, *file.content, loaded);
}

}  // namespace

std::string getCurrentVersion(const std::string& config_dir) {
  Result<std::string> content = util::ReadRegularFile(VersionFilePath(config_dir));
  if (!content) return "";
  Result<VersionInfo> info = json::DecodeRecord<VersionInfo>(*content, VersionInfo::kTypeName);
  return info ? info->version : "";
}

MaybeError updateVersionFile(const std::string& config_dir) {
  json::OrderedJson info = json::OrderedJson::object();
  info["version"] = kCurrentVersion;
  return util::WriteFileAtomically(VersionFilePath(config_dir),
                                   output::WriteJson(info, output::JsonLayout::kAccountFile));
}

MaybeError migrateAccountIdToAuthId(const std::string& config_dir) {
  return MigrateLaterLayout(config_dir, ReadAccountFile(config_dir), nullptr);
}

MaybeError EnsureAllConfigsHaveAuthId(Context& ctx) {
  const std::string path = AccountFilePath(ctx.config_dir);
  if (util::IsMissing(path)) return std::nullopt;
  Result<std::string> content = util::ReadRegularFile(path);
  if (!content) return Error::Wrap("Error reading config file: ", content.error());
  Result<std::vector<Configuration>> accounts =
      json::DecodeList<Configuration>(*content, Configuration::kTypeName);
  if (!accounts) return Error::Wrap("Error parsing config file: ", accounts.error());
  if (GiveMissingAuthIds(*accounts) == 0) return std::nullopt;
  if (MaybeError failed = WriteAccounts(ctx.config_dir, *accounts)) {
    return Error::Wrap("Error writing config file: ", *failed);
  }
  ctx.out << "Ensured all configurations have a unique auth ID\n";
  return std::nullopt;
}

MaybeError UpdateConfigStructure(Context& ctx, std::vector<Configuration>* accounts) {
  const std::string& dir = ctx.config_dir;
  AccountFileLock lock(dir);
  const AccountFile file = ReadAccountFile(dir);
  if (accounts == nullptr) return Migrate(dir, file, nullptr);
  LoadedAccounts loaded;
  MaybeError failed = Migrate(dir, file, &loaded);
  if (!loaded && !file.missing && file.content) {
    // The migration stopped before reading the accounts: the run goes on with the file as it is.
    loaded = DecodeAccounts(*file.content);
    // A failed write is not reported: the first account serves as the active one for this run.
    if (MarkFirstActiveWhenNoneIs(*loaded)) (void)WriteAccounts(dir, *loaded);
  }
  *accounts = std::move(loaded).value_or(std::vector<Configuration>{});
  return failed;
}

}  // namespace lumetra::config
