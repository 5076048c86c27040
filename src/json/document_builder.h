#pragma once

#include <string>
#include <vector>

#include "json/events.h"
#include "json/parse.h"

namespace lumetra::json {

// Builds a document from the events of one value. A repeated key keeps its last value. With
// `numbers_as_doubles` every number becomes a double, as in the platform's generic values.
class DocumentBuilder : public EventSink {
 public:
  DocumentBuilder(Json& root, bool numbers_as_doubles)
      : root_(&root), numbers_as_doubles_(numbers_as_doubles) {}

  // Starts again on another value (the stack is empty between values).
  void Reset(Json& root, bool numbers_as_doubles) {
    root_ = &root;
    numbers_as_doubles_ = numbers_as_doubles;
  }

  void Null() override;
  void Bool(bool value) override;
  void Int(std::int64_t value) override;
  void Uint(std::uint64_t value) override;
  void Double(double value) override;
  void String(std::string_view value) override;
  void Key(std::string_view key) override;
  void StartObject() override;
  void EndObject() override;
  void StartArray() override;
  void EndArray() override;

 private:
  Json& Put(Json value);

  Json* root_;
  bool numbers_as_doubles_;
  std::vector<Json*> stack_;
  std::string key_;
};

}  // namespace lumetra::json
