/*
 * Fills one process-wide table of libcrypto function pointers. The first OpenLibCrypto call runs
 * Load, which reads the chosen name, opens that library and looks up the symbols; the outcome,
 * pointer or error, is kept for later calls. ChooseLibCrypto only replaces the stored name, so it
 * has to run before that first call.
 */
#include "crypto/libcrypto_posix.h"

#include <string>
#include <utility>

#include "crypto/libcrypto.h"
#include "util/shared_library.h"

namespace lumetra::crypto {
namespace {

constexpr const char* kLibraryName = "libcrypto.so.3";

// A function-local static is built on first use, so even a call made during static initialisation
// finds the default name.
std::string& ChosenLibraryName() {
  static std::string name = kLibraryName;
  return name;
}

Result<const LibCrypto*> Load() {
  const std::string name = ChosenLibraryName();
  Result<util::SharedLibrary> opened = util::SharedLibrary::Open(name);
  if (!opened) return Error("cannot load " + name + ": " + opened.error().message());
  // Static, because the returned pointer must stay valid after this call.
  static LibCrypto lib{};
  const char* missing = nullptr;
  auto find = [&](const char* symbol, auto& function) {
    // Keeps the first missing name and skips the lookups after it, so the error names one symbol.
    if (missing == nullptr && !opened->Find(symbol, function)) missing = symbol;
  };
  find("EVP_CIPHER_CTX_new", lib.EVP_CIPHER_CTX_new);
  find("EVP_CIPHER_CTX_free", lib.EVP_CIPHER_CTX_free);
  find("EVP_CIPHER_CTX_ctrl", lib.EVP_CIPHER_CTX_ctrl);
  find("EVP_aes_128_gcm", lib.EVP_aes_128_gcm);
  find("EVP_DecryptInit_ex", lib.EVP_DecryptInit_ex);
  find("EVP_DecryptUpdate", lib.EVP_DecryptUpdate);
  find("EVP_DecryptFinal_ex", lib.EVP_DecryptFinal_ex);
  find("EVP_sha256", lib.EVP_sha256);
  find("EVP_Digest", lib.EVP_Digest);
  find("EVP_PKEY_new_raw_public_key", lib.EVP_PKEY_new_raw_public_key);
  find("EVP_PKEY_free", lib.EVP_PKEY_free);
  find("EVP_MD_CTX_new", lib.EVP_MD_CTX_new);
  find("EVP_MD_CTX_free", lib.EVP_MD_CTX_free);
  find("EVP_DigestVerifyInit", lib.EVP_DigestVerifyInit);
  find("EVP_DigestVerify", lib.EVP_DigestVerify);
  if (missing != nullptr) {
    return Error("cannot load " + name + ": symbol " + missing + " not found");
  }
  return static_cast<const LibCrypto*>(&lib);
}

}  // namespace

void ChooseLibCrypto(std::string file_name) {
  ChosenLibraryName() = std::move(file_name);
}

Result<const LibCrypto*> OpenLibCrypto() {
  static const Result<const LibCrypto*> opened = Load();
  return opened;
}

}  // namespace lumetra::crypto
