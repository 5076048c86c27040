#pragma once

#include <memory>

#include "platform/transport_options.h"
#include "util/http.h"

namespace lumetra::platform {

// The system's HTTP transport: libcurl on POSIX systems (curl_transport.h), WinHTTP on Windows
// (winhttp_transport.h). Both keep one connection per host for the run, verify TLS, follow at
// most 10 redirects within the request's origin only (redirects.h), stop an answer larger than
// options.max_answer_bytes, and word their failures alike (transport_failure.h).
std::unique_ptr<HttpTransport> NewSystemTransport(const TransportOptions& options);

}  // namespace lumetra::platform
