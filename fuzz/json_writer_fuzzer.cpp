// The JSON writer against the parser: whatever the parser reads, every layout writes a text that
// reads back as the same value, and a text written from raw bytes reads back as those bytes
// (invalid UTF-8 replaced by U+FFFD).
#include <string>

#include "fuzz_input.h"
#include "json/parse.h"
#include "output/json_writer.h"

namespace {

using lumetra::fuzz::FuzzInput;
using lumetra::fuzz::ValidUtf8;
using lumetra::json::Json;
using lumetra::json::OrderedJson;
using lumetra::output::JsonLayout;
using lumetra::output::WriteJson;
using lumetra::output::WriteJsonChecked;

constexpr JsonLayout kLayouts[] = {JsonLayout::kAccountFile, JsonLayout::kPrinter,
                                   JsonLayout::kCompact};

void CheckRoundTrip(const Json& value) {
  for (JsonLayout layout : kLayouts) {
    lumetra::Result<std::string> written = WriteJsonChecked(value, layout);
    FUZZ_CHECK(written.ok());
    FUZZ_CHECK(*written == WriteJson(value, layout));
    // "<", ">" and "&" never appear raw.
    FUZZ_CHECK(written->find_first_of("<>&") == std::string::npos);
    lumetra::Result<Json> reread = lumetra::json::Parse(*written);
    FUZZ_CHECK(reread.ok());
    FUZZ_CHECK(*reread == value);

    // An ordered copy (members in the generic map's order) writes the same text.
    const OrderedJson ordered = OrderedJson::parse(value.dump());
    FUZZ_CHECK(WriteJson(ordered, layout) == *written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  const std::string_view text = input.Rest();
  if (choice & 1) {
    // Raw bytes as one string value, and as an object key.
    const std::string bytes(text);
    Json value = Json::object();
    value[bytes] = Json::array({bytes, Json(static_cast<double>(text.size()) / 7.0)});
    for (JsonLayout layout : kLayouts) {
      lumetra::Result<Json> reread = lumetra::json::Parse(WriteJson(value, layout));
      FUZZ_CHECK(reread.ok());
      const std::string expected = ValidUtf8(bytes);
      FUZZ_CHECK(reread->size() == 1);
      FUZZ_CHECK(reread->begin().key() == expected);
      FUZZ_CHECK((*reread)[expected][0] == expected);
      FUZZ_CHECK((*reread)[expected][1] == value[bytes][1]);
    }
    return 0;
  }
  lumetra::Result<Json> parsed =
      (choice & 2) ? lumetra::json::ParseGeneric(text) : lumetra::json::Parse(text);
  if (!parsed) return 0;
  CheckRoundTrip(*parsed);
  return 0;
}
