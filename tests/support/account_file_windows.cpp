// The simulator's account-file writer (sim/account_file.h) for the Windows tests, which have no
// simulator and no libcrypto: the same files, sealed with libgcrypt.
#include <gcrypt.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "sim/account_file.h"
#include "util/random_bytes.h"

namespace lumetra::sim {
namespace {

// Can run before each encryption: once initialization is marked finished, the first line returns
// at once. The version check has to come before the other control calls because it also
// initializes the library, and it returns null when the loaded library is older than the headers.
void StartLibgcrypt() {
  if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;
  if (gcry_check_version(GCRYPT_VERSION) == nullptr) throw std::runtime_error("old libgcrypt");
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

// The program's own random source: libgcrypt's would start its entropy gatherer, which under Wine
// queries devices and performance data that the program itself never touches.
std::string RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (!util::FillRandom(reinterpret_cast<unsigned char*>(bytes.data()), count)) {
    throw std::runtime_error("no random bytes");
  }
  return bytes;
}

// Zero is libgcrypt's success code; `what` names the failed step in the exception.
void Check(gcry_error_t error, const char* what) {
  if (error != 0) throw std::runtime_error(std::string("libgcrypt: ") + what + " failed");
}

}  // namespace

// The secret key is kept both raw, for hashing in EncryptPayload, and as Base64 text of 44
// characters. The auth key is 24 lowercase hex digits from 12 random bytes.
AccountKeys NewAccountKeys() {
  AccountKeys keys;
  keys.secret_key_bytes = RandomBytes(32);
  keys.secret_key = Base64(keys.secret_key_bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char byte : RandomBytes(12)) {
    // High half first, so byte 0x3f becomes "3f".
    keys.auth_key += kHex[byte >> 4];
    keys.auth_key += kHex[byte & 15];
  }
  return keys;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    // Packs up to three bytes into 24 bits, with zeros for absent ones. The cast keeps bytes above
    // 127 from being sign-extended.
    unsigned value = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      value = (value << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // A group of `count` bytes yields count + 1 digits, then padding: "M" (0x4D) gives value
      // 0x4D0000, digits 19 and 16, so "TQ==".
      text += k <= count ? kDigits[(value >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return text;
}

// Returns a 96-byte nonce, the ciphertext (as long as the plaintext) and a 16-byte tag, so empty
// plaintext gives 112 bytes.
std::string EncryptPayload(std::string_view plaintext, const AccountKeys& keys) {
  StartLibgcrypt();
  unsigned char digest[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, keys.secret_key_bytes.data(),
                      keys.secret_key_bytes.size());
  const std::string nonce = RandomBytes(96);
  gcry_cipher_hd_t cipher = nullptr;
  Check(gcry_cipher_open(&cipher, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_GCM, 0), "open");
  std::string ciphertext(plaintext.size(), '\0');
  std::string tag(16, '\0');
  // Only the first 16 of the 32 digest bytes form the AES-128 key.
  gcry_error_t error = gcry_cipher_setkey(cipher, digest, 16);
  if (error == 0) error = gcry_cipher_setiv(cipher, nonce.data(), nonce.size());
  // The hex characters themselves are authenticated, not the bytes they spell. GCM takes this data
  // before any plaintext.
  if (error == 0)
    error = gcry_cipher_authenticate(cipher, keys.auth_key.data(), keys.auth_key.size());
  if (error == 0) {
    error = gcry_cipher_encrypt(cipher, ciphertext.data(), ciphertext.size(), plaintext.data(),
                                plaintext.size());
  }
  if (error == 0) error = gcry_cipher_gettag(cipher, tag.data(), tag.size());
  // Closed before the check, so the handle is released even when a step failed.
  gcry_cipher_close(cipher);
  Check(error, "AES-128-GCM");
  return nonce + ciphertext + tag;
}

std::string EncryptedFileText(std::string_view payload_base64, std::string_view data_key) {
  nlohmann::json file = nlohmann::json::object();
  file[std::string(data_key)] = std::string(payload_base64);
  return file.dump();
}

std::string EncryptedAccountFile(std::string_view plaintext, const AccountKeys& keys) {
  return EncryptedFileText(Base64(EncryptPayload(plaintext, keys)));
}

}  // namespace lumetra::sim
