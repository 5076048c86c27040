#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "util/error.h"

namespace lumetra::json {

using Json = nlohmann::json;                 // objects keep their keys sorted (byte order)
using OrderedJson = nlohmann::ordered_json;  // objects keep insertion order (records)

// Parses one JSON text. Integers stay integers (records decode them as such). Syntax errors and
// nesting deeper than 512 levels give an error whose message gives the position and the kind of
// the fault, never the text read (it may be an account file or a decrypted payload).
Result<Json> Parse(std::string_view text);

// Parses one JSON text as a generic value: every number becomes a double, as the platform's
// generic maps and lists hold them (12345678901234567890 keeps the double's value).
Result<Json> ParseGeneric(std::string_view text);

}  // namespace lumetra::json
