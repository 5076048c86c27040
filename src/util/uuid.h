#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace lumetra::util {

// True for a textual UUID in one of its accepted forms: 36 characters (hex digits with hyphens at
// the 9th, 14th, 19th and 24th places), the same in braces, the same after "urn:uuid:" (any
// letter case), or 32 hex digits. Version and variant digits are not checked.
bool IsValidUuid(std::string_view text);

// A new random version-4 UUID in its canonical 36-character lower-case form, from the system's
// random source. Fails only when the system cannot supply random bytes.
Result<std::string> NewRandomUuid();

}  // namespace lumetra::util
