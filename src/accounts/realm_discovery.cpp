#include "accounts/realm_discovery.h"

#include <algorithm>
#include <ostream>

#include "platform/request.h"
#include "util/redact.h"
#include "util/strings.h"
#include "util/url_encoding.h"

namespace lumetra::accounts {
namespace {

bool HasControlCharacter(const std::string& url) {
  return std::any_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

std::vector<std::string> fetchAvailableRealms(Context& ctx, const std::string& url,
                                              const std::string& jwt, const std::string& api_key) {
  const platform::Path path = {"design", "realms"};
  // Its own wording, as a request that cannot be built is reported before anything is sent.
  if (const std::string described = util::ComposeUrl(url, path, {});
      HasControlCharacter(described)) {
    ctx.out << "Error creating request: parse " << util::Quote(util::RedactPassword(described))
            << ": invalid control character in URL\n";
    return {};
  }
  // The login is not stored yet: it goes with its own credentials, without the version check
  // and the e-mail pair.
  const platform::ApiRequest request{
      .method = "GET",
      .path = path,
      .credentials =
          Credentials{
              .apikey = api_key, .authorization = jwt, .user_email = "", .url = url, .realm = ""},
      .version_check = false,
      .email_pair = false,
      .accept_json = true,
  };
  Result<HttpResponse> response = platform::Exchange(ctx, request);
  if (!response) {
    ctx.out << "Error making request: " << response.error().message() << "\n";
    return {};
  }
  // The status is not looked at: any body that is a realm list counts.
  Result<std::vector<RealmResponse>> realms =
      json::DecodeList<RealmResponse>(response->body, RealmResponse::kTypeName);
  if (!realms) return {};
  std::vector<std::string> names;
  names.reserve(realms->size());
  for (RealmResponse& realm : *realms) names.push_back(std::move(realm.name));
  return names;
}

}  // namespace lumetra::accounts
