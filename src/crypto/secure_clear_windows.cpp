#include <windows.h>

#include "crypto/secure_clear.h"

namespace lumetra::crypto {

void SecureClear(std::string& secret) {
  // The whole capacity: earlier, longer contents may still sit beyond size().
  secret.resize(secret.capacity());
  SecureZeroMemory(secret.data(), secret.size());
  secret.clear();
}

}  // namespace lumetra::crypto
