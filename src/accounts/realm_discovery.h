#pragma once

#include <string>
#include <vector>

#include "app/context.h"
#include "json/decode.h"

namespace lumetra::accounts {

// One element of the platform's realm list; only "name" is read.
struct RealmResponse {
  static constexpr const char* kTypeName = "RealmResponse";
  std::string name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.name);
  }
};

// Asks the platform at `url` which realms the login (`jwt`, `api_key`) may use: GET
// <url>/design/realms through the request layer with the login's credentials, asking for JSON,
// with no account check, version check or e-mail pair (the time limit of other requests). The
// status is not examined: any body that is a realm list counts. Never fails: a request that cannot
// be sent prints its message on ctx.out and, like a body that is not a realm list, gives an empty
// list.
std::vector<std::string> fetchAvailableRealms(Context& ctx, const std::string& url,
                                              const std::string& jwt, const std::string& api_key);

}  // namespace lumetra::accounts
