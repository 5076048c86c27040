#pragma once

#include <string>

namespace lumetra::crypto {

// Names the file of libcrypto to open instead of libcrypto.so.3 (a test setting, so that tests
// see how a missing library is reported). Only a call before the first use of the cryptography
// counts. On Windows, where libgcrypt is linked into the program, it has no effect.
void ChooseLibCrypto(std::string file_name);

}  // namespace lumetra::crypto
