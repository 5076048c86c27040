// The program's JSON reader against nlohmann's parser, which words its faults: both accept the
// same texts and read the same values. The reader takes invalid UTF-8 as U+FFFD, so nlohmann
// reads the text with those bytes replaced; texts with escaped surrogates are left to the unit
// tests (a surrogate without its partner reads as U+FFFD only in the program's reader).
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "json/parse.h"

namespace {

using lumetra::json::Json;

bool HoldsSurrogateEscape(std::string_view text) {
  for (std::size_t i = text.find("\\u"); i != std::string_view::npos; i = text.find("\\u", i + 1)) {
    if (i + 2 < text.size() && (text[i + 2] == 'd' || text[i + 2] == 'D')) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (HoldsSurrogateEscape(text)) return 0;
  const lumetra::Result<Json> ours = lumetra::json::Parse(text);
  const Json theirs = Json::parse(lumetra::fuzz::ValidUtf8(text), nullptr, false);
  if (ours) {
    FUZZ_CHECK(!theirs.is_discarded());
    FUZZ_CHECK(*ours == theirs);
    return 0;
  }
  // Refused: nlohmann refuses too, or the text nests deeper than the reader's limit.
  const std::string& message = ours.error().message();
  FUZZ_CHECK(message != "invalid JSON");
  FUZZ_CHECK(theirs.is_discarded() || message == "exceeded max depth");
  return 0;
}
