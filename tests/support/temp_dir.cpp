/*
 * Provides the files and directories that a test run works on. TempDir owns one randomly named
 * directory for its lifetime, the free functions read, write and list files, and ConfigHome lays
 * out a home with a configuration directory inside such a directory. Its write methods go through
 * Prepare, and Options turns the layout into the environment for a run.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  // A random name, taken only when nothing has it yet (create_directory says whether it made it).
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "lumetractl-test-";
    for (int i = 0; i < 12; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    const std::filesystem::path candidate = base / name;
    // Taking the error here instead of an exception lets a failed attempt go on to the next name;
    // only after 100 failures does the constructor throw.
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      // Slashes only, the way the tests join names to it, on every system.
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory in " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken the owner's rights away, and entries cannot be removed from a directory
  // without write and search permission. Only the top directory gets them back. Errors are
  // dropped, as a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << content;
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator gives entries in no specified order, so sorting makes comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

ConfigHome::ConfigHome() = default;

void ConfigHome::Prepare() const {
  std::filesystem::create_directories(config_dir());
  WriteFile(config_dir() + ".config_version", "{\n \"version\": \"2.0\"\n}");
}

void ConfigHome::WriteAccounts(const std::string& json_text) const {
  Prepare();
  WriteFile(account_file(), json_text);
}

// The endpoint goes into the JSON text as it is, so it must hold nothing that needs escaping
// there, such as a quote or a backslash.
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
  // Applied last, so a test can replace either variable above, or remove it by giving no value.
  for (auto& [name, value] : extra) options.env[name] = value;
  return options;
}

}  // namespace testsupport
