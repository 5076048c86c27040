/*
 * Makes WinHTTP the system transport; a program links this definition or the libcurl one.
 */
#include "platform/system_transport.h"
#include "platform/winhttp_transport.h"

namespace lumetra::platform {

std::unique_ptr<HttpTransport> NewSystemTransport(const TransportOptions& options) {
  return NewWinHttpTransport(options);
}

}  // namespace lumetra::platform
