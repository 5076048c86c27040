/*
 * Turns parse events into a Json tree, with a stack of the containers still open. Put stores each
 * value and returns the place where it landed, which a Start event pushes as the next parent.
 */
#include "json/document_builder.h"

#include <utility>

namespace lumetra::json {

void DocumentBuilder::Null() {
  Put(Json(nullptr));
}
void DocumentBuilder::Bool(bool value) {
  Put(Json(value));
}
void DocumentBuilder::Int(std::int64_t value) {
  Put(numbers_as_doubles_ ? Json(static_cast<double>(value)) : Json(value));
}
void DocumentBuilder::Uint(std::uint64_t value) {
  Put(numbers_as_doubles_ ? Json(static_cast<double>(value)) : Json(value));
}
void DocumentBuilder::Double(double value) {
  Put(Json(value));
}
void DocumentBuilder::String(std::string_view value) {
  Put(Json(std::string(value)));
}
void DocumentBuilder::Key(std::string_view key) {
  key_.assign(key);
}
void DocumentBuilder::StartObject() {
  // The pointer stays valid because a parent gains no elements until this child is popped.
  stack_.push_back(&Put(Json::object()));
}
void DocumentBuilder::EndObject() {
  stack_.pop_back();
}
void DocumentBuilder::StartArray() {
  stack_.push_back(&Put(Json::array()));
}
void DocumentBuilder::EndArray() {
  stack_.pop_back();
}

Json& DocumentBuilder::Put(Json value) {
  if (stack_.empty()) {
    *root_ = std::move(value);
    return *root_;
  }
  Json& parent = *stack_.back();
  if (parent.is_array()) {
    parent.push_back(std::move(value));
    return parent.back();
  }
  // An object stored here no longer needs key_, so its own keys may overwrite it.
  Json& slot = parent[key_];
  slot = std::move(value);
  return slot;
}

}  // namespace lumetra::json
