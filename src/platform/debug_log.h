#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "util/http.h"

namespace lumetra::platform {

// The debug log of LUMETRACTL_DEBUG=api: a transport that passes every exchange on to `inner`
// and describes it on `log`, one block per exchange: method and URL, request headers and body,
// then status, elapsed time, response headers and body (or the failure). Bodies are cut after
// 4 KiB. Secrets never reach the log: see Redact*.
std::unique_ptr<HttpTransport> WithDebugLog(std::unique_ptr<HttpTransport> inner,
                                            std::ostream& log);

// True for a header, query or JSON member name that may carry a secret: one that holds
// "token", "key", "secret", "password", "authorization" or "jwt", letter case ignored.
bool IsSecretName(std::string_view name);

// The URL with its user information and the values of secret-named query pairs replaced.
std::string RedactUrl(std::string_view url);

// The text with the value (string, number, object, ...) of every secret-named member replaced by
// "[redacted]"; everything else is kept byte for byte. Tolerant of text that is not JSON.
std::string RedactJson(std::string_view text);

}  // namespace lumetra::platform
