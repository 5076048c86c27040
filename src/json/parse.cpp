#include "json/parse.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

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

// The platform may send texts that are not valid UTF-8; such bytes read as U+FFFD instead of
// failing the whole answer. Returns nothing when the text is already valid.
bool ReplaceInvalidUtf8(std::string_view text, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = ValidSequenceLength(text, i);
    if (length == 0) break;
    i += length;
  }
  if (i == text.size()) return false;
  out.reserve(text.size() + 8);
  out.append(text.substr(0, i));
  while (i < text.size()) {
    const std::size_t length = ValidSequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at text[i], or -1 when there is none.
int EscapedUnit(std::string_view text, std::size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int digit = HexDigit(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHighSurrogate(int unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(int unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A "\uD800" escape without its partner (services that cut texts by UTF-16 units send them)
// reads as U+FFFD instead of failing the whole answer. Returns false when there is none.
bool ReplaceLoneSurrogates(std::string_view text, std::string& out) {
  bool in_string = false;
  bool replaced = false;
  std::size_t copied = 0;  // text before this index is already in `out` (once replacing)
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      continue;
    }
    if (c == '"') {
      in_string = false;
      continue;
    }
    if (c != '\\') continue;
    const int unit = EscapedUnit(text, i);
    if (unit < 0) {
      ++i;  // another escape: skip the escaped character
      continue;
    }
    if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedUnit(text, i + 6))) {
      i += 11;
      continue;
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      if (!replaced) out.reserve(text.size());
      replaced = true;
      out.append(text.substr(copied, i - copied));
      out += "\\ufffd";
      copied = i + 6;
    }
    i += 5;
  }
  if (replaced) out.append(text.substr(copied));
  return replaced;
}

// Builds the DOM through nlohmann's own builder while limiting the nesting depth, optionally
// turning every number into a double, and keeping the first fault as our own message.
class LimitedSax {
 public:
  LimitedSax(Json& result, bool numbers_as_doubles)
      : dom_(result, false), numbers_as_doubles_(numbers_as_doubles) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) {
    if (numbers_as_doubles_) return dom_.number_float(static_cast<double>(value), {});
    return dom_.number_integer(value);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (numbers_as_doubles_) return dom_.number_float(static_cast<double>(value), {});
    return dom_.number_unsigned(value);
  }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    if (!std::isfinite(value)) {
      error_ = "number out of range";  // the number's text is not repeated (see Describe)
      return false;
    }
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t elements) {
    if (++depth_ > kMaxDepth) return TooDeep();
    return dom_.start_object(elements);
  }
  bool key(Json::string_t& value) { return dom_.key(value); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t elements) {
    if (++depth_ > kMaxDepth) return TooDeep();
    return dom_.start_array(elements);
  }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& fault) {
    error_ = Describe(fault.what(), last_token);
    return dom_.parse_error(position, last_token, fault);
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
  bool TooDeep() {
    error_ = "exceeded max depth";
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  bool numbers_as_doubles_;
  std::size_t depth_ = 0;
  std::string error_;
};

Result<Json> ParseText(std::string_view text, bool numbers_as_doubles) {
  std::string cleaned;
  if (ReplaceInvalidUtf8(text, cleaned)) text = cleaned;
  std::string without_lone_surrogates;
  if (ReplaceLoneSurrogates(text, without_lone_surrogates)) text = without_lone_surrogates;
  Json result;
  LimitedSax sax(result, numbers_as_doubles);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &sax);
  } catch (const nlohmann::detail::exception& fault) {
    return Error(LimitedSax::Describe(fault.what(), ""));
  }
  if (!ok || !sax.error().empty()) {
    return Error(sax.error().empty() ? std::string("invalid JSON") : sax.error());
  }
  return result;
}

}  // namespace

Result<Json> Parse(std::string_view text) {
  return ParseText(text, false);
}

Result<Json> ParseGeneric(std::string_view text) {
  return ParseText(text, true);
}

}  // namespace lumetra::json
