/*
 * Runs libgcrypt's start-up sequence once and keeps the outcome, success or error, for later
 * callers.
 */
#include "crypto/libgcrypt_windows.h"

#include <gcrypt.h>

#include <string>

namespace lumetra::crypto {
namespace {

MaybeError Start() {
  if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
    return Error(std::string("libgcrypt is older than ") + GCRYPT_VERSION +
                 ", the version lumetractl was built with");
  }
  // Secure memory has to be turned off before initialisation is declared finished; the version
  // check comes before both.
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  return std::nullopt;
}

}  // namespace

MaybeError StartLibgcrypt() {
  static const MaybeError started = Start();  // thread-safe, once
  return started;
}

}  // namespace lumetra::crypto
