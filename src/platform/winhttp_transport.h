#pragma once

#include <memory>

#include "platform/transport_options.h"
#include "util/http.h"

namespace lumetra::platform {

// The transport on WinHTTP (Windows only). One session for the run and one connection per host,
// reused; TLS verified by Windows against its certificate store (SSL_CERT_FILE and
// SSL_CERT_DIR are OpenSSL's and have no effect here); the proxies of `options` when the
// environment names any (winhttp_proxies.h), else the system's WinHTTP proxy settings.
// Redirects are followed by the program, not by WinHTTP, as FollowRedirects says; an answer body
// larger than options.max_answer_bytes fails the request; a request's time limit covers the
// whole exchange. Nothing is changed in the path it is given: no escaping, no dot segment removed.
std::unique_ptr<HttpTransport> NewWinHttpTransport(const TransportOptions& options = {});

}  // namespace lumetra::platform
