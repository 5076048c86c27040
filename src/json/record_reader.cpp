/*
 * Fills a record's fields from one parsed JSON object. Each call looks its member up with Find,
 * checks the kind and either writes the field or records an error, then returns the reader so that
 * calls chain. The error slot is shared by all calls and keeps the first error it gets, so the
 * order of the calls decides which one is reported. Nested records use readers of their own, whose
 * errors come back through Keep.
 */
#include "json/record_reader.h"

#include <limits>
#include <utility>

#include "util/strings.h"

namespace lumetra::json {
namespace {

// An integral number of the JSON text that fits in [low, high].
template <class Int>
std::optional<Int> IntegralInRange(const Json& value) {
  // Unsigned comes first because is_number_integer is also true for unsigned values, and reading
  // those as signed would turn numbers above the int64 maximum negative. For int32, 2147483648
  // exceeds the maximum of 2147483647 and gives empty.
  if (value.is_number_unsigned()) {
    const auto n = value.get<Json::number_unsigned_t>();
    if (n > static_cast<Json::number_unsigned_t>(std::numeric_limits<Int>::max())) return {};
    return static_cast<Int>(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<Json::number_integer_t>();
    if (n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max()) return {};
    return static_cast<Int>(n);
  }
  // A number written with a fraction or an exponent is held as a double and ends here, so 3.0 is
  // refused although it is whole.
  return {};
}

// The value with every number as a double, as the platform's generic values hold them.
Json AsDoubles(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      // Above 2^53 a double cannot hold every integer: 9007199254740993 becomes 9007199254740992.
      return static_cast<double>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(value.get<std::uint64_t>());
    case Json::value_t::array: {
      Json out = Json::array();
      // Recurses once per nesting level, so the depth limit of the parser also bounds the stack
      // used here.
      for (const Json& item : value) out.push_back(AsDoubles(item));
      return out;
    }
    case Json::value_t::object: {
      Json out = Json::object();
      for (const auto& [key, member] : value.items()) out[key] = AsDoubles(member);
      return out;
    }
    default:
      return value;
  }
}

}  // namespace

std::string_view KindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "bool";
    // The three number kinds share one word, so a message about a fraction in an integer field
    // reads "cannot decode number into field ... of type int64".
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "number";
    case Json::value_t::string:
      return "string";
    case Json::value_t::array:
      return "array";
    case Json::value_t::object:
      return "object";
    default:
      return "value";
  }
}

RecordReader::RecordReader(const Json& value, std::string type_name)
    : value_(&value), type_name_(std::move(type_name)) {
  // Null passes as a record without members: Find then returns nullptr for each key and the fields
  // stay as they were.
  if (value_->is_object() || value_->is_null()) return;
  // A nested record is named "Outer.member"; a top-level one by its own type name.
  if (type_name_.find('.') != std::string::npos) {
    error_ = Error("cannot decode " + std::string(KindName(*value_)) + " into field " + type_name_ +
                   " of type object");
  } else {
    error_ = Error("cannot decode " + std::string(KindName(*value_)) + " into value of type " +
                   type_name_);
  }
}

const Json* RecordReader::Find(std::string_view key) const {
  // Also covers a value the constructor has already reported, so the field calls that follow do
  // nothing.
  if (!value_->is_object()) return nullptr;
  if (auto exact = value_->find(key); exact != value_->end()) return &*exact;
  // Keys are visited in byte order, so with both "NAME" and "Name" present and "name" wanted,
  // "NAME" is taken.
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    if (util::EqualsIgnoreCase(it.key(), key)) return &*it;
  }
  return nullptr;
}

void RecordReader::Keep(const MaybeError& error) {
  if (!error_ && error) error_ = error;
}

void RecordReader::Mismatch(std::string_view key, const Json& member, std::string_view wanted) {
  // Returns before the message is built, as a later error would be dropped anyway.
  if (error_) return;
  error_ = Error("cannot decode " + std::string(KindName(member)) + " into field " +
                 TypeNameOf(key) + " of type " + std::string(wanted));
}

std::string RecordReader::TypeNameOf(std::string_view key) const {
  // The names chain through nested readers, as in "Outer.member.key". The constructor relies on
  // this dot to recognise a nested record, so a top-level type name with a dot in it would get the
  // nested wording.
  return type_name_ + "." + std::string(key);
}

RecordReader& RecordReader::Field(std::string_view key, std::string& out) {
  if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
    if (member->is_string()) {
      out = member->get_ref<const Json::string_t&>();
    } else {
      Mismatch(key, *member, "string");
    }
  }
  return *this;
}

RecordReader& RecordReader::Field(std::string_view key, bool& out) {
  if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
    if (member->is_boolean()) {
      out = member->get<bool>();
    } else {
      Mismatch(key, *member, "bool");
    }
  }
  return *this;
}

RecordReader& RecordReader::Field(std::string_view key, double& out) {
  if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
    // Integers are accepted too and converted, so 5 reads as 5.0.
    if (member->is_number()) {
      out = member->get<double>();
    } else {
      Mismatch(key, *member, "float64");
    }
  }
  return *this;
}

RecordReader& RecordReader::Field(std::string_view key, std::int64_t& out) {
  if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
    if (auto n = IntegralInRange<std::int64_t>(*member)) {
      out = *n;
    } else {
      Mismatch(key, *member, "int64");
    }
  }
  return *this;
}

RecordReader& RecordReader::Field(std::string_view key, std::int32_t& out) {
  if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
    // A number outside the int32 range is reported like a wrong type and leaves the field as it
    // was.
    if (auto n = IntegralInRange<std::int32_t>(*member)) {
      out = *n;
    } else {
      Mismatch(key, *member, "int32");
    }
  }
  return *this;
}

RecordReader& RecordReader::Field(std::string_view key, std::optional<std::int64_t>& out) {
  const Json* member = Find(key);
  // Missing and null differ here: a missing member keeps the old value, while null empties it.
  if (member == nullptr) return *this;
  if (member->is_null()) {
    out.reset();
  } else if (auto n = IntegralInRange<std::int64_t>(*member)) {
    out = *n;
  } else {
    Mismatch(key, *member, "int64");
  }
  return *this;
}

namespace {

// Reads a list of texts; a null item reads as "", any other non-text item is reported.
bool ReadTexts(const Json& member, std::vector<std::string>& out) {
  bool all_texts = true;
  out.clear();
  for (const Json& item : member) {
    if (item.is_string()) {
      out.push_back(item.get<std::string>());
    } else {
      // A bad item still takes a place, so positions match the JSON list: ["a", null, 5] gives
      // "a", "", "" and returns false.
      if (!item.is_null()) all_texts = false;
      out.emplace_back();
    }
  }
  return all_texts;
}

}  // namespace

RecordReader& RecordReader::Field(std::string_view key, std::vector<std::string>& out) {
  if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
    if (!member->is_array()) {
      Mismatch(key, *member, "[]string");
    } else if (!ReadTexts(*member, out)) {
      // The list is already filled; this second pass only finds the first bad item, so that the
      // message names that item's kind rather than "array".
      for (const Json& item : *member) {
        if (!item.is_string() && !item.is_null()) {
          Mismatch(key, item, "string");
          break;
        }
      }
    }
  }
  return *this;
}

RecordReader& RecordReader::Field(std::string_view key,
                                  std::optional<std::vector<std::string>>& out) {
  const Json* member = Find(key);
  if (member == nullptr) return *this;
  if (member->is_null()) {
    out.reset();
  } else if (!member->is_array()) {
    Mismatch(key, *member, "[]string");
  } else {
    std::vector<std::string> texts;
    const bool all_texts = ReadTexts(*member, texts);
    // Stored even when some items were bad, with "" in their places, as for the plain list.
    out = std::move(texts);
    if (!all_texts) {
      for (const Json& item : *member) {
        if (!item.is_string() && !item.is_null()) {
          Mismatch(key, item, "string");
          break;
        }
      }
    }
  }
  return *this;
}

RecordReader& RecordReader::GenericObject(std::string_view key, Json& out,
                                          std::string_view field_name) {
  const Json* member = Find(key);
  if (member == nullptr || member->is_null()) return *this;
  if (!member->is_object()) {
    // Goes through Keep rather than Mismatch because the message uses the caller's field_name as
    // given, without the record's type name in front.
    Keep(Error("cannot decode " + std::string(KindName(*member)) + " into field " +
               std::string(field_name) + " of type object"));
    return *this;
  }
  out = AsDoubles(*member);
  return *this;
}

RecordReader& RecordReader::Field(std::string_view key, Json& out) {
  // A null is copied as well, and numbers keep their integer or double form, unlike in
  // GenericObject. No kind is refused, so this call records no error.
  if (const Json* member = Find(key); member != nullptr) out = *member;
  return *this;
}

}  // namespace lumetra::json
