#include "config/configuration.h"

namespace lumetra::config {

json::OrderedJson Configuration::ToJson() const {
  json::OrderedJson out = json::OrderedJson::object();
  out["jwt"] = jwt;
  out["apikey"] = apikey;
  out["email"] = email;
  out["timestamp"] = timestamp;
  out["endpoint"] = endpoint;
  out["active"] = active;
  if (!auth_id.empty()) out["authId"] = auth_id;
  if (available_realms) {
    out["availableRealms"] = *available_realms;
  } else {
    out["availableRealms"] = nullptr;
  }
  out["currentRealm"] = current_realm;
  return out;
}

}  // namespace lumetra::config
