/*
 * Generates an Ed25519 key pair through OpenSSL's EVP interface and uses it to export the public
 * key and sign messages. The key lives in Impl, which keeps OpenSSL types out of the header, from
 * construction to destruction. Failed OpenSSL calls in the class become exceptions.
 */
#include "support/ed25519_signer.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <vector>

namespace testsupport {

struct Ed25519Signer::Impl {
  EVP_PKEY* key = nullptr;
};

Ed25519Signer::Ed25519Signer() : impl_(std::make_unique<Impl>()) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  bool ok =
      ctx != nullptr && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &impl_->key) == 1;
  // Freed before the throw; a null context is accepted.
  EVP_PKEY_CTX_free(ctx);
  if (!ok) throw std::runtime_error("Ed25519 key generation failed");
}

Ed25519Signer::~Ed25519Signer() {
  EVP_PKEY_free(impl_->key);
}

std::string Ed25519Signer::PublicKey() const {
  std::string raw(32, '\0');
  // Goes in as the buffer's capacity and comes back as the length written.
  size_t size = raw.size();
  if (EVP_PKEY_get_raw_public_key(impl_->key, reinterpret_cast<unsigned char*>(raw.data()),
                                  &size) != 1 ||
      size != 32) {
    throw std::runtime_error("Ed25519 public key export failed");
  }
  return raw;
}

std::string Ed25519Signer::Sign(std::string_view message) const {
  std::string signature(64, '\0');
  size_t size = signature.size();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The digest argument is null because Ed25519 does its own hashing, and the message is signed in
  // one call.
  bool ok =
      ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, impl_->key) == 1 &&
      EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok || size != 64) throw std::runtime_error("Ed25519 signing failed");
  return signature;
}

std::string Base64Encode(std::string_view bytes) {
  // One byte extra for the NUL that EVP_EncodeBlock appends but does not count: 5 bytes need 8
  // characters, so 9.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  int length = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
}

}  // namespace testsupport
