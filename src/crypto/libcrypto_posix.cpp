#include "crypto/libcrypto_posix.h"

#include <dlfcn.h>

#include <string>
#include <utility>

#include "crypto/libcrypto.h"

namespace lumetra::crypto {
namespace {

constexpr const char* kLibraryName = "libcrypto.so.3";

std::string& ChosenLibraryName() {
  static std::string name = kLibraryName;
  return name;
}

template <class F>
bool Resolve(void* handle, const char* name, F& out, std::string& missing) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    if (missing.empty()) missing = name;
    return false;
  }
  out = reinterpret_cast<F>(symbol);
  return true;
}

Result<const LibCrypto*> Load() {
  const std::string name = ChosenLibraryName();
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return Error("cannot load " + name + ": " + (reason != nullptr ? reason : "unknown error"));
  }
  static LibCrypto lib{};
  std::string missing;
#define LUMETRA_RESOLVE(symbol) Resolve(handle, #symbol, lib.symbol, missing)
  LUMETRA_RESOLVE(EVP_CIPHER_CTX_new);
  LUMETRA_RESOLVE(EVP_CIPHER_CTX_free);
  LUMETRA_RESOLVE(EVP_CIPHER_CTX_ctrl);
  LUMETRA_RESOLVE(EVP_aes_128_gcm);
  LUMETRA_RESOLVE(EVP_DecryptInit_ex);
  LUMETRA_RESOLVE(EVP_DecryptUpdate);
  LUMETRA_RESOLVE(EVP_DecryptFinal_ex);
  LUMETRA_RESOLVE(EVP_sha256);
  LUMETRA_RESOLVE(EVP_Digest);
  LUMETRA_RESOLVE(EVP_PKEY_new_raw_public_key);
  LUMETRA_RESOLVE(EVP_PKEY_free);
  LUMETRA_RESOLVE(EVP_MD_CTX_new);
  LUMETRA_RESOLVE(EVP_MD_CTX_free);
  LUMETRA_RESOLVE(EVP_DigestVerifyInit);
  LUMETRA_RESOLVE(EVP_DigestVerify);
#undef LUMETRA_RESOLVE
  if (!missing.empty()) {
    dlclose(handle);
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
