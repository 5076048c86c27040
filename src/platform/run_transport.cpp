/*
 * Builds the system transport from the settings and, when debug_api is set, passes its ownership
 * to a wrapper that logs to `err`.
 */
#include "platform/run_transport.h"

#include "platform/debug_log.h"
#include "platform/system_transport.h"
#include "platform/transport_options.h"

namespace lumetra::platform {

std::unique_ptr<HttpTransport> NewRunTransport(const Settings& settings, std::ostream& err) {
  auto transport = NewSystemTransport(TransportOptionsFrom(settings));
  if (settings.debug_api) return WithDebugLog(std::move(transport), err);
  return transport;
}

}  // namespace lumetra::platform
