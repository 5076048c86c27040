#include "platform/exchange.h"

#include <ostream>

#include "platform/request.h"
#include "platform/settings.h"
#include "platform/status.h"
#include "platform/url.h"
#include "util/run_ended.h"

namespace lumetra::platform {

Result<std::string> SendToPlatform(Context& ctx, std::string_view method, std::string_view url,
                                   std::string_view payload) {
  if (CheckVersion(ctx)) {
    ctx.out << "This version is deprecated. Please, upgrade your version and try again.\n";
    EndRun(0);
  }

  Result<std::string> target = RewriteRequestUrl(url, ctx.credentials.user_email);
  if (!target) return target.error();

  HttpRequest request;
  request.method = std::string(method);
  request.url = std::move(*target);
  request.headers = {
      {"apikey", ctx.credentials.apikey},
      {"Authorization", ctx.credentials.authorization},
      {"Content-Type", "application/json"},
      {"User-Agent", "lumetra-ctl"},
  };
  request.body = std::string(payload);
  request.timeout = RequestTimeLimit();

  Result<HttpResponse> response = ctx.http().Send(request);
  if (!response) return MapTransportFailure(response.error());
  return MapStatus(response->status, std::move(response->body));
}

}  // namespace lumetra::platform
