#pragma once

#include <string>

#include "json/parse.h"
#include "util/error.h"

namespace lumetra::output {

// The program's written JSON forms. All escape "<", ">" and "&" as \u003c, \u003e, \u0026,
// replace invalid UTF-8 by U+FFFD, and write numbers in the shortest form that reads back
// (integers without a fraction, exponent form only below 1e-6 and from 1e21: 1e+21, 1.5e-07 is
// written 1.5e-7).
enum class JsonLayout {
  kAccountFile,  // one space per level, no trailing line break
  kPrinter,      // two spaces per level
  kCompact,      // request bodies: no white space
};

// Objects are written in the order they hold their members: an OrderedJson built by a record
// keeps its declared order; a Json (generic map) is converted with its keys sorted.
std::string WriteJson(const json::OrderedJson& value, JsonLayout layout);
std::string WriteJson(const json::Json& value, JsonLayout layout);

// Like WriteJson, but a value that has no JSON form (a NaN or infinite double, binary data)
// gives an error naming it instead of being written as null.
Result<std::string> WriteJsonChecked(const json::OrderedJson& value, JsonLayout layout);
// Appends `value` to `out` as it is written at nesting `level` of a larger text (its inner lines
// indented one level deeper); an error names a value that has no JSON form.
MaybeError AppendJson(const json::OrderedJson& value, JsonLayout layout, std::size_t level,
                      std::string& out);
Result<std::string> WriteJsonChecked(const json::Json& value, JsonLayout layout);

}  // namespace lumetra::output
