#include "json/unicode.h"

#include <string>

namespace lumetra::json {
namespace {

// The code unit of a "\uXXXX" escape starting at text[i], or -1 when there is none.
int UnitAt(std::string_view text, std::size_t i) {
  return i < text.size() ? EscapedUnit(text.substr(i)) : -1;
}

}  // namespace

bool HoldsSurrogateEscape(std::string_view text) {
  for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 2)) {
    const int unit = UnitAt(text, i);
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return true;
  }
  return false;
}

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
    const int unit = UnitAt(text, i);
    if (unit < 0) {
      ++i;  // another escape: skip the escaped character
      continue;
    }
    if (IsHighSurrogate(unit) && IsLowSurrogate(UnitAt(text, i + 6))) {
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

}  // namespace lumetra::json
