#pragma once

#include <openssl/evp.h>

#include "util/error.h"

namespace lumetra::crypto {

// The few libcrypto entry points the program uses, resolved at run time from libcrypto.so.3 so
// that the program itself does not link libcrypto and commands that never decrypt or verify do
// not load it. Only the declarations of <openssl/evp.h> are used, for the function types.
struct LibCrypto {
  decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
  decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
  decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl;
  decltype(&::EVP_aes_128_gcm) EVP_aes_128_gcm;
  decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex;
  decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate;
  decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex;
  decltype(&::EVP_sha256) EVP_sha256;
  decltype(&::EVP_Digest) EVP_Digest;
  decltype(&::EVP_PKEY_new_raw_public_key) EVP_PKEY_new_raw_public_key;
  decltype(&::EVP_PKEY_free) EVP_PKEY_free;
  decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
  decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
  decltype(&::EVP_DigestVerifyInit) EVP_DigestVerifyInit;
  decltype(&::EVP_DigestVerify) EVP_DigestVerify;
};

// Opens libcrypto on first use (once per process) and resolves every entry point above. A missing
// library or symbol gives one error line naming it; the same error is returned on every call.
// ChooseLibCrypto (crypto/libcrypto.h) names another file.
Result<const LibCrypto*> OpenLibCrypto();

}  // namespace lumetra::crypto
