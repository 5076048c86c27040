#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/decode.h"
#include "util/context.h"
#include "util/error.h"

namespace lumetra::platform {

// The one road to the platform API. Before each request: the configuration check (no account:
// message on ctx.out, EndRun(1)), the version check (deprecated: message, EndRun(0)); then the
// query rewrite with the "lumetra-ctl-email" pair, the credential headers, the 300-second limit,
// and the failure mapping. Success (200, 201, 204) gives the body.
Result<std::string> ClientRequest(Context& ctx, std::string_view method, std::string_view url);
Result<std::string> ClientRequestWithPayload(Context& ctx, std::string_view method,
                                             std::string_view url, std::string_view payload);

// True when the platform reports this program version as deprecated. Never fails.
bool CheckVersion(Context& ctx);

// Sends the request (the payload only with POST, PUT or PATCH) and decodes the body into a T
// (see json::RecordReader). Errors: "request failed: " + cause (wrapped, so a
// kDeployingToController cause stays recognisable), "failed to parse response: " + decoder's.
template <class T>
Result<T> FetchAndParseResponse(Context& ctx, std::string_view method, std::string_view url,
                                std::optional<std::string_view> payload = std::nullopt) {
  Result<std::string> body = (method == "POST" || method == "PUT" || method == "PATCH")
                                 ? ClientRequestWithPayload(ctx, method, url, payload.value_or(""))
                                 : ClientRequest(ctx, method, url);
  if (!body) return Error::Wrap("request failed: ", body.error());
  Result<T> decoded = json::DecodeRecord<T>(*body, T::kTypeName);
  if (!decoded) return Error::Wrap("failed to parse response: ", decoded.error());
  return decoded;
}

// Percent-encodes a path segment (everything but unreserved characters; "/" and "?" too).
std::string EscapePathSegment(std::string_view text);
// Encodes a query component: unreserved kept, space as "+", every other byte as %XX.
std::string EscapeQueryComponent(std::string_view text);

}  // namespace lumetra::platform
