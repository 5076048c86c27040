#pragma once

#include <cstdint>
#include <string_view>

#include "util/error.h"
#include "util/http.h"

namespace lumetra::platform {

// The failure of a request without an HTTP answer, as every system transport words it:
// `METHOD "url": description`, the URL's password hidden.
Error TransportFailure(const HttpRequest& request, std::string_view description,
                       ErrorKind kind = ErrorKind::kPlain);

// "the platform's answer is larger than 256 MiB": an answer body past `limit` bytes.
Error AnswerTooLarge(std::uint64_t limit);

// A header value with a line break would let it smuggle further headers into the request, and
// one with a NUL would be cut short; such a request is refused before anything is sent, without
// showing the value (it may be a credential). So is a header name that is empty or holds a
// colon.
MaybeError CheckHeaders(const HttpRequest& request);

}  // namespace lumetra::platform
