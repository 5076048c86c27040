#include <cstring>

#include "crypto/secure_clear.h"

namespace lumetra::crypto {

void SecureClear(std::string& secret) {
  // The whole capacity: earlier, longer contents may still sit beyond size().
  secret.resize(secret.capacity());
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace lumetra::crypto
