#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/parse.h"

namespace lumetra::json {

// Builds a JSON object from a record's list of members (its Members, see decode.h), written with
// the calls the decoding visitors take (Field, Record, List), so that a record lists its members
// once for reading and writing. Members keep the order of the calls.
class ObjectBuilder {
 public:
  template <class T>
  ObjectBuilder& Field(std::string_view key, const T& value) {
    object_[std::string(key)] = value;
    return *this;
  }
  // null when absent.
  template <class T>
  ObjectBuilder& Field(std::string_view key, const std::optional<T>& value) {
    if (value) {
      object_[std::string(key)] = *value;
    } else {
      object_[std::string(key)] = nullptr;
    }
    return *this;
  }
  // A nested record, built by its own ToJson.
  template <class T>
  ObjectBuilder& Record(std::string_view key, const T& record) {
    object_[std::string(key)] = record.ToJson();
    return *this;
  }
  template <class T>
  ObjectBuilder& List(std::string_view key, const std::vector<T>& records) {
    OrderedJson list = OrderedJson::array();
    for (const T& record : records) list.push_back(record.ToJson());
    object_[std::string(key)] = std::move(list);
    return *this;
  }

  OrderedJson Take() { return std::move(object_); }

 private:
  OrderedJson object_ = OrderedJson::object();
};

}  // namespace lumetra::json
