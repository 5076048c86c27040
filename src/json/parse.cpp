#include "json/parse.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "json/document_builder.h"
#include "json/events.h"
#include "json/text_reader.h"
#include "json/unicode.h"
#include "util/strings.h"

namespace lumetra::json {
namespace {

// Platform answers nest a few levels deep. Copying, writing and printing a value recurse once per
// level; at this depth every one of them stays well inside a 1 MiB stack (a common thread and
// main stack size), sanitizer builds included.
constexpr std::size_t kMaxDepth = 512;

// Length of the valid UTF-8 sequence at text[i], or 0 when the byte there starts none.
std::size_t ValidSequenceLength(std::string_view text, std::size_t i) {
  const util::DecodedRune rune = util::DecodeRune(text, i);
  return rune.valid ? rune.length : 0;
}

// The text with every byte that starts no valid UTF-8 sequence replaced by U+FFFD, as the reading
// pass sees it (only a fault is worded on it). Returns false when the text is already valid.
bool ReplaceInvalidUtf8(std::string_view text, std::string& out) {
  bool replaced = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = ValidSequenceLength(text, i);
    if (length == 0 && !replaced) {
      replaced = true;
      out.reserve(text.size() + 8);
      out.append(text.substr(0, i));
    }
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (replaced) out.append(text.substr(i, length));
    i += length;
  }
  return replaced;
}

// Finds the first fault of a text that the fast reader refused, in the words users see: a
// second, validating pass through nlohmann's public SAX interface, with the same depth limit and
// number range.
class FaultFinder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t value, const string_t&) override {
    if (std::isfinite(value)) return true;
    error_ = "number out of range";  // the number's text is not repeated (see Describe)
    return false;
  }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Deeper(); }
  bool key(string_t&) override { return true; }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override { return Deeper(); }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string& last_token,
                   const Json::exception& fault) override {
    error_ = Describe(fault.what(), last_token);
    return false;
  }

  const std::string& error() const { return error_; }

  // nlohmann's text, without its "[json.exception.parse_error.N] " tag and without the text it
  // read last: the parsed text may be an account file or a decrypted payload, so a message keeps
  // the position and the kind of the fault, never the content. An empty or cut answer reads in
  // plainer words.
  static std::string Describe(std::string_view what, const std::string& last_token) {
    std::string message(what);
    if (message.rfind("[json.exception.", 0) == 0) {
      if (std::size_t end = message.find("] "); end != std::string::npos) {
        message.erase(0, end + 2);
      }
    }
    if (message.find("unexpected end of input") != std::string::npos) {
      return "unexpected end of JSON input";
    }
    if (message.rfind("number overflow parsing ", 0) == 0) return "number out of range";
    const std::string echo = "; last read: '";
    if (std::size_t start = message.find(echo); start != std::string::npos) {
      // The token is known exactly when the parser reports it; otherwise drop all that follows.
      const std::string exact = echo + last_token + "'";
      if (!last_token.empty() && message.compare(start, exact.size(), exact) == 0) {
        message.erase(start, exact.size());
      } else {
        message.erase(start);
      }
    }
    return message;
  }

 private:
  bool Deeper() {
    if (++depth_ <= kMaxDepth) return true;
    error_ = "exceeded max depth";
    return false;
  }

  std::size_t depth_ = 0;
  std::string error_;
};

Error DescribeFault(std::string_view text) {
  FaultFinder finder;
  try {
    if (Json::sax_parse(text.begin(), text.end(), &finder) && finder.error().empty()) {
      return Error("invalid JSON");  // refused by the fast reader only; not expected
    }
  } catch (const Json::exception& fault) {
    return Error(FaultFinder::Describe(fault.what(), ""));
  }
  return Error(finder.error().empty() ? std::string("invalid JSON") : finder.error());
}

Result<Json> ParseText(std::string_view text, bool numbers_as_doubles) {
  Json result;
  DocumentBuilder builder(result, numbers_as_doubles);
  if (MaybeError fault = ReadJson(text, builder)) return *fault;
  return result;
}

}  // namespace

MaybeError ReadJson(std::string_view text, EventSink& sink) {
  // nlohmann, whose messages are the program's, skips a byte order mark at the start.
  std::string_view content = text;
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  if (ReadJsonText(content, sink, kMaxDepth)) return std::nullopt;
  // The fault is worded on the text as the reading saw it: with U+FFFD in place of invalid UTF-8
  // and of escaped surrogates without their partner.
  std::string cleaned;
  if (ReplaceInvalidUtf8(text, cleaned)) text = cleaned;
  std::string without_lone_surrogates;
  if (HoldsSurrogateEscape(text) && ReplaceLoneSurrogates(text, without_lone_surrogates)) {
    text = without_lone_surrogates;
  }
  return DescribeFault(text);
}

Result<Json> Parse(std::string_view text) {
  return ParseText(text, false);
}

Result<Json> ParseGeneric(std::string_view text) {
  return ParseText(text, true);
}

}  // namespace lumetra::json
