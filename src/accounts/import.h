#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/context.h"
#include "json/decode.h"
#include "util/error.h"

namespace lumetra::accounts {

// The wrapper of an encrypted configuration file: {"data": "<base64 payload>"} (the key's letter
// case does not matter).
struct EncryptedFile {
  static constexpr const char* kTypeName = "EncryptedFile";
  std::string data;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("data", self.data);
  }
};

// The decrypted content of a configuration file.
struct PlaintextConfig {
  static constexpr const char* kTypeName = "PlaintextConfig";
  std::string jwt;
  std::string apikey;
  std::string email;
  std::int64_t timestamp = 0;
  std::string realm_id;  // read and not used
  std::string realm_name;
  std::string endpoint;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("jwt", self.jwt)
        .Field("apikey", self.apikey)
        .Field("email", self.email)
        .Field("timestamp", self.timestamp)
        .Field("realmId", self.realm_id)
        .Field("realmName", self.realm_name)
        .Field("endpoint", self.endpoint);
  }
};

// The AES-128 key of a secret key: the first 16 bytes of SHA-256 over `key`.
Result<std::string> generateKey(std::string_view key);

// Decrypts a configuration payload. `encryptedMessage` and `encryptionKey` are base64 (line
// breaks skipped; decoding stops at an invalid character, keeping the whole groups of four before
// it); the payload is a 96-byte nonce, the ciphertext and a 16-byte tag; `authentication` is the
// additional authenticated data, as typed. Errors are the cipher's ("cipher: message
// authentication failed" for a failed tag check).
Result<std::string> AesDecrypt(std::string_view encryptedMessage, std::string_view encryptionKey,
                               std::string_view authentication);

// Imports an encrypted configuration file as a new, active account: decrypts it, asks the
// platform for the login's realms, refuses a token or an auth ID already stored, creates the
// configuration directory when needed and writes the account file. Prints its own messages; a
// decryption or plaintext failure is written to ctx.err and ends the run with status 2. Nothing
// secret is printed or written anywhere but the account file, and the buffers that held secrets
// are cleared before returning.
void SetNewConfigFile(Context& ctx, const std::string& fileWithPath, std::string_view secretKey,
                      std::string_view authKey, const std::string& authId);

}  // namespace lumetra::accounts
