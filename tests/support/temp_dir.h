#pragma once

#include <string>
#include <vector>

#include "support/subprocess.h"

namespace testsupport {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }  // no trailing slash
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);  // empty when missing
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
// The names in `dir`, sorted.
std::vector<std::string> DirectoryEntries(const std::string& dir);

// A home directory and a configuration directory for one run of the binary.
class ConfigHome {
 public:
  ConfigHome();

  std::string home() const { return root_.path(); }
  std::string config_dir() const { return root_.path() + "/cfg/"; }  // LUMETRACTL_PATH
  std::string account_file() const { return config_dir() + "config.json"; }

  // Creates the directory with the current layout's version file, so no migration runs.
  void Prepare() const;
  // Prepare(), then writes config.json as given.
  void WriteAccounts(const std::string& json_text) const;
  // Prepare(), then one active account (auth ID "account-0", realm "realm-a", e-mail
  // "user@example.com", jwt "jwt-token", apikey "api-key") whose endpoint is `endpoint`.
  void WriteDefaultAccount(const std::string& endpoint) const;

  // LUMETRACTL_PATH and HOME set, plus `extra`.
  RunOptions Options(std::map<std::string, std::optional<std::string>> extra = {}) const;
  RunResult Run(const std::vector<std::string>& args,
                std::map<std::string, std::optional<std::string>> extra = {}) const;

 private:
  TempDir root_;
};

}  // namespace testsupport
