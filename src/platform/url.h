#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"
#include "util/url_encoding.h"

namespace lumetra::platform {

// The URL of one platform request: the account's endpoint, then each path segment encoded as one
// segment, then the query: the caller's pairs and, after any of the same name and when `email` is
// given, "lumetra-ctl-email" = `email`, sorted by name in byte order (values of one name keep their
// order), names and values form-encoded.
//
// The endpoint is used as it is, except that its scheme is lower-cased and bytes that may not
// stand in a path are escaped. It must be an http or https URL with a host and without a query or
// fragment (either would move the path out of the path), and every "%" in it must start an
// escape. An empty path segment is refused: the URL would name the resource above it.
Result<std::string> RequestUrl(std::string_view endpoint, const std::vector<std::string>& path,
                               util::QueryPairs query, std::optional<std::string_view> email);

}  // namespace lumetra::platform
