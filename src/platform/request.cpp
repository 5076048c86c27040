#include "platform/request.h"

#include <ostream>

#include "app/account_check.h"
#include "app/run_ended.h"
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

Result<HttpResponse> Exchange(Context& ctx, const ApiRequest& request) {
  if (!request.credentials) CheckIfConfigExists(ctx);
  const Credentials& login = request.credentials ? *request.credentials : ctx.credentials();
  Result<std::string> url = RequestUrl(
      login.url, request.path, request.query,
      request.email_pair ? std::optional<std::string_view>(login.user_email) : std::nullopt);
  if (!url) {
    if (request.version_check && CheckVersion(ctx)) EndDeprecated(ctx);
    return url.error();
  }

  HttpRequest sent;
  sent.method = request.method;
  sent.url = std::move(*url);
  sent.headers = {{"apikey", login.apikey}, {"Authorization", login.authorization}};
  if (request.accept_json) sent.headers.emplace_back("Accept", "application/json");
  sent.headers.emplace_back("Content-Type", "application/json");
  sent.headers.emplace_back("User-Agent", "lumetra-ctl");
  sent.body = request.body;
  sent.timeout = ctx.settings.RequestTimeLimit();

  if (!request.version_check) return ctx.http().Send(sent);
  // The version check gates the request: the transport may open the request's connection while
  // the check is in flight, and sends nothing of the request when the version is deprecated.
  std::optional<Result<HttpResponse>> response = ctx.http().SendGated(
      VersionCheckRequest(ctx.settings),
      [](const Result<HttpResponse>& check) { return !ReportsDeprecation(check); }, sent);
  if (!response) EndDeprecated(ctx);
  return std::move(*response);
}

Result<std::string> Send(Context& ctx, const ApiRequest& request) {
  Result<HttpResponse> answer = Exchange(ctx, request);
  if (!answer) return MapTransportFailure(answer.error());
  return MapStatus(answer->status, std::move(answer->body));
}

}  // namespace lumetra::platform
