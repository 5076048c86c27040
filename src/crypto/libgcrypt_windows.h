#pragma once

#include "util/error.h"

namespace lumetra::crypto {

// Starts libgcrypt (linked into the program on Windows) once per process: checks that the
// library is at least the version the program was built with and finishes its initialisation,
// without secure memory (nothing here holds a private key). The same answer on every call.
MaybeError StartLibgcrypt();

}  // namespace lumetra::crypto
