/*
 * Hashes a whole buffer in one libcrypto call, returning raw bytes, not hex.
 */
#include "crypto/libcrypto_posix.h"
#include "crypto/sha256.h"

namespace lumetra::crypto {

Result<std::string> Sha256(std::string_view data) {
  Result<const LibCrypto*> lib = OpenLibCrypto();
  if (!lib) return lib.error();
  const LibCrypto& c = **lib;
  // Sized for the largest digest libcrypto can write, then cut to the length it reports.
  std::string digest(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  if (c.EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(digest.data()),
                   &length, c.EVP_sha256(), nullptr) != 1) {
    return Error("sha256: digest failed");
  }
  digest.resize(length);
  return digest;
}

}  // namespace lumetra::crypto
