#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/decode.h"

// The earlier layouts of config.json and the layout version record, as the migration reads them.
namespace lumetra::config {

// The first layout: one realm per account and a "current" mark.
struct OldConfig {
  static constexpr const char* kTypeName = "OldConfig";
  std::string jwt;
  std::string apikey;
  std::string email;
  std::int64_t timestamp = 0;
  std::string endpoint;
  std::string realm_name;  // "realmName"
  bool current = false;

  void Decode(json::RecordReader& reader);
};

// The intermediate layout: the current one with "accountId" between "active" and "authId".
struct ConfigWithAccountId {
  static constexpr const char* kTypeName = "ConfigWithAccountId";
  std::string jwt;
  std::string apikey;
  std::string email;
  std::int64_t timestamp = 0;
  std::string endpoint;
  bool active = false;
  std::string account_id;  // "accountId"
  std::string auth_id;     // "authId"
  std::optional<std::vector<std::string>> available_realms;
  std::string current_realm;

  void Decode(json::RecordReader& reader);
};

// .config_version
struct VersionInfo {
  static constexpr const char* kTypeName = "VersionInfo";
  std::string version;

  void Decode(json::RecordReader& reader);
};

// What the records of an account file say about its layout.
enum class AccountFileLayout {
  kUnknown,  // not JSON, not a list of objects, or empty
  kOld,      // every record carries "realmName" or "current" and none a later member
  kLater,    // some record carries "active", "authId", "accountId", "availableRealms" or
             // "currentRealm"
};
AccountFileLayout RecogniseLayout(std::string_view content);

}  // namespace lumetra::config
