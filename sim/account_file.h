#pragma once

#include <string>
#include <string_view>

// Encrypted account files as the platform issues them, made with libcrypto's encrypt side:
// {"data": base64(nonce[96] | AES-128-GCM ciphertext | tag[16])}, the AES key being the first 16
// bytes of SHA-256 over the decoded secret key and the authentication key the additional
// authenticated data. `config set -f FILE -k AUTH_KEY -s SECRET_KEY` opens them.
namespace lumetra::sim {

struct AccountKeys {
  std::string secret_key_bytes;  // raw key bytes
  std::string secret_key;        // their base64 form, as typed on the command line (-s)
  std::string auth_key;          // typed as is (-k)
};

// Fresh random keys (the auth key is printable: 24 hex digits).
AccountKeys NewAccountKeys();

// Standard base64 with "=" fill, on one line.
std::string Base64(std::string_view bytes);

// The raw payload bytes: a random 96-byte nonce, the ciphertext, the 16-byte tag.
std::string EncryptPayload(std::string_view plaintext, const AccountKeys& keys);

// The whole file: {"<data_key>": "<base64 of payload>"}.
std::string EncryptedFileText(std::string_view payload_base64, std::string_view data_key = "data");
std::string EncryptedAccountFile(std::string_view plaintext, const AccountKeys& keys);

}  // namespace lumetra::sim
