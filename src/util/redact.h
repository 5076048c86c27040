#pragma once

#include <string>
#include <string_view>

namespace lumetra::util {

// A URL as messages show it: the password of a "user:password@" part replaced by "xxxxx"
// ("https://ops:xxxxx@host/x"). A URL without a password comes back unchanged; with no scheme,
// the text up to the first "/", "?" or "#" counts as the authority.
std::string RedactPassword(std::string_view url);

}  // namespace lumetra::util
