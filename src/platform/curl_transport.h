#pragma once

#include <memory>

#include "platform/transport_options.h"
#include "util/http.h"

namespace lumetra::platform {

// The transport on libcurl, opened at run time on first use. Keeps connections alive for the
// whole run (one per host), verifies TLS, honours the proxy variables (libcurl reads them) and the
// extra trust anchors of `options`. Follows at most 10 redirects, and only within the request's
// scheme, host and port: a redirect anywhere else fails the request before anything is sent
// there. An answer body larger than options.max_answer_bytes fails it too.
std::unique_ptr<HttpTransport> NewCurlTransport(const TransportOptions& options = {});

}  // namespace lumetra::platform
