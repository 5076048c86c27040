#pragma once

#include <iosfwd>
#include <memory>

#include "util/http.h"

namespace lumetra::platform {

// The run's transport on libcurl, opened at run time on first use. Keeps connections alive for
// the whole run (one per host), verifies TLS, follows at most 10 redirects, honours the proxy
// variables and SSL_CERT_FILE / SSL_CERT_DIR.
std::unique_ptr<HttpTransport> NewCurlTransport();

// The run's transport: the libcurl transport, described exchange by exchange on `err` when
// LUMETRACTL_DEBUG=api.
std::unique_ptr<HttpTransport> NewRunTransport(std::ostream& err);

}  // namespace lumetra::platform
