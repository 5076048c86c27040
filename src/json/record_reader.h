#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/list_sink.h"
#include "json/parse.h"
#include "util/error.h"

namespace lumetra::json {

// Reads the fields of one record from a parsed JSON object: the visitor of a record's member list
// on the document road (see decode.h for the rules of keys, nulls and errors). The list is the
// record's   template <class Visitor, class Self> static void Members(Visitor&, Self&)   calling
// Field/Record/List/GenericObject on each member. A record that must look members up itself
// (Find) takes a RecordReader& there instead, and is then always read from a document.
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
  // An object kept with every number as a double; another kind (not null) leaves `out` as it
  // was and records "cannot decode <kind> into field <field_name> of type object".
  RecordReader& GenericObject(std::string_view key, Json& out, std::string_view field_name);

  template <class T>
  RecordReader& Record(std::string_view key, T& out) {
    if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
      RecordReader nested(*member, TypeNameOf(key));
      T::Members(nested, out);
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
        T::Members(nested, element);
        Keep(nested.error());
        out.push_back(std::move(element));
      }
    }
    return *this;
  }

  // The same list handed over element by element (see ListSink): a missing member, a null or
  // a member that is not an array hands over nothing.
  template <class T>
  RecordReader& List(std::string_view key, ListSink<T>& out) {
    if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
      if (!member->is_array()) {
        Mismatch(key, *member, "array");
        return *this;
      }
      if (out.restart) out.restart();
      for (const Json& item : *member) {
        RecordReader nested(item, TypeNameOf(key));
        out.element = T{};
        T::Members(nested, out.element);
        Keep(nested.error());
        if (out.each) out.each(std::move(out.element));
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

  const Json* value_;
  std::string type_name_;
  MaybeError error_;
};

// The JSON type name used in messages: "string", "number", "bool", "array", "object", "null".
std::string_view KindName(const Json& value);

}  // namespace lumetra::json
