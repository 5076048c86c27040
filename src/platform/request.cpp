#include "platform/request.h"

#include <ostream>

#include "config/store.h"
#include "platform/settings.h"
#include "platform/status.h"
#include "platform/url.h"
#include "util/run_ended.h"

namespace lumetra::platform {
namespace {

Path RealmPath(std::string_view side, std::string_view realm,
               std::initializer_list<std::string_view> below) {
  Path path{std::string(side), "realms", std::string(realm)};
  for (std::string_view segment : below) path.emplace_back(segment);
  return path;
}

}  // namespace

Path DesignPath(std::string_view realm, std::initializer_list<std::string_view> below) {
  return RealmPath("design", realm, below);
}

Path RuntimePath(std::string_view realm, std::initializer_list<std::string_view> below) {
  return RealmPath("runtime", realm, below);
}

Result<std::string> Send(Context& ctx, const ApiRequest& request) {
  config::CheckIfConfigExists(ctx);
  if (CheckVersion(ctx)) {
    ctx.out << "This version is deprecated. Please, upgrade your version and try again.\n";
    EndRun(0);
  }

  Result<std::string> url =
      RequestUrl(ctx.credentials.url, request.path, request.query, ctx.credentials.user_email);
  if (!url) return url.error();

  HttpRequest sent;
  sent.method = request.method;
  sent.url = std::move(*url);
  sent.headers = {
      {"apikey", ctx.credentials.apikey},
      {"Authorization", ctx.credentials.authorization},
      {"Content-Type", "application/json"},
      {"User-Agent", "lumetra-ctl"},
  };
  sent.body = request.body;
  sent.timeout = RequestTimeLimit();

  Result<HttpResponse> response = ctx.http().Send(sent);
  if (!response) return MapTransportFailure(response.error());
  return MapStatus(response->status, std::move(response->body));
}

}  // namespace lumetra::platform
