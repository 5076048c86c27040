#include "crypto/libcrypto.h"

namespace lumetra::crypto {

// libgcrypt is linked into the program: there is no library file to choose.
void ChooseLibCrypto(std::string) {}

}  // namespace lumetra::crypto
