/*
 * Decrypts AES-128-GCM data with libgcrypt. Sizes are checked first, then StartLibgcrypt must
 * succeed before a cipher handle is opened. The handle takes key, nonce and additional data, then
 * the ciphertext, and the tag is checked last, over all that was fed in. Until that check the
 * buffer holds unverified plaintext, so on a mismatch it is cleared and only the error goes out.
 */
#include <gcrypt.h>

#include <climits>
#include <memory>
#include <type_traits>

#include "crypto/aes_gcm.h"
#include "crypto/libgcrypt_windows.h"
#include "crypto/secure_clear.h"

namespace lumetra::crypto {
namespace {

constexpr const char* kAuthenticationFailed = "cipher: message authentication failed";

// Lets the unique_ptr below close the handle on each return path once it owns it.
struct CloseCipher {
  void operator()(gcry_cipher_hd_t handle) const { gcry_cipher_close(handle); }
};
using Cipher = std::unique_ptr<std::remove_pointer_t<gcry_cipher_hd_t>, CloseCipher>;

}  // namespace

Result<std::string> OpenAes128Gcm(std::string_view key, std::string_view nonce,
                                  std::string_view sealed, std::string_view additional_data) {
  if (key.size() != 16) return Error("crypto/aes: invalid key size " + std::to_string(key.size()));
  if (nonce.empty() || nonce.size() > 128) {
    return Error("cipher: incorrect nonce length given to GCM");
  }
  if (sealed.size() < kGcmTagSize) return Error(kAuthenticationFailed);
  // libgcrypt takes size_t lengths; the bound refuses the same sizes as aes_gcm_posix.cpp does.
  if (sealed.size() > INT_MAX || additional_data.size() > INT_MAX) {
    return Error("cipher: message too large for GCM");
  }
  if (MaybeError failed = StartLibgcrypt()) return *failed;

  gcry_cipher_hd_t opened = nullptr;
  if (gcry_cipher_open(&opened, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_GCM, 0) != 0) {
    return Error("cipher: cannot create the GCM context");
  }
  Cipher cipher(opened);
  // A nonce other than 12 bytes is hashed into the counter block by GHASH in setiv.
  const bool set_up =
      gcry_cipher_setkey(cipher.get(), key.data(), key.size()) == 0 &&
      gcry_cipher_setiv(cipher.get(), nonce.data(), nonce.size()) == 0 &&
      gcry_cipher_authenticate(cipher.get(), additional_data.data(), additional_data.size()) == 0;
  if (!set_up) return Error("cipher: cannot set up AES-128-GCM");

  const std::string_view ciphertext = sealed.substr(0, sealed.size() - kGcmTagSize);
  const std::string_view tag = sealed.substr(ciphertext.size());
  std::string plaintext(ciphertext.size(), '\0');
  // With no ciphertext there is nothing to decrypt, but the tag is still checked, since it covers
  // the additional data as well. So 16 sealed bytes that are a matching tag give an empty string,
  // not an error.
  const bool opened_and_checked =
      (ciphertext.empty() || gcry_cipher_decrypt(cipher.get(), plaintext.data(), plaintext.size(),
                                                 ciphertext.data(), ciphertext.size()) == 0) &&
      gcry_cipher_checktag(cipher.get(), tag.data(), tag.size()) == 0;
  if (!opened_and_checked) {
    SecureClear(plaintext);
    return Error(kAuthenticationFailed);
  }
  // GCM plaintext is as long as its ciphertext, so the buffer needs no trimming.
  return plaintext;
}

}  // namespace lumetra::crypto
