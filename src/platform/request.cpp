#include "platform/request.h"

#include <ostream>

#include "app/run_ended.h"
#include "config/store.h"
#include "platform/status.h"
#include "platform/url.h"
#include "platform/version_check.h"

namespace lumetra::platform {
namespace {

[[noreturn]] void EndDeprecated(Context& ctx) {
  EndWith(ctx, "This version is deprecated. Please, upgrade your version and try again.", 0);
}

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
  Result<std::string> url =
      RequestUrl(ctx.credentials().url, request.path, request.query, ctx.credentials().user_email);
  if (!url) {
    if (CheckVersion(ctx)) EndDeprecated(ctx);
    return url.error();
  }

  HttpRequest sent;
  sent.method = request.method;
  sent.url = std::move(*url);
  sent.headers = {
      {"apikey", ctx.credentials().apikey},
      {"Authorization", ctx.credentials().authorization},
      {"Content-Type", "application/json"},
      {"User-Agent", "lumetra-ctl"},
  };
  sent.body = request.body;
  sent.timeout = ctx.settings.RequestTimeLimit();

  // The version check gates the request: the transport may open the request's connection while
  // the check is in flight, and sends nothing of the request when the version is deprecated.
  std::optional<Result<HttpResponse>> response = ctx.http().SendGated(
      VersionCheckRequest(ctx.settings),
      [](const Result<HttpResponse>& check) { return !ReportsDeprecation(check); }, sent);
  if (!response) EndDeprecated(ctx);
  if (!*response) return MapTransportFailure(response->error());
  return MapStatus((*response)->status, std::move((*response)->body));
}

}  // namespace lumetra::platform
