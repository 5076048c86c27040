#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace lumetra::crypto {

constexpr std::size_t kGcmTagSize = 16;

// Opens (decrypts and verifies) AES-128-GCM sealed data: the ciphertext followed by its 16-byte
// tag. Any nonce length is accepted (a nonce other than 12 bytes goes through GHASH, as GCM
// defines). `additional_data` is authenticated, not encrypted. A failed tag check, or sealed data
// shorter than the tag, gives "cipher: message authentication failed"; no unverified plaintext is
// ever returned.
Result<std::string> OpenAes128Gcm(std::string_view key, std::string_view nonce,
                                  std::string_view sealed, std::string_view additional_data);

}  // namespace lumetra::crypto
