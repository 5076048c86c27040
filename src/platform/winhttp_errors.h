#pragma once

#include <string>

#include "util/error.h"

namespace lumetra::platform {

// What a WinHTTP error code means for the request: its one-line description (with the code, so
// that it can be looked up) and the kind callers sort failures by. `tls_failure` is what
// WinHTTP reported of a failed TLS handshake (its WINHTTP_CALLBACK_STATUS_FLAG_* bits), 0 when
// nothing. Windows only.
struct WinHttpFailure {
  std::string description;
  ErrorKind kind = ErrorKind::kPlain;
};
WinHttpFailure DescribeWinHttpError(unsigned long code, unsigned long tls_failure = 0);

}  // namespace lumetra::platform
