#include "platform/request.h"

#include "config/store.h"
#include "platform/exchange.h"

namespace lumetra::platform {

Result<std::string> ClientRequest(Context& ctx, std::string_view method, std::string_view url) {
  config::CheckIfConfigExists(ctx);
  return SendToPlatform(ctx, method, url, "");
}

Result<std::string> ClientRequestWithPayload(Context& ctx, std::string_view method,
                                             std::string_view url, std::string_view payload) {
  config::CheckIfConfigExists(ctx);
  return SendToPlatform(ctx, method, url, payload);
}

}  // namespace lumetra::platform
