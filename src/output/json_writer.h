#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
Result<std::string> WriteJsonChecked(const json::Json& value, JsonLayout layout);

// The two writers below write an object or an array piece by piece straight into a text, as
// WriteJson writes the same value at nesting `level` of a larger text (its members or items one
// level deeper), without building a value first. WriteJson writes its objects and arrays through
// them too. A record that is written this way writes its member list (its Members, see
// json/decode.h) in `void WriteJson(JsonObjectWriter&) const`.
class JsonContainerWriter {
 protected:
  // Appends `open`.
  JsonContainerWriter(JsonLayout layout, std::size_t level, std::string& out, char open);
  // Appends the separator and the line break before the next member or item.
  std::string& Next();
  // Appends `close`, on a line of its own unless nothing was written inside.
  void Close(char close);

  JsonLayout layout_;
  std::size_t level_;

 private:
  std::string* out_;
  bool empty_ = true;
};

class JsonObjectWriter : private JsonContainerWriter {
 public:
  // Appends the opening brace.
  JsonObjectWriter(JsonLayout layout, std::size_t level, std::string& out);

  JsonObjectWriter& Field(std::string_view key, std::string_view text);
  JsonObjectWriter& Field(std::string_view key, std::int64_t number);
  // null when absent.
  JsonObjectWriter& Field(std::string_view key, const std::optional<std::int64_t>& number);
  template <class T>
  JsonObjectWriter& Record(std::string_view key, const T& record) {
    JsonObjectWriter nested(layout_, level_ + 1, Key(key));
    record.WriteJson(nested);
    nested.End();
    return *this;
  }
  // Appends the separator, the line break and `key`, and returns the text, where the caller
  // writes the member's value at level + 1.
  std::string& Key(std::string_view key);
  // Appends the closing brace ("{}" when no member was written).
  void End() { Close('}'); }
};

class JsonArrayWriter : private JsonContainerWriter {
 public:
  // Appends the opening bracket.
  JsonArrayWriter(JsonLayout layout, std::size_t level, std::string& out)
      : JsonContainerWriter(layout, level, out, '[') {}

  template <class T>
  JsonArrayWriter& Record(const T& record) {
    JsonObjectWriter object(layout_, level_ + 1, Item());
    record.WriteJson(object);
    object.End();
    return *this;
  }
  // Appends the separator and the line break, and returns the text, where the caller writes the
  // item at level + 1.
  std::string& Item() { return Next(); }
  // Appends the closing bracket ("[]" when no item was written).
  void End() { Close(']'); }
};

}  // namespace lumetra::output
