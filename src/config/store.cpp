#include "config/store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <ostream>

#include "app/run_ended.h"
#include "json/decode.h"
#include "output/json_writer.h"
#include "util/files.h"

namespace lumetra::config {
namespace {

// The home directory: HOME, else the user database; empty when neither knows it.
std::string HomeDirectory(const std::optional<std::string>& home) {
  if (home && !home->empty()) return *home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "";
}

// Locks held by this process, per directory: the descriptor and how many holders share it.
struct HeldLock {
  int fd = -1;
  int holders = 0;
};
using LockKey = std::pair<unsigned long long, unsigned long long>;
std::map<LockKey, HeldLock>& HeldLocks() {
  static std::map<LockKey, HeldLock> locks;
  return locks;
}

}  // namespace

std::string GetConfigPath(const Settings& settings) {
  if (settings.lumetractl_path && !settings.lumetractl_path->empty()) {
    std::string dir = *settings.lumetractl_path;
    if (dir.back() != '/') dir += '/';
    return dir;
  }
  std::string dir = HomeDirectory(settings.home);
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + "/.lumetractl/";
}

std::string AccountFilePath(const std::string& config_dir) {
  return config_dir + "config.json";
}

std::string VersionFilePath(const std::string& config_dir) {
  return util::CleanPath(config_dir + "/.config_version");
}

std::vector<Configuration> ReadAccounts(const std::string& config_dir) {
  Result<std::string> content = util::ReadRegularFile(AccountFilePath(config_dir));
  if (!content) return {};
  return DecodeAccounts(*content);
}

Result<std::vector<Configuration>> ReadAccountsToUpdate(const std::string& config_dir) {
  const std::string path = AccountFilePath(config_dir);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return std::vector<Configuration>{};  // no file, or not even its directory: nothing to lose
  }
  Result<std::string> content = util::ReadRegularFile(path);
  if (!content) {
    return Error::Wrap("the account file " + path + " cannot be read, so it is left unchanged: ",
                       content.error());
  }
  if (content->empty()) return std::vector<Configuration>{};
  Result<std::vector<Configuration>> accounts =
      json::DecodeList<Configuration>(*content, Configuration::kTypeName);
  if (!accounts) {
    return Error::Wrap("the account file " + path + " cannot be decoded, so it is left unchanged: ",
                       accounts.error());
  }
  return accounts;
}

std::string EncodeAccounts(const std::vector<Configuration>& accounts) {
  json::OrderedJson list = json::OrderedJson::array();
  for (const Configuration& account : accounts) list.push_back(account.ToJson());
  return output::WriteJson(list, output::JsonLayout::kAccountFile);
}

MaybeError WriteAccounts(const std::string& config_dir,
                         const std::vector<Configuration>& accounts) {
  return util::WriteFileAtomically(AccountFilePath(config_dir), EncodeAccounts(accounts));
}

AccountFileLock::AccountFileLock(const std::string& config_dir) {
  int fd = open(config_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // no directory: nothing to guard, and nothing is created
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return;
  }
  key_ = {static_cast<unsigned long long>(info.st_dev),
          static_cast<unsigned long long>(info.st_ino)};
  counted_ = true;
  HeldLock& held = HeldLocks()[key_];
  if (held.holders++ > 0) {
    close(fd);  // already locked by this process: a second lock would wait for ourselves
    return;
  }
  held.fd = fd;
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

AccountFileLock::~AccountFileLock() {
  if (!counted_) return;
  auto found = HeldLocks().find(key_);
  if (found == HeldLocks().end() || --found->second.holders > 0) return;
  close(found->second.fd);  // closing releases the lock
  HeldLocks().erase(found);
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
  if (!active) return;
  ctx.account = Credentials{.apikey = active->apikey,
                            .authorization = active->jwt,
                            .user_email = active->email,
                            .url = active->endpoint,
                            .realm = active->current_realm};
}

}  // namespace lumetra::config
