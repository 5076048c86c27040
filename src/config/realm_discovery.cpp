/*
 * Asks an endpoint over HTTP which realms it has and returns their names in the order of the
 * reply. No failure reaches the caller as an error: each ends in an empty list, which looks the
 * same as an endpoint without realms. A URL with control characters or a failed request also
 * prints a line on ctx.out.
 */
#include "config/realm_discovery.h"

#include <algorithm>
#include <ostream>

#include "util/redact.h"
#include "util/strings.h"
#include "util/url_encoding.h"

namespace lumetra::config {
namespace {

bool HasControlCharacter(const std::string& url) {
  return std::any_of(url.begin(), url.end(), [](char c) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // hence below 0x20, and count as a control character.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

void RealmResponse::Decode(json::RecordReader& reader) {
  reader.Field("name", name);
}

std::vector<std::string> fetchAvailableRealms(Context& ctx, const std::string& url,
                                              const std::string& jwt, const std::string& api_key) {
  HttpRequest request;
  request.method = "GET";
  request.url = util::ComposeUrl(url, {"design", "realms"}, {});
  if (HasControlCharacter(request.url)) {
    ctx.out << "Error creating request: parse " << util::Quote(util::RedactPassword(request.url))
            << ": invalid control character in URL\n";
    return {};
  }
  request.headers = {{"Authorization", jwt},
                     {"apikey", api_key},
                     {"Accept", "application/json"},
                     {"Content-Type", "application/json"},
                     {"User-Agent", "lumetra-ctl"}};
  // The limit of every other request: an endpoint that stalls cannot hold the run forever.
  request.timeout = ctx.settings.RequestTimeLimit();

  Result<HttpResponse> response = ctx.http().Send(request);
  if (!response) {
    ctx.out << "Error making request: " << response.error().message() << "\n";
    return {};
  }
  Result<std::vector<RealmResponse>> realms =
      json::DecodeList<RealmResponse>(response->body, RealmResponse::kTypeName);
  // A body that is no list of realms is passed over without a message, unlike the two failures
  // above.
  if (!realms) return {};
  std::vector<std::string> names;
  names.reserve(realms->size());
  for (RealmResponse& realm : *realms) names.push_back(std::move(realm.name));
  return names;
}

}  // namespace lumetra::config
