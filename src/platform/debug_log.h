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
// 4 KiB. Secrets never reach the log: besides Redact*, every secret the run has sent so far (the
// values of secret-named headers, query pairs and body members, the user information of URLs) is
// shown as "[redacted]" wherever it comes back, unless shorter than four characters.
std::unique_ptr<HttpTransport> WithDebugLog(std::unique_ptr<HttpTransport> inner,
                                            std::ostream& log);

// True for a header, query or JSON member name that may carry a secret: one that holds
// "token", "key", "secret", "password", "passwd", "passphrase", "authorization", "jwt",
// "cookie", "session" or "credential", letter case ignored.
bool IsSecretName(std::string_view name);

// The URL with its user information (whatever characters it holds) and the values of
// secret-named query pairs replaced.
std::string RedactUrl(std::string_view url);

// The text with the value (string, number, object, ...) of every secret-named member replaced by
// "[redacted]"; everything else is kept byte for byte. Names are compared as they read, their
// escapes decoded ("api\u006bey"). Tolerant of text that is not JSON.
std::string RedactJson(std::string_view text);

}  // namespace lumetra::platform
