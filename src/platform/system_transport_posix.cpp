/*
 * Makes libcurl the system transport; a program links this definition or the WinHTTP one.
 */
#include "platform/curl_transport.h"
#include "platform/system_transport.h"

namespace lumetra::platform {

std::unique_ptr<HttpTransport> NewSystemTransport(const TransportOptions& options) {
  return NewCurlTransport(options);
}

}  // namespace lumetra::platform
