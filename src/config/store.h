#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/account_check.h"
#include "app/context.h"
#include "config/configuration.h"
#include "util/error.h"

namespace lumetra::config {

// The configuration directory: LUMETRACTL_PATH (a separator appended when missing), else the home
// directory (HOME, else the user database's; on Windows USERPROFILE, else the profile folder)
// followed by "/.lumetractl/" ("\.lumetractl\" on Windows). Always ends with a separator.
std::string GetConfigPath(const Settings& settings);

std::string AccountFilePath(const std::string& config_dir);  // dir + "config.json"
std::string VersionFilePath(const std::string& config_dir);  // dir + ".config_version", cleaned

// Reads and decodes the account file; missing, unreadable or undecodable content gives an empty
// list (no error).
std::vector<Configuration> ReadAccounts(const std::string& config_dir);

// Reads the accounts for a sequence that writes the file back: like ReadAccounts, but an account
// file that is there and not empty yet cannot be read or decoded is an error naming the file and
// the fault, so that its accounts are never replaced by a shorter list.
Result<std::vector<Configuration>> ReadAccountsToUpdate(const std::string& config_dir);

// The accounts in the account-file form: what WriteAccounts writes.
std::string EncodeAccounts(const std::vector<Configuration>& accounts);

// The one writer of config.json: the whole list in the account-file form, replaced atomically
// (temporary file beside the target, flushed, renamed; the file is always left 0600). Does not
// create the directory.
MaybeError WriteAccounts(const std::string& config_dir, const std::vector<Configuration>& accounts);

// Holds an advisory lock (flock; on Windows a named mutex of the directory's identity) on the
// configuration directory for a read-modify-write sequence, so that two runs at once lose no
// account. Never creates the directory; a missing directory
// gives a lock that holds nothing. Nesting within one process is allowed: an inner lock of the
// same directory only counts, it never waits for the outer one.
class AccountFileLock {
 public:
  explicit AccountFileLock(const std::string& config_dir);
  ~AccountFileLock();
  AccountFileLock(const AccountFileLock&) = delete;
  AccountFileLock& operator=(const AccountFileLock&) = delete;

 private:
  // The directory's identity (device, inode), so that two spellings of one path share a lock.
  std::pair<unsigned long long, unsigned long long> key_{};
  bool counted_ = false;
};

// The accounts of an account file's content; content that is no list of accounts gives none.
std::vector<Configuration> DecodeAccounts(const std::string& content);

// With no account marked active, marks the first one; returns whether it did (the file is then
// to be written back).
bool MarkFirstActiveWhenNoneIs(std::vector<Configuration>& accounts);

// The active account of a list (the first active one, else the first), or "No configuration
// found, please configure the credentials with the command: lumetractl config set".
Result<Configuration> CheckConfigIsList(const std::vector<Configuration>& accounts);

// Puts the active account of `accounts` (as the start-up hook read them) in ctx.account; silent
// when there is none.
void LoadConfig(Context& ctx, const std::vector<Configuration>& accounts);

}  // namespace lumetra::config
