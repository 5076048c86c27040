#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::util {

// Query pairs, name then value, neither encoded.
using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// One path segment: ASCII letters, digits, "-", "_", "." and "~" stay, every other byte becomes
// "%" and two upper-case hex digits ("/", "?", "#" and "%" included). The dot segments "." and
// ".." become "%2E" and "%2E%2E": nothing on the way may remove them or climb over them.
std::string EncodePathSegment(std::string_view segment);

// A query name or value in form encoding: the same bytes stay, a space becomes "+", every other
// byte "%" and two upper-case hex digits.
std::string EncodeQueryComponent(std::string_view text);

// `prefix` unchanged, then "/" and the encoding of each segment, then, when there are pairs, "?"
// and the pairs in the order given, each as encoded name "=" encoded value, joined by "&".
std::string ComposeUrl(std::string_view prefix, const std::vector<std::string>& segments,
                       const QueryPairs& query);

}  // namespace lumetra::util
