#pragma once

#include <string>

namespace lumetra::crypto {

// Overwrites the bytes of a secret with zeros in a way the compiler may not drop, then empties
// the text. Use on every buffer that held a key, a token or decrypted content.
void SecureClear(std::string& secret);

// Clears the secret when the holder goes out of scope.
class ClearOnExit {
 public:
  explicit ClearOnExit(std::string& secret) : secret_(secret) {}
  ~ClearOnExit() { SecureClear(secret_); }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

 private:
  std::string& secret_;
};

}  // namespace lumetra::crypto
