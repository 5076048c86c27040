#pragma once

#include <string>
#include <vector>

#include "app/context.h"
#include "config/configuration.h"
#include "util/error.h"

namespace lumetra::config {

// Brings the account file to the current layout and gives every account an auth ID. Reads each
// file once, normalises the accounts (config/normalise.h) and writes the account file only when
// that changed it. Prints nothing: every path leaves all accounts with an auth ID, so the
// check of EnsureAllConfigsHaveAuthId never finds one missing. Holds the configuration
// directory's lock throughout. With `accounts`, also gives the accounts the run goes on with (also
// when the migration fails, from the same read), the first marked active when none was: that mark
// is written with the migration's one write, so a run reads and writes the file at most once.
MaybeError UpdateConfigStructure(Context& ctx, std::vector<Configuration>* accounts = nullptr);

// The steps of UpdateConfigStructure, each usable alone (callers hold the lock).

// The "version" member of .config_version; empty when missing, unreadable or undecodable.
std::string getCurrentVersion(const std::string& config_dir);
// Writes .config_version with version "2.0".
MaybeError updateVersionFile(const std::string& config_dir);
// Rewrites the intermediate layout ("accountId") as the current one ("authId").
MaybeError migrateAccountIdToAuthId(const std::string& config_dir);
// Gives an auth ID to every account lacking one; prints a line on ctx.out when it did.
MaybeError EnsureAllConfigsHaveAuthId(Context& ctx);

}  // namespace lumetra::config
