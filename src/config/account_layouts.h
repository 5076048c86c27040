#pragma once

#include <string>
#include <string_view>

#include "config/configuration.h"
#include "json/decode.h"

// The earlier layouts of config.json and the layout version record, as the migration reads them.
namespace lumetra::config {

// The first layout: one realm per account and a "current" mark, read straight into an account of
// the current layout ("realmName" into its current realm, "current" into its active mark).
struct OldConfig {
  static constexpr const char* kTypeName = "OldConfig";
  Configuration account;

  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("jwt", self.account.jwt)
        .Field("apikey", self.account.apikey)
        .Field("email", self.account.email)
        .Field("timestamp", self.account.timestamp)
        .Field("endpoint", self.account.endpoint)
        .Field("realmName", self.account.current_realm)
        .Field("current", self.account.active);
  }
};

// The intermediate layout: the current one with "accountId" between "active" and "authId".
struct ConfigWithAccountId {
  static constexpr const char* kTypeName = "ConfigWithAccountId";
  Configuration account;
  std::string account_id;  // "accountId"

  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("jwt", self.account.jwt)
        .Field("apikey", self.account.apikey)
        .Field("email", self.account.email)
        .Field("timestamp", self.account.timestamp)
        .Field("endpoint", self.account.endpoint)
        .Field("active", self.account.active)
        .Field("accountId", self.account_id)
        .Field("authId", self.account.auth_id)
        .Field("availableRealms", self.account.available_realms)
        .Field("currentRealm", self.account.current_realm);
  }
};

// .config_version
struct VersionInfo {
  static constexpr const char* kTypeName = "VersionInfo";
  std::string version;

  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("version", self.version);
  }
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
