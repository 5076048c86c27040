// Users, their permissions, the realm's platform parameters and API-management credentials.
#include <algorithm>

#include "sim/routes.h"
#include "sim/shapes.h"

namespace lumetra::sim {
namespace {

constexpr std::int64_t kCredentialPageSize = 10;

// The role alone decides, and its name is compared exactly. A role that is none of the three
// tested gets the last list, which is how "viewer" is served.
std::vector<std::string> ScopesOf(const std::string& role) {
  if (role == "admin") {
    return {"pipeline:CREATE",
            "pipeline:READ",
            "pipeline:UPDATE",
            "pipeline:DELETE",
            "pipeline:export",
            "pipeline:import",
            "project:CREATE",
            "project:READ",
            "deployment:CREATE{ENV=PROD}",
            "deployment:READ{ENV=PROD}",
            "deployment:DELETE{ENV=PROD}",
            "deployment:restart{ENV=PROD}",
            "deployment:CREATE{ENV=TEST}",
            "deployment:READ{ENV=TEST}",
            "deployment:DELETE{ENV=TEST}",
            "user:READ",
            "user:UPDATE",
            "api-management:CREATE",
            "api-management:READ",
            "api-management:DELETE",
            "realm:READ",
            "metrics:READ"};
  }
  if (role == "developer") {
    return {"pipeline:CREATE",
            "pipeline:READ",
            "pipeline:UDPATE",
            "pipeline:export",
            "project:READ",
            "deployment:CREATE{ENV=TEST}",
            "deployment:READ{ENV=TEST}",
            "deployment:READ{ENV=PROD}",
            "metrics:READ"};
  }
  if (role == "operator") {
    return {"pipeline:READ",
            "deployment:CREATE{ENV=PROD}",
            "deployment:READ{ENV=PROD}",
            "deployment:restart{ENV=PROD}",
            "deployment:rollback{ENV=PROD}",
            "metrics:READ",
            "audit-log"};
  }
  return {"pipeline:READ", "project:READ", "deployment:READ{ENV=TEST}", "metrics:READ"};
}

// Each credential handler and the URL route call this first, so a request for another environment
// is refused before its body or page is looked at.
void RequireProd(const Call& call) {
  if (call.Query("environment") != "prod") BadRequest("API management exists only in prod");
}

Answer SearchUsers(Call& call) {
  if (call.Query("beta") != "true") BadRequest("beta must be true");
  const bool active = BoolQuery(call, "active");
  const std::int64_t page = IntQuery(call, "page", 0, 1'000'000);
  // This search lets the request set the page size, from 1 to 1000, unlike the credential list.
  const std::int64_t size = IntQuery(call, "size", 1, 1000);
  const std::string& filter = call.Query("filter");
  std::vector<const User*> found;
  for (const User& u : call.realm->users) {
    // Only "deleted" makes a user inactive. Users with a pending reset or a lock are found with
    // active=true, and active=false lists the deleted ones alone.
    if ((u.status != "deleted") != active) continue;
    // The name is built from first and last name because full_name may be empty, as for some
    // seeded users. With the space between them, a filter that spans both names matches too.
    if (!filter.empty() && !ContainsIgnoringCase(u.email, filter) &&
        !ContainsIgnoringCase(u.first_name + " " + u.last_name, filter)) {
      continue;
    }
    found.push_back(&u);
  }
  return {200,
          PageOf(found.size(), page, size, [&](std::size_t i) { return UserJson(*found[i]); })};
}

// Serves two routes: the user must exist and be on the expected side, deleted or not. Asking the
// active route for a deleted user therefore gives the same 404 as an unknown ID.
Answer Permissions(Call& call, bool inactive) {
  for (const User& u : call.realm->users) {
    if (u.id == call.params[0] && (u.status == "deleted") == inactive) {
      return {200, Json{{"scopes", ScopesOf(u.role)}}};
    }
  }
  NotFound("User not found");
}

// All checks come before the key is made and the entry stored, so a refused request leaves the
// list unchanged. The password is checked for length but not kept in the credential.
Answer CreateCredential(Call& call) {
  RequireProd(call);
  Credential c;
  c.username = StringMember(call.body, "username");
  const std::string password = StringMember(call.body, "password");
  if (c.username.empty()) BadRequest("username must not be empty");
  if (password.size() < 6) BadRequest("password must have at least 6 characters");
  for (const Credential& existing : call.realm->credentials) {
    // The comparison is exact, so "Shop" and "shop" are two credentials.
    if (existing.username == c.username) Conflict("Credential " + c.username + " already exists");
  }
  c.apikey = call.state.NewId(*call.realm);
  // remove() only shifts the kept characters forward and returns the new end; erase() cuts off the
  // rest, which leaves the ID without dashes as the key.
  c.apikey.erase(std::remove(c.apikey.begin(), c.apikey.end(), '-'), c.apikey.end());
  c.created_at = call.state.Now();
  call.realm->credentials.push_back(c);
  // This answer carries the key; ListCredentials gives only name and creation date, so a client
  // has to keep it from here.
  return {201, Json{{"username", c.username},
                    {"apikey", c.apikey},
                    {"creationDate", IsoTime(c.created_at)},
                    {"apiv1url", call.base_url + "/api-management/" + call.realm->name + "/v1"},
                    {"realm", call.realm->name}}};
}

Answer ListCredentials(Call& call) {
  RequireProd(call);
  const std::int64_t page = IntQuery(call, "page", 0, 1'000'000);
  std::vector<const Credential*> found;
  for (const Credential& c : call.realm->credentials) {
    if (ContainsIgnoringCase(c.username, call.Query("search"))) found.push_back(&c);
  }
  // Sorts the pointers and leaves the stored order alone. Pages are cut after sorting, so they do
  // not depend on the order in which credentials were created. The comparison is by byte, which
  // puts capitals before small letters.
  std::sort(found.begin(), found.end(),
            [](const auto* a, const auto* b) { return a->username < b->username; });
  return {200, PageOf(found.size(), page, kCredentialPageSize, [&](std::size_t i) {
            return Json{{"username", found[i]->username},
                        {"creationDate", IsoTime(found[i]->created_at)}};
          })};
}

Answer DeleteCredential(Call& call) {
  RequireProd(call);
  auto& list = call.realm->credentials;
  const auto before = list.size();
  // erase_if works in place, and the size before and after tells whether the name existed. The
  // name must match exactly, unlike in the search.
  std::erase_if(list, [&](const Credential& c) { return c.username == call.params[0]; });
  if (list.size() == before) NotFound("Credential " + call.params[0] + " not found");
  // 204 means no content, so the answer has no body.
  return {204, std::nullopt};
}

}  // namespace

void AddUserRoutes(std::vector<Route>& routes) {
  const std::string base = "/design/realms/{realm}";
  routes.push_back({"GET",
                    base + "/users/search",
                    Access::kAccount,
                    {"beta", "active", "page", "size", "filter"},
                    {},
                    false,
                    false,
                    SearchUsers});
  routes.push_back({"GET",
                    base + "/realmParameters/platformParameters/{name}",
                    Access::kAccount,
                    {},
                    {},
                    false,
                    false,
                    [](Call& call) {
                      // One parameter exists; another name is answered as not found even though
                      // the route matches it.
                      if (call.params[0] != "hasCustomerIdentityProvider") {
                        NotFound("No such entity: platform parameter " + call.params[0]);
                      }
                      return Answer{200, Json{{"name", call.params[0]},
                                              {"value", call.realm->customer_identity_provider}}};
                    }});
  routes.push_back({"GET",
                    base + "/user/{id}/permissions",
                    Access::kAccount,
                    {"groupByEnv"},
                    {},
                    false,
                    false,
                    [](Call& call) {
                      // Only groupByEnv=false gets through to the scopes, which are returned as
                      // one flat list.
                      if (BoolQuery(call, "groupByEnv"))
                        BadRequest("groupByEnv=true is not offered");
                      return Permissions(call, false);
                    }});
  routes.push_back({"GET",
                    base + "/user/inactive/{id}/permissions",
                    Access::kAccount,
                    {},
                    {},
                    false,
                    false,
                    [](Call& call) { return Permissions(call, true); }});
  routes.push_back({"POST",
                    base + "/api-management/credentials",
                    Access::kAccount,
                    {"environment"},
                    {},
                    true,
                    true,
                    CreateCredential});
  routes.push_back({"GET",
                    base + "/api-management/credentials",
                    Access::kAccount,
                    {"environment", "page", "search"},
                    {},
                    false,
                    false,
                    ListCredentials});
  routes.push_back({"DELETE",
                    base + "/api-management/credentials/{username}",
                    Access::kAccount,
                    {"environment"},
                    {},
                    false,
                    true,
                    DeleteCredential});
  routes.push_back({"GET",
                    base + "/api-management/url",
                    Access::kAccount,
                    {"environment"},
                    {},
                    false,
                    false,
                    [](Call& call) {
                      RequireProd(call);
                      // Built in the same way as the apiv1url that CreateCredential returns; the
                      // two must stay alike.
                      return Answer{200, Json{{"apiv1url", call.base_url + "/api-management/" +
                                                               call.realm->name + "/v1"}}};
                    }});
}

}  // namespace lumetra::sim
