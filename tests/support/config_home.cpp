// ConfigHome runs the program: with the end-to-end tests, apart from the temporary directories
// that every test may use.
#include <filesystem>

#include "support/temp_dir.h"

namespace testsupport {

ConfigHome::ConfigHome() = default;

void ConfigHome::Prepare() const {
  std::filesystem::create_directories(config_dir());
  WriteFile(config_dir() + ".config_version", "{\n \"version\": \"2.0\"\n}");
}

void ConfigHome::WriteAccounts(const std::string& json_text) const {
  Prepare();
  WriteFile(account_file(), json_text);
}

void ConfigHome::WriteDefaultAccount(const std::string& endpoint) const {
  WriteAccounts(R"([
 {
  "jwt": "jwt-token",
  "apikey": "api-key",
  "email": "user@example.com",
  "timestamp": 1700000000,
  "endpoint": ")" +
                endpoint + R"(",
  "active": true,
  "authId": "account-0",
  "availableRealms": [
   "realm-a"
  ],
  "currentRealm": "realm-a"
 }
])");
}

RunOptions ConfigHome::Options(std::map<std::string, std::optional<std::string>> extra) const {
  RunOptions options;
  options.env["LUMETRACTL_PATH"] = config_dir();
  options.env["HOME"] = home();
  for (auto& [name, value] : extra) options.env[name] = value;
  return options;
}

RunResult ConfigHome::Run(const std::vector<std::string>& args,
                          std::map<std::string, std::optional<std::string>> extra) const {
  return RunLumetractl(args, Options(std::move(extra)));
}

}  // namespace testsupport
