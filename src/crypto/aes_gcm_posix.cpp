/*
 * Decrypts AES-128-GCM data through the libcrypto functions that OpenLibCrypto hands over as a
 * table. Key, nonce and lengths are checked first, so bad sizes are refused before the library is
 * asked for. Then one context goes through a fixed order: cipher, nonce length, key and nonce,
 * additional data, ciphertext, tag, final check. Plaintext lands in the buffer before the tag is
 * verified, so it is returned only after the final call succeeds.
 */
#include <climits>
#include <memory>

#include "crypto/aes_gcm.h"
#include "crypto/libcrypto_posix.h"
#include "crypto/secure_clear.h"

namespace lumetra::crypto {
namespace {

constexpr const char* kAuthenticationFailed = "cipher: message authentication failed";

const unsigned char* Bytes(std::string_view data) {
  return reinterpret_cast<const unsigned char*>(data.data());
}

}  // namespace

Result<std::string> OpenAes128Gcm(std::string_view key, std::string_view nonce,
                                  std::string_view sealed, std::string_view additional_data) {
  if (key.size() != 16) return Error("crypto/aes: invalid key size " + std::to_string(key.size()));
  if (nonce.empty() || nonce.size() > 128) {
    return Error("cipher: incorrect nonce length given to GCM");
  }
  // Also keeps the subtraction of kGcmTagSize below from wrapping round: 15 sealed bytes would
  // otherwise give a huge length.
  if (sealed.size() < kGcmTagSize) return Error(kAuthenticationFailed);
  // EVP_DecryptUpdate takes its lengths as int, so larger sizes would not survive the casts below.
  if (sealed.size() > INT_MAX || additional_data.size() > INT_MAX) {
    return Error("cipher: message too large for GCM");
  }
  Result<const LibCrypto*> lib = OpenLibCrypto();
  if (!lib) return lib.error();
  const LibCrypto& c = **lib;

  // The release function comes from the table too, so it is handed to the pointer at run time.
  std::unique_ptr<EVP_CIPHER_CTX, decltype(c.EVP_CIPHER_CTX_free)> ctx(c.EVP_CIPHER_CTX_new(),
                                                                       c.EVP_CIPHER_CTX_free);
  if (!ctx) return Error("cipher: cannot create the GCM context");
  const std::string_view ciphertext = sealed.substr(0, sealed.size() - kGcmTagSize);
  std::string tag(sealed.substr(ciphertext.size()));
  std::string plaintext(ciphertext.size() + 16, '\0');
  int length = 0;
  int total = 0;
  // The nonce length must be set before the nonce itself, which is why the first call names the
  // cipher alone. The update with a null output feeds in the additional data.
  const bool set_up =
      c.EVP_DecryptInit_ex(ctx.get(), c.EVP_aes_128_gcm(), nullptr, nullptr, nullptr) == 1 &&
      c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()),
                            nullptr) == 1 &&
      c.EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) == 1 &&
      c.EVP_DecryptUpdate(ctx.get(), nullptr, &length, Bytes(additional_data),
                          static_cast<int>(additional_data.size())) == 1;
  if (!set_up) return Error("cipher: cannot set up AES-128-GCM");
  auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
  bool opened = c.EVP_DecryptUpdate(ctx.get(), out, &length, Bytes(ciphertext),
                                    static_cast<int>(ciphertext.size())) == 1;
  total = length;
  opened = opened &&
           c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                                 tag.data()) == 1 &&
           c.EVP_DecryptFinal_ex(ctx.get(), out + total, &length) == 1;
  if (!opened) {
    SecureClear(plaintext);
    return Error(kAuthenticationFailed);
  }
  // Cuts off the spare room: 20 sealed bytes hold 4 of ciphertext, get a buffer of 20 and give a
  // result of 4.
  plaintext.resize(static_cast<std::size_t>(total + length));
  return plaintext;
}

}  // namespace lumetra::crypto
