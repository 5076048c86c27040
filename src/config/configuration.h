#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/decode.h"

namespace lumetra::config {

// One stored account of config.json; members are read and written in the order of Members.
struct Configuration {
  static constexpr const char* kTypeName = "Configuration";
  std::string jwt;
  std::string apikey;
  std::string email;
  std::int64_t timestamp = 0;
  std::string endpoint;
  bool active = false;
  std::string auth_id;                                       // "authId", left out when empty
  std::optional<std::vector<std::string>> available_realms;  // null when there is no list
  std::string current_realm;

  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("jwt", self.jwt)
        .Field("apikey", self.apikey)
        .Field("email", self.email)
        .Field("timestamp", self.timestamp)
        .Field("endpoint", self.endpoint)
        .Field("active", self.active)
        .Field("authId", self.auth_id)
        .Field("availableRealms", self.available_realms)
        .Field("currentRealm", self.current_realm);
  }
  json::OrderedJson ToJson() const;
};

}  // namespace lumetra::config
