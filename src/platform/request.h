#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.h"
#include "json/decode.h"
#include "util/error.h"
#include "util/url_encoding.h"

namespace lumetra::platform {

using Path = std::vector<std::string>;
using util::QueryPairs;

// One request to the platform API, described by value. Path segments and query pairs are plain
// texts: Send encodes each segment as one segment and each pair as a form pair, so no value can
// change the path or the query around it.
struct ApiRequest {
  std::string method;     // "GET", "POST", "PUT", "PATCH" or "DELETE"
  Path path;              // segments below the account's endpoint
  QueryPairs query = {};  // in the order built; sent sorted by name
  std::string body = {};  // the JSON text sent; empty: no body

  // What the road adds. A request of the run goes with the run's account (checked first), the
  // version check and the e-mail pair. Realm discovery tries a login before it is stored: it
  // gives that login's credentials, and turns the version check and the e-mail pair off.
  std::optional<Credentials> credentials = std::nullopt;  // instead of the run's account
  bool version_check = true;
  bool email_pair = true;
  bool accept_json = false;  // an "Accept: application/json" header

  bool operator==(const ApiRequest&) const = default;
};

// The path of a resource of `realm` on the platform's design side: "design", "realms", the realm,
// then `below`.
Path DesignPath(std::string_view realm, std::initializer_list<std::string_view> below = {});
// The same on the runtime side: "runtime", "realms", the realm, then `below`.
Path RuntimePath(std::string_view realm, std::initializer_list<std::string_view> below = {});

// The one road to the platform API: the platform's answer to `request`, whatever its status.
// Before the request: the configuration check (no account: message on ctx.out, the run ends with
// 1) unless the request brings its credentials, and the version check when it asks for one
// (deprecated: message, ends with 0). The URL is the endpoint followed by the request's path and
// query, with the "lumetra-ctl-email" pair when asked (see RequestUrl); then the credential
// headers and the 300-second limit. Errors: a URL that cannot be built, or the transport's failure
// as the transport words it.
Result<HttpResponse> Exchange(Context& ctx, const ApiRequest& request);

// Exchange, then the failure mapping of the request layer: success (200, 201, 204) gives the
// body; a transport failure or another status gives the message users see.
Result<std::string> Send(Context& ctx, const ApiRequest& request);

// True when the platform reports this program version as deprecated. Never fails.
bool CheckVersion(Context& ctx);

// Sends the request (its body only with POST, PUT or PATCH) and decodes the answer into a T (see
// json/decode.h). Errors: "request failed: " + cause (wrapped, so a kDeployingToController
// cause stays recognisable), "failed to parse response: " + decoder's.
template <class T>
Result<T> FetchAndParseResponse(Context& ctx, ApiRequest request) {
  if (request.method != "POST" && request.method != "PUT" && request.method != "PATCH") {
    request.body.clear();
  }
  Result<std::string> body = Send(ctx, request);
  if (!body) return Error::Wrap("request failed: ", body.error());
  Result<T> decoded = json::DecodeRecord<T>(*body, T::kTypeName);
  if (!decoded) return Error::Wrap("failed to parse response: ", decoded.error());
  return decoded;
}

}  // namespace lumetra::platform
