/*
 * Assembles the configuration JSON in a fixed field order. The timestamp is inserted unquoted; the
 * other fields go through nlohmann::json for quotes and escapes.
 */
#include "support/encrypted_config.h"

#include <nlohmann/json.hpp>

namespace testsupport {

std::string PlaintextConfigJson(const PlaintextFields& f) {
  auto quoted = [](const std::string& text) { return nlohmann::json(text).dump(); };
  return "{\"jwt\":" + quoted(f.jwt) + ",\"apikey\":" + quoted(f.apikey) +
         ",\"email\":" + quoted(f.email) + ",\"timestamp\":" + f.timestamp +
         ",\"realmId\":" + quoted(f.realm_id) + ",\"realmName\":" + quoted(f.realm_name) +
         ",\"endpoint\":" + quoted(f.endpoint) + "}";
}

}  // namespace testsupport
