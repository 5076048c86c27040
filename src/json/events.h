#pragma once

#include <cstdint>
#include <string_view>

#include "util/error.h"

namespace lumetra::json {

// Receives the parts of one JSON text in order, as the parser reads them. The texts handed to
// String and Key are only valid during the call. A sink that sets `stop` ends the reading.
class EventSink {
 public:
  virtual ~EventSink() = default;
  bool stop = false;
  virtual void Null() = 0;
  virtual void Bool(bool value) = 0;
  virtual void Int(std::int64_t value) = 0;    // an integer written with a minus sign
  virtual void Uint(std::uint64_t value) = 0;  // an integer written without one
  virtual void Double(double value) = 0;       // a fraction, an exponent, or a too long integer
  virtual void String(std::string_view value) = 0;
  virtual void Key(std::string_view key) = 0;
  virtual void StartObject() = 0;
  virtual void EndObject() = 0;
  virtual void StartArray() = 0;
  virtual void EndArray() = 0;
};

// Reads one JSON text into `sink`. Bytes that are not valid UTF-8 and lone UTF-16 surrogate
// escapes read as U+FFFD; a UTF-8 byte order mark at the start is skipped. A syntax error, a
// number out of the range of a double and nesting deeper than the limit give an error whose
// message describes the fault; the sink may have seen part of the text by then. A reading ended
// by the sink is no error.
MaybeError ReadJson(std::string_view text, EventSink& sink);

}  // namespace lumetra::json
