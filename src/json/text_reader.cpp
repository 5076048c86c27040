#include "json/text_reader.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "json/unicode.h"
#include "util/strings.h"

namespace lumetra::json {
namespace {

// Bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = true;
  plain['"'] = plain['\\'] = false;
  return plain;
}();

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The high bit of each byte of `word` that is below `limit` (at most 0x80). Only the lowest
// marked byte is exact: a borrow may mark bytes above it.
constexpr std::uint64_t BytesBelow(std::uint64_t word, std::uint64_t limit) {
  return (word - kOnes * limit) & ~word & kHighBits;
}

// The high bit of each byte of `word` that is not plain (see kPlainBytes); the lowest is exact.
constexpr std::uint64_t NotPlainBytes(std::uint64_t word) {
  return BytesBelow(word ^ (kOnes * '"'), 1) | BytesBelow(word ^ (kOnes * '\\'), 1) |
         BytesBelow(word, 0x20) | (word & kHighBits);
}

// The end of the run of plain bytes starting at `p`: strings are mostly such runs, checked
// eight bytes at a time.
const char* PlainRunEnd(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (const std::uint64_t marked = NotPlainBytes(word); marked != 0) {
        return p + std::countr_zero(marked) / 8;
      }
      p += 8;
    }
  }
  while (p < end && kPlainBytes[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A recursive descent over the text. Every step returns false at a fault or once the sink has
// asked to stop; ReadJsonText tells the two apart.
class TextReader {
 public:
  TextReader(std::string_view text, EventSink& sink, std::size_t max_depth)
      : p_(text.data()), end_(text.data() + text.size()), sink_(sink), max_depth_(max_depth) {}

  // A NUL byte after the value ends the text, as it does for the parser that words the faults
  // (servers that pad an answer with NULs are read as before).
  bool ReadAll() {
    if (!Value(0)) return false;
    SkipSpace();
    return p_ == end_ || *p_ == '\0';
  }

 private:
  void SkipSpace() {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
  }

  bool Value(std::size_t depth) {
    SkipSpace();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return Object(depth + 1);
      case '[':
        return Array(depth + 1);
      case '"': {
        std::string_view text;
        if (!String(text)) return false;
        sink_.String(text);
        return !sink_.stop;
      }
      case 't':
        return Literal("true") && Handled(&EventSink::Bool, true);
      case 'f':
        return Literal("false") && Handled(&EventSink::Bool, false);
      case 'n':
        if (!Literal("null")) return false;
        sink_.Null();
        return !sink_.stop;
      default:
        return Number();
    }
  }

  bool Object(std::size_t depth) {
    if (depth > max_depth_) return false;
    ++p_;
    sink_.StartObject();
    if (sink_.stop) return false;
    SkipSpace();
    if (p_ < end_ && *p_ == '}') return Close(&EventSink::EndObject);
    while (true) {
      SkipSpace();
      if (p_ == end_ || *p_ != '"') return false;
      std::string_view key;
      if (!String(key)) return false;
      sink_.Key(key);
      if (sink_.stop) return false;
      SkipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      if (!Value(depth)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == '}') return Close(&EventSink::EndObject);
      if (*p_ != ',') return false;
      ++p_;
    }
  }

  bool Array(std::size_t depth) {
    if (depth > max_depth_) return false;
    ++p_;
    sink_.StartArray();
    if (sink_.stop) return false;
    SkipSpace();
    if (p_ < end_ && *p_ == ']') return Close(&EventSink::EndArray);
    while (true) {
      if (!Value(depth)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == ']') return Close(&EventSink::EndArray);
      if (*p_ != ',') return false;
      ++p_;
    }
  }

  bool Close(void (EventSink::*event)()) {
    ++p_;
    (sink_.*event)();
    return !sink_.stop;
  }

  template <typename T>
  bool Handled(void (EventSink::*event)(T), T value) {
    (sink_.*event)(value);
    return !sink_.stop;
  }

  bool Literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  bool Digits() {
    if (p_ == end_ || !IsDigit(*p_)) return false;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    return true;
  }

  bool Number() {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ < end_ && *p_ == '0') {
      ++p_;
    } else if (!Digits()) {
      return false;
    }
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (!Digits()) return false;
      integral = false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits()) return false;
      integral = false;
    }
    if (integral) {
      if (*start == '-') {
        std::int64_t value = 0;
        if (std::from_chars(start, p_, value).ec == std::errc()) {
          return Handled(&EventSink::Int, value);
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(start, p_, value).ec == std::errc()) {
          return Handled(&EventSink::Uint, value);
        }
      }
    }
    // strtod rounds correctly and reads a value too small for a double as zero or a subnormal;
    // the program never leaves the "C" locale, so its decimal point is '.'. It reads up to a
    // NUL: the number is copied out of the text first.
    const auto length = static_cast<std::size_t>(p_ - start);
    std::array<char, 64> small{};
    std::string large;
    const char* terminated = small.data();
    if (length < small.size()) {
      std::memcpy(small.data(), start, length);
    } else {
      large.assign(start, length);
      terminated = large.c_str();
    }
    const double value = std::strtod(terminated, nullptr);
    if (std::isinf(value)) return false;
    return Handled(&EventSink::Double, value);
  }

  // A string starting at its opening quote: a view of the text when it holds neither escapes
  // nor invalid UTF-8, else a view of its decoded copy.
  bool String(std::string_view& out) {
    const char* start = ++p_;
    while (true) {
      p_ = PlainRunEnd(p_, end_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out = std::string_view(start, static_cast<std::size_t>(p_ - start));
        ++p_;
        return true;
      }
      if (c == '\\') return DecodedString(start, out);
      if (c < 0x80) return false;  // a control character
      const std::size_t length = SequenceLength();
      if (length == 0) return DecodedString(start, out);
      p_ += length;
    }
  }

  // The rest of a string whose text so far, from `start`, is plain: copied with its escapes
  // decoded and its invalid bytes replaced.
  bool DecodedString(const char* start, std::string_view& out) {
    decoded_.assign(start, p_);
    while (true) {
      const char* run = p_;
      p_ = PlainRunEnd(p_, end_);
      decoded_.append(run, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        out = decoded_;
        return true;
      }
      if (c == '\\') {
        if (!Escape()) return false;
        continue;
      }
      if (c < 0x80) return false;
      if (const std::size_t length = SequenceLength(); length > 0) {
        decoded_.append(p_, length);
        p_ += length;
      } else {
        decoded_ += kReplacementCharacter;
        ++p_;
      }
    }
  }

  // Length of the valid UTF-8 sequence at p_, or 0 when the byte there starts none.
  std::size_t SequenceLength() const {
    const util::DecodedRune rune =
        util::DecodeRune(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
    return rune.valid ? rune.length : 0;
  }

  // The code unit of a "\uXXXX" escape at `at`, or -1 when there is none.
  int EscapedUnit(const char* at) const {
    return json::EscapedUnit(std::string_view(at, static_cast<std::size_t>(end_ - at)));
  }

  // The escape at p_ (a backslash), decoded onto decoded_.
  bool Escape() {
    if (end_ - p_ < 2) return false;
    char simple = 0;
    switch (p_[1]) {
      case '"':
        simple = '"';
        break;
      case '\\':
        simple = '\\';
        break;
      case '/':
        simple = '/';
        break;
      case 'b':
        simple = '\b';
        break;
      case 'f':
        simple = '\f';
        break;
      case 'n':
        simple = '\n';
        break;
      case 'r':
        simple = '\r';
        break;
      case 't':
        simple = '\t';
        break;
      case 'u':
        return UnicodeEscape();
      default:
        return false;
    }
    decoded_ += simple;
    p_ += 2;
    return true;
  }

  // Services that cut texts by UTF-16 units send surrogates without their partner: such an
  // escape reads as U+FFFD instead of failing the whole answer.
  bool UnicodeEscape() {
    const int unit = EscapedUnit(p_);
    if (unit < 0) return false;
    p_ += 6;
    char32_t code = static_cast<char32_t>(unit);
    if (IsHighSurrogate(unit)) {
      if (const int low = EscapedUnit(p_); IsLowSurrogate(low)) {
        code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
               (static_cast<char32_t>(low) - 0xDC00);
        p_ += 6;
      } else {
        code = 0xFFFD;
      }
    } else if (IsLowSurrogate(unit)) {
      code = 0xFFFD;
    }
    util::AppendUtf8(code, decoded_);
    return true;
  }

  const char* p_;
  const char* end_;
  EventSink& sink_;
  std::size_t max_depth_;
  std::string decoded_;
};

}  // namespace

bool ReadJsonText(std::string_view text, EventSink& sink, std::size_t max_depth) {
  TextReader reader(text, sink, max_depth);
  return reader.ReadAll() || sink.stop;
}

}  // namespace lumetra::json
