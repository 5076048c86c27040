#pragma once

#include <string>
#include <string_view>

// Encrypted configuration files as the platform issues them, made at test time with libcrypto's
// encrypt side: {"data": base64(nonce[96] | AES-128-GCM ciphertext | tag[16])}, the AES key being
// the first 16 bytes of SHA-256 over the decoded secret key and the authentication key the
// additional authenticated data.
namespace testsupport {

struct ConfigKeys {
  std::string secret_key_bytes;  // raw key bytes
  std::string secret_key;        // their base64 form, as typed on the command line
  std::string auth_key;          // typed as is
};

// Fresh random keys (the auth key is printable: 24 hex digits).
ConfigKeys NewConfigKeys();

// Standard base64 with "=" fill, on one line.
std::string Base64(std::string_view bytes);

// The raw payload bytes: a random 96-byte nonce, the ciphertext, the 16-byte tag.
std::string EncryptPayload(std::string_view plaintext, const ConfigKeys& keys);

// The whole file: {"<data_key>": "<base64 of payload>"}.
std::string EncryptedFileText(std::string_view payload_base64, std::string_view data_key = "data");
std::string EncryptedConfigFile(std::string_view plaintext, const ConfigKeys& keys);

// A decrypted configuration such as the platform puts in a file.
struct PlaintextFields {
  std::string jwt = "jwt-of-test-login";
  std::string apikey = "apikey-of-test-login";
  std::string email = "user@example.com";
  std::string timestamp = "1700000000123";  // written as is: a number, or any JSON value
  std::string realm_id = "realm-id-1";
  std::string realm_name = "realm-a";
  std::string endpoint = "http://127.0.0.1:1";
};
std::string PlaintextConfigJson(const PlaintextFields& fields);

}  // namespace testsupport
