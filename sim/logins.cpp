/*
 * Issues and verifies logins without storing them: the token carries its claims in hex, signed
 * with HMAC-SHA256, and the API key is derived from the whole token. VerifyLogin recomputes both,
 * so a prefix or length changed in IssueLogin must change there too, and logins issued before stop
 * working.
 */
#include "sim/logins.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "sim/model.h"

namespace lumetra::sim {
namespace {

// Fixed on purpose: the simulator signs its own test logins, nothing real.
constexpr const char* kSigningKey = "lumetractl-sim signing key";

// High half first, in lower case, the only case FromHex takes back.
std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

// The 32-byte MAC becomes 64 hex digits. Callers put "jwt:" or "apikey:" in front, so a signature
// for one use does not fit the other.
std::string Sign(const std::string& what) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), kSigningKey, static_cast<int>(std::char_traits<char>::length(kSigningKey)),
       reinterpret_cast<const unsigned char*>(what.data()), what.size(), mac, &length);
  return Hex(mac, length);
}

std::string HexOf(const std::string& text) {
  return Hex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (char c : hex.substr(i, 2)) {
      // Each digit moves the earlier one up four bits: "4a" gives 4, then 64 + 10 = 74.
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= c - '0';
      } else if (c >= 'a' && c <= 'f') {
        value |= c - 'a' + 10;
      } else {
        return std::nullopt;
      }
    }
    bytes += static_cast<char>(value);
  }
  return bytes;
}

bool SameText(const std::string& a, const std::string& b) {
  // Sizes come first because CRYPTO_memcmp reads a.size() bytes from both; its time does not show
  // where they differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// Token: "sim." + hex of the claims JSON + "." + HMAC of that; API key: HMAC of the token.
Login IssueLogin(const std::string& email, const std::vector<std::string>& realms,
                 std::int64_t issued_at) {
  const Json claims = {{"email", email}, {"realms", realms}, {"iat", issued_at}};
  const std::string body = HexOf(claims.dump());
  Login login;
  login.email = email;
  login.realms = realms;
  login.jwt = "sim." + body + "." + Sign("jwt:" + body);
  // Keeps 40 of the 64 digits; VerifyLogin cuts at the same length.
  login.apikey = Sign("apikey:" + login.jwt).substr(0, 40);
  return login;
}

std::optional<Login> VerifyLogin(const std::string& jwt, const std::string& apikey) {
  if (jwt.rfind("sim.", 0) != 0) return std::nullopt;
  // Starts after "sim."; hex holds no dot, so the next one ends the claims.
  const std::size_t dot = jwt.find('.', 4);
  if (dot == std::string::npos) return std::nullopt;
  const std::string body = jwt.substr(4, dot - 4);
  // Checked before decoding, so only text signed with this key reaches the JSON parser.
  if (!SameText(jwt.substr(dot + 1), Sign("jwt:" + body))) return std::nullopt;
  if (!SameText(apikey, Sign("apikey:" + jwt).substr(0, 40))) return std::nullopt;
  const std::optional<std::string> text = FromHex(body);
  if (!text) return std::nullopt;
  const Json claims = Json::parse(*text, nullptr, false);
  if (!claims.is_object() || !claims.contains("email") || !claims["email"].is_string() ||
      !claims.contains("realms") || !claims["realms"].is_array()) {
    return std::nullopt;
  }
  Login login;
  login.email = claims["email"].get<std::string>();
  for (const Json& realm : claims["realms"]) {
    // Entries that are not strings are passed over without refusing the login.
    if (realm.is_string()) login.realms.push_back(realm.get<std::string>());
  }
  login.jwt = jwt;
  login.apikey = apikey;
  return login;
}

}  // namespace lumetra::sim
