#pragma once

#include <cstddef>
#include <string_view>

#include "json/events.h"

namespace lumetra::json {

// The reading pass of ReadJson: hands the parts of one JSON text (RFC 8259 grammar, no byte
// order mark) to `sink` in order. Texts without escapes or invalid UTF-8 reach the sink as views
// of `text` itself, without a copy. Bytes of a string that are not valid UTF-8 and escaped UTF-16
// surrogates without their partner read as U+FFFD. Returns false at the first fault: a syntax
// error, a number out of the range of a double, or nesting deeper than `max_depth`; the caller
// words it. A reading ended by the sink (`stop`) returns true.
bool ReadJsonText(std::string_view text, EventSink& sink, std::size_t max_depth);

}  // namespace lumetra::json
