#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "util/http.h"

namespace lumetra::platform {

// The largest answer body a request accepts (256 MiB): a larger one stops the request, so that
// an endless answer cannot take the machine's memory.
constexpr std::uint64_t kMaxAnswerBytes = std::uint64_t{256} << 20;

// The run's transport on libcurl, opened at run time on first use. Keeps connections alive for
// the whole run (one per host), verifies TLS, honours the proxy variables and SSL_CERT_FILE /
// SSL_CERT_DIR. Follows at most 10 redirects, and only within the request's scheme, host and
// port: a redirect anywhere else fails the request before anything is sent there. An answer
// body larger than `max_answer_bytes` fails it too.
std::unique_ptr<HttpTransport> NewCurlTransport(std::uint64_t max_answer_bytes = kMaxAnswerBytes);

// The run's transport: the libcurl transport, described exchange by exchange on `err` when
// LUMETRACTL_DEBUG=api.
std::unique_ptr<HttpTransport> NewRunTransport(std::ostream& err);

}  // namespace lumetra::platform
