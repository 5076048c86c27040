/*
 * Hashes a whole buffer in one libgcrypt call, which needs StartLibgcrypt to have succeeded first.
 */
#include <gcrypt.h>

#include "crypto/libgcrypt_windows.h"
#include "crypto/sha256.h"

namespace lumetra::crypto {

Result<std::string> Sha256(std::string_view data) {
  if (MaybeError failed = StartLibgcrypt()) return *failed;
  // The hash call writes exactly this many bytes.
  std::string digest(gcry_md_get_algo_dlen(GCRY_MD_SHA256), '\0');
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), data.data(), data.size());
  return digest;
}

}  // namespace lumetra::crypto
