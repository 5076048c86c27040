/*
 * Creates account keys and encrypts account files with them. A plaintext passes through
 * EncryptPayload, then Base64, then EncryptedFileText, which puts it into a JSON object. No state
 * is kept between calls, and a fresh nonce is drawn for each payload. Failures of the random
 * source or the cipher surface as std::runtime_error.
 */
#include "sim/account_file.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace lumetra::sim {
namespace {

// Throws on failure, so the zero-filled buffer is never handed out as random bytes.
std::string RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("RAND_bytes failed");
  }
  return bytes;
}

const unsigned char* Bytes(std::string_view data) {
  return reinterpret_cast<const unsigned char*>(data.data());
}

void Check(int ok, const char* what) {
  if (ok != 1) throw std::runtime_error(std::string("libcrypto: ") + what + " failed");
}

}  // namespace

AccountKeys NewAccountKeys() {
  AccountKeys keys;
  keys.secret_key_bytes = RandomBytes(32);
  keys.secret_key = Base64(keys.secret_key_bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  // Each byte gives two digits, high half first: 0x3f becomes "3f", and 12 bytes give 24 digits.
  // The unsigned type keeps the shift from yielding a negative index.
  for (unsigned char byte : RandomBytes(12)) {
    keys.auth_key += kHex[byte >> 4];
    keys.auth_key += kHex[byte & 15];
  }
  return keys;
}

std::string Base64(std::string_view bytes) {
  // Every started group of 3 bytes takes 4 characters, and EVP_EncodeBlock also writes a
  // terminating NUL. For 5 bytes that is 4 * 2 + 1 = 9; the resize to the returned length of 8
  // drops the NUL.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), Bytes(bytes),
                               static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string EncryptPayload(std::string_view plaintext, const AccountKeys& keys) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(Bytes(keys.secret_key_bytes), keys.secret_key_bytes.size(), digest);
  const std::string nonce = RandomBytes(96);

  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  // The cipher is set first without key or IV, because the IV length must be changed from GCM's
  // default of 12 before the nonce is passed.
  Check(EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr), "init");
  Check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 96, nullptr), "set IV length");
  Check(EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, digest, Bytes(nonce)), "key and IV");
  int length = 0;
  // A null output marks this input as additional data, which has to go in before any plaintext.
  Check(EVP_EncryptUpdate(ctx.get(), nullptr, &length, Bytes(keys.auth_key),
                          static_cast<int>(keys.auth_key.size())),
        "additional data");
  std::string ciphertext(plaintext.size() + 16, '\0');
  auto* out = reinterpret_cast<unsigned char*>(ciphertext.data());
  Check(EVP_EncryptUpdate(ctx.get(), out, &length, Bytes(plaintext),
                          static_cast<int>(plaintext.size())),
        "encrypt");
  int total = length;
  Check(EVP_EncryptFinal_ex(ctx.get(), out + total, &length), "final");
  total += length;
  ciphertext.resize(static_cast<std::size_t>(total));
  std::string tag(16, '\0');
  // The tag exists only after the final step, as it covers everything fed in before.
  Check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()), "tag");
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
