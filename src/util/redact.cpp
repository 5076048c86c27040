#include "util/redact.h"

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

}  // namespace lumetra::util
