// The program's JSON reader against nlohmann's parser, which words its faults: both accept the
// same texts and read the same values. The reader takes invalid UTF-8 as U+FFFD, so nlohmann
// reads the text with those bytes replaced, and with each escaped surrogate that lacks its partner
// written as "\ufffd", as the reader decodes it.
#include <string>
#include <string_view>
#include <utility>

#include "fuzz_input.h"
#include "json/parse.h"
#include "json/unicode.h"

namespace {

using lumetra::json::Json;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const lumetra::Result<Json> ours = lumetra::json::Parse(text);
  std::string normalised = lumetra::fuzz::ValidUtf8(text);
  if (std::string paired; lumetra::json::ReplaceLoneSurrogates(normalised, paired)) {
    normalised = std::move(paired);
  }
  const Json theirs = Json::parse(normalised, nullptr, false);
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
