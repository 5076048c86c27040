#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace testsupport {

// An Ed25519 key pair made at test time, for signing fixtures such as a release's install script.
class Ed25519Signer {
 public:
  Ed25519Signer();
  ~Ed25519Signer();
  Ed25519Signer(const Ed25519Signer&) = delete;
  Ed25519Signer& operator=(const Ed25519Signer&) = delete;

  std::string PublicKey() const;                     // 32 raw bytes
  std::string Sign(std::string_view message) const;  // 64 raw bytes

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::string Base64Encode(std::string_view bytes);

}  // namespace testsupport
