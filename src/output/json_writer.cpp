#include "output/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "output/float_format.h"
#include "util/strings.h"

namespace lumetra::output {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Length of the valid UTF-8 sequence at text[i], or 0 when the byte there starts none.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const util::DecodedRune rune = util::DecodeRune(text, i);
  return rune.valid ? rune.length : 0;
}

// Bytes written as they are: printable ASCII but the quote, the backslash, "<", ">" and "&".
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = true;
  for (unsigned char c : {'"', '\\', '<', '>', '&'}) plain[c] = false;
  return plain;
}();

// True when one of the eight bytes of `word` is not plain (kPlainBytes), eight at a time.
constexpr bool HasSpecialByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  // Some byte of w is below n (n <= 0x80) exactly when (w - n in every byte) & ~w has a high bit
  // set: a borrow only starts at such a byte. Bytes from 0x80 up have it set in `word` itself.
  const auto below = [&](std::uint64_t w, std::uint64_t n) { return (w - kOnes * n) & ~w; };
  const auto equal = [&](unsigned char c) { return below(word ^ (kOnes * c), 1); };
  return ((word | below(word, 0x20) | equal('"') | equal('\\') | equal('<') | equal('>') |
           equal('&')) &
          kHigh) != 0;
}

// The end of the run of plain bytes that starts at text[i].
std::size_t PlainRunEnd(std::string_view text, std::size_t i) {
  std::uint64_t word;
  while (i + sizeof word <= text.size()) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (HasSpecialByte(word)) break;
    i += sizeof word;
  }
  // Fewer than eight bytes are left: the last eight bytes of the text hold them.
  if (i < text.size() && i + sizeof word > text.size() && text.size() >= sizeof word) {
    std::memcpy(&word, text.data() + text.size() - sizeof word, sizeof word);
    if (!HasSpecialByte(word)) return text.size();
  }
  while (i < text.size() && kPlainBytes[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

void WriteString(std::string_view text, std::string& out) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Most texts are plain ASCII: copy each run of plain bytes at once.
    const std::size_t run = PlainRunEnd(text, i);
    if (run > i) {
      out.append(text.data() + i, run - i);
      i = run;
      if (i == text.size()) break;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '<':
        case '>':
        case '&':
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
          break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no valid sequence
      ++i;
      continue;
    }
    // U+2028 and U+2029 end lines in some readers of JSON text.
    if (length == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  out += '"';
}

template <class Integer>
void WriteInteger(Integer value, std::string& out) {
  char digits[24];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
  out.append(digits, written.ptr);
}

// What comes before a member or an item: a comma unless it is the first, then the line break
// and the indentation of `level`. Before a closing bracket: the same without the comma.
void Separator(JsonLayout layout, std::size_t level, bool first, std::string& out) {
  if (layout == JsonLayout::kCompact) {
    if (!first) out += ',';
    return;
  }
  static constexpr std::string_view kShallow = ",\n                                ";
  const std::size_t width = level * (layout == JsonLayout::kPrinter ? 2 : 1);
  if (width + 2 <= kShallow.size()) {
    out.append(kShallow.data() + first, width + 2 - first);
  } else {
    out.append(kShallow.data() + first, 2 - first);
    out.append(width, ' ');
  }
}

// Writes a generic value; its objects and arrays go through JsonObjectWriter and JsonArrayWriter.
template <class J>
class Writer {
 public:
  Writer(JsonLayout layout, std::string& out) : layout_(layout), out_(out) {}

  void Write(const J& value, std::size_t level) {
    switch (value.type()) {
      case J::value_t::null:
        out_ += "null";
        return;
      case J::value_t::boolean:
        out_ += value.template get<bool>() ? "true" : "false";
        return;
      case J::value_t::number_integer:
        WriteInteger(value.template get<typename J::number_integer_t>(), out_);
        return;
      case J::value_t::number_unsigned:
        WriteInteger(value.template get<typename J::number_unsigned_t>(), out_);
        return;
      case J::value_t::number_float:
        WriteDouble(value.template get<double>());
        return;
      case J::value_t::string:
        WriteString(value.template get_ref<const typename J::string_t&>(), out_);
        return;
      case J::value_t::array:
        WriteArray(value, level);
        return;
      case J::value_t::object:
        WriteObject(value, level);
        return;
      default:
        Unsupported("unsupported type: binary");
        out_ += "null";
        return;
    }
  }

  const std::string& error() const { return error_; }

 private:
  void WriteDouble(double value) {
    if (std::isnan(value)) {
      Unsupported("unsupported value: NaN");
      out_ += "null";
    } else if (std::isinf(value)) {
      Unsupported(value > 0 ? "unsupported value: +Inf" : "unsupported value: -Inf");
      out_ += "null";
    } else {
      out_ += FormatJsonDouble(value);
    }
  }

  void WriteArray(const J& value, std::size_t level) {
    JsonArrayWriter array(layout_, level, out_);
    for (const J& item : value) {
      array.Item();
      Write(item, level + 1);
    }
    array.End();
  }

  void WriteObject(const J& value, std::size_t level) {
    JsonObjectWriter object(layout_, level, out_);
    for (auto it = value.begin(); it != value.end(); ++it) {
      object.Key(it.key());
      Write(it.value(), level + 1);
    }
    object.End();
  }

  void Unsupported(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }

  JsonLayout layout_;
  std::string& out_;
  std::string error_;
};

template <class J>
Result<std::string> WriteChecked(const J& value, JsonLayout layout) {
  std::string text;
  Writer<J> writer(layout, text);
  writer.Write(value, 0);
  if (!writer.error().empty()) return Error(writer.error());
  return text;
}

template <class J>
std::string WriteUnchecked(const J& value, JsonLayout layout) {
  std::string text;
  Writer<J> writer(layout, text);
  writer.Write(value, 0);
  return text;
}

}  // namespace

std::string WriteJson(const json::OrderedJson& value, JsonLayout layout) {
  return WriteUnchecked(value, layout);
}

std::string WriteJson(const json::Json& value, JsonLayout layout) {
  return WriteUnchecked(value, layout);
}

Result<std::string> WriteJsonChecked(const json::OrderedJson& value, JsonLayout layout) {
  return WriteChecked(value, layout);
}

Result<std::string> WriteJsonChecked(const json::Json& value, JsonLayout layout) {
  return WriteChecked(value, layout);
}

JsonContainerWriter::JsonContainerWriter(JsonLayout layout, std::size_t level, std::string& out,
                                         char open)
    : layout_(layout), level_(level), out_(&out) {
  out += open;
}

std::string& JsonContainerWriter::Next() {
  Separator(layout_, level_ + 1, empty_, *out_);
  empty_ = false;
  return *out_;
}

void JsonContainerWriter::Close(char close) {
  if (!empty_) Separator(layout_, level_, true, *out_);
  *out_ += close;
}

JsonObjectWriter::JsonObjectWriter(JsonLayout layout, std::size_t level, std::string& out)
    : JsonContainerWriter(layout, level, out, '{') {}

std::string& JsonObjectWriter::Key(std::string_view key) {
  std::string& out = Next();
  WriteString(key, out);
  out += layout_ == JsonLayout::kCompact ? ":" : ": ";
  return out;
}

JsonObjectWriter& JsonObjectWriter::Field(std::string_view key, std::string_view text) {
  WriteString(text, Key(key));
  return *this;
}

JsonObjectWriter& JsonObjectWriter::Field(std::string_view key, std::int64_t number) {
  WriteInteger(number, Key(key));
  return *this;
}

JsonObjectWriter& JsonObjectWriter::Field(std::string_view key,
                                          const std::optional<std::int64_t>& number) {
  if (number) return Field(key, *number);
  Key(key) += "null";
  return *this;
}

}  // namespace lumetra::output
