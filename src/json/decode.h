#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/parse.h"
#include "util/error.h"

namespace lumetra::json {

// Fills the fields of one record from one JSON object. A member is found by its key, exactly
// first and otherwise ignoring letter case; unknown members are ignored; a missing member or a
// null leaves the field as it was. A member of the wrong type leaves its field as it was and
// records an error; only the first such error is kept, and decoding goes on with the others.
//
// A record type T declares   void Decode(RecordReader& reader);   calling Field/Record/... on
// each of its members, so DecodeRecord<T> and DecodeList<T> can build it.
class RecordReader {
 public:
  // `type_name` names the record in error messages. `value` that is not an object (and not null)
  // records an error at once.
  RecordReader(const Json& value, std::string type_name);

  RecordReader& Field(std::string_view key, std::string& out);
  RecordReader& Field(std::string_view key, bool& out);
  RecordReader& Field(std::string_view key, double& out);
  RecordReader& Field(std::string_view key, std::int64_t& out);  // an integral number in range
  RecordReader& Field(std::string_view key, std::int32_t& out);  // an integral number in range
  RecordReader& Field(std::string_view key, std::optional<std::int64_t>& out);  // null: empty
  RecordReader& Field(std::string_view key, std::vector<std::string>& out);
  RecordReader& Field(std::string_view key, std::optional<std::vector<std::string>>& out);
  RecordReader& Field(std::string_view key, Json& out);  // any value, kept as it is

  template <class T>
  RecordReader& Record(std::string_view key, T& out) {
    if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
      RecordReader nested(*member, TypeNameOf(key));
      out.Decode(nested);
      Keep(nested.error());
    }
    return *this;
  }

  template <class T>
  RecordReader& List(std::string_view key, std::vector<T>& out) {
    if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
      if (!member->is_array()) {
        Mismatch(key, *member, "array");
        return *this;
      }
      out.clear();
      for (const Json& item : *member) {
        RecordReader nested(item, TypeNameOf(key));
        T element{};
        element.Decode(nested);
        Keep(nested.error());
        out.push_back(std::move(element));
      }
    }
    return *this;
  }

  // The member's value (exact key first, then ignoring case), or nullptr.
  const Json* Find(std::string_view key) const;

  const MaybeError& error() const { return error_; }
  void Keep(const MaybeError& error);

 private:
  void Mismatch(std::string_view key, const Json& member, std::string_view wanted);
  std::string TypeNameOf(std::string_view key) const;

  const Json& value_;
  std::string type_name_;
  MaybeError error_;
};

// The JSON type name used in messages: "string", "number", "bool", "array", "object", "null".
std::string_view KindName(const Json& value);

// Decodes a whole JSON text into one record. A syntax error fails; a type mismatch fails too,
// with the record filled as far as it decoded (see DecodeRecordPartial).
template <class T>
Result<T> DecodeRecord(std::string_view text, std::string type_name) {
  Result<Json> parsed = Parse(text);
  if (!parsed) return parsed.error();
  T out{};
  RecordReader reader(*parsed, std::move(type_name));
  out.Decode(reader);
  if (reader.error()) return *reader.error();
  return out;
}

// Like DecodeRecord, but the record decoded so far is kept beside the first error.
template <class T>
MaybeError DecodeRecordPartial(std::string_view text, std::string type_name, T& out) {
  Result<Json> parsed = Parse(text);
  if (!parsed) return parsed.error();
  RecordReader reader(*parsed, std::move(type_name));
  out.Decode(reader);
  return reader.error();
}

// Decodes a JSON array of records (null gives an empty list).
template <class T>
Result<std::vector<T>> DecodeList(std::string_view text, std::string type_name) {
  Result<Json> parsed = Parse(text);
  if (!parsed) return parsed.error();
  std::vector<T> out;
  if (parsed->is_null()) return out;
  if (!parsed->is_array()) {
    return Error("cannot decode " + std::string(KindName(*parsed)) + " into a list of " +
                 type_name);
  }
  MaybeError first;
  for (const Json& item : *parsed) {
    RecordReader reader(item, type_name);
    T element{};
    element.Decode(reader);
    if (!first && reader.error()) first = reader.error();
    out.push_back(std::move(element));
  }
  if (first) return *first;
  return out;
}

}  // namespace lumetra::json
