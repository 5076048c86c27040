#pragma once

#include <cstddef>

namespace lumetra::util {

// Fills `data` with `size` bytes from the system's secure random source (getrandom, else
// /dev/urandom; BCryptGenRandom on Windows). False, with errno set, when it cannot.
bool FillRandom(unsigned char* data, std::size_t size);

}  // namespace lumetra::util
