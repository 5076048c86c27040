/*
 * Checks an Ed25519 signature through the function pointers that OpenLibCrypto returns. Lengths
 * are checked first, so input of the wrong size is refused without loading the library; then a key
 * object and a context are built, and a single call gives the verdict.
 */
#include <memory>

#include "crypto/ed25519.h"
#include "crypto/libcrypto_posix.h"

namespace lumetra::crypto {
namespace {

constexpr std::size_t kPublicKeySize = 32;
constexpr std::size_t kSignatureSize = 64;

const unsigned char* Bytes(std::string_view data) {
  return reinterpret_cast<const unsigned char*>(data.data());
}

}  // namespace

MaybeError VerifyEd25519(std::string_view public_key, std::string_view message,
                         std::string_view signature) {
  if (public_key.size() != kPublicKeySize) {
    return Error("ed25519: bad public key length " + std::to_string(public_key.size()));
  }
  if (signature.size() != kSignatureSize) {
    return Error("ed25519: bad signature length " + std::to_string(signature.size()));
  }
  Result<const LibCrypto*> lib = OpenLibCrypto();
  if (!lib) return lib.error();
  const LibCrypto& c = **lib;

  // The deleter is the pointer loaded at run time, so key and context are released on every return
  // path, the context first.
  std::unique_ptr<EVP_PKEY, decltype(c.EVP_PKEY_free)> key(
      c.EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(public_key),
                                    public_key.size()),
      c.EVP_PKEY_free);
  if (!key) return Error("ed25519: invalid public key");
  std::unique_ptr<EVP_MD_CTX, decltype(c.EVP_MD_CTX_free)> ctx(c.EVP_MD_CTX_new(),
                                                               c.EVP_MD_CTX_free);
  if (!ctx) return Error("ed25519: cannot create the verification context");
  // The digest argument is null because Ed25519 does its own hashing.
  if (c.EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return Error("ed25519: cannot set up the verification");
  }
  // Only 1 means verified; 0 and negative results are both refused.
  if (c.EVP_DigestVerify(ctx.get(), Bytes(signature), signature.size(), Bytes(message),
                         message.size()) != 1) {
    return Error("ed25519: invalid signature");
  }
  return std::nullopt;
}

}  // namespace lumetra::crypto
