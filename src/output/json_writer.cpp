#include "output/json_writer.h"

#include <array>
#include <cmath>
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

void WriteString(std::string_view text, std::string& out) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Most texts are plain ASCII: copy each run of plain bytes at once.
    std::size_t run = i;
    while (run < text.size() && kPlainBytes[static_cast<unsigned char>(text[run])]) ++run;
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
        out_ += std::to_string(value.template get<typename J::number_integer_t>());
        return;
      case J::value_t::number_unsigned:
        out_ += std::to_string(value.template get<typename J::number_unsigned_t>());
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

  std::string& text() { return out_; }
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
    if (value.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const J& item : value) {
      if (!first) out_ += ',';
      first = false;
      NewLine(level + 1);
      Write(item, level + 1);
    }
    NewLine(level);
    out_ += ']';
  }

  void WriteObject(const J& value, std::size_t level) {
    if (value.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) out_ += ',';
      first = false;
      NewLine(level + 1);
      WriteString(it.key(), out_);
      out_ += layout_ == JsonLayout::kCompact ? ":" : ": ";
      Write(it.value(), level + 1);
    }
    NewLine(level);
    out_ += '}';
  }

  void NewLine(std::size_t level) {
    if (layout_ == JsonLayout::kCompact) return;
    out_ += '\n';
    out_.append(level * (layout_ == JsonLayout::kPrinter ? 2 : 1), ' ');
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

MaybeError AppendJson(const json::OrderedJson& value, JsonLayout layout, std::size_t level,
                      std::string& out) {
  Writer<json::OrderedJson> writer(layout, out);
  writer.Write(value, level);
  if (!writer.error().empty()) return Error(writer.error());
  return std::nullopt;
}

Result<std::string> WriteJsonChecked(const json::OrderedJson& value, JsonLayout layout) {
  return WriteChecked(value, layout);
}

Result<std::string> WriteJsonChecked(const json::Json& value, JsonLayout layout) {
  return WriteChecked(value, layout);
}

}  // namespace lumetra::output
