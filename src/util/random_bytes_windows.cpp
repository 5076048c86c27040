#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cerrno>
#include <climits>

#include "util/random_bytes.h"

namespace lumetra::util {

bool FillRandom(unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ULONG chunk = size > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(size);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, data, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      errno = EIO;
      return false;
    }
    data += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace lumetra::util
