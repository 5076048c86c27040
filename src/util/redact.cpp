#include "util/redact.h"

#include <algorithm>

namespace lumetra::util {

std::string RedactPassword(std::string_view url) {
  std::size_t start = url.find("://");
  if (start == std::string_view::npos || start > url.find_first_of("/?#")) {
    start = 0;
  } else {
    start += 3;
  }
  std::size_t end = url.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = url.size();
  const std::string_view authority = url.substr(start, end - start);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  const std::size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, start + colon + 1)) + "xxxxx" +
         std::string(url.substr(start + at));
}

void SecretLiterals::Add(std::string_view value) {
  if (value.size() < kShortest) return;
  if (std::find(values_.begin(), values_.end(), value) != values_.end()) return;
  auto shorter = std::find_if(values_.begin(), values_.end(),
                              [&](const std::string& kept) { return kept.size() < value.size(); });
  values_.insert(shorter, std::string(value));
  starts_[static_cast<unsigned char>(value.front())] = true;
}

std::string SecretLiterals::Hide(std::string_view text, std::string_view mask) const {
  if (values_.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto found = values_.end();
    if (starts_[static_cast<unsigned char>(text[i])]) {
      found = std::find_if(values_.begin(), values_.end(), [&](const std::string& value) {
        return text.substr(i, value.size()) == value;
      });
    }
    if (found == values_.end()) {
      out += text[i++];
    } else {
      out.append(mask);
      i += found->size();
    }
  }
  return out;
}

}  // namespace lumetra::util
