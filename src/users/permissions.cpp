/*
 * Finds a user by search, requests that user's permission scopes and prints them as JSON, as a raw
 * list or as a table with one row per service. For the table, PermissionRows splits each scope at
 * its first colon: the part before it picks the row, and the start of the part after it picks a
 * letter or sends the scope to the specific list. A failed request or an undecodable answer ends
 * the run with status 1 before its result is used.
 */
#include "users/permissions.h"

#include <map>
#include <ostream>

#include "app/run_ended.h"
#include "json/decode.h"
#include "platform/request.h"
#include "users/users.h"

namespace lumetra::users {
namespace {

struct UserPermissions {
  static constexpr const char* kTypeName = "UserPermissions";
  std::vector<std::string> scopes;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("scopes", self.scopes);
  }
};

struct ServiceSummary {
  bool create = false, read = false, update = false, remove = false;
  std::vector<std::string> specific;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The row key. An environment mark becomes a suffix, so the PROD and TEST scopes of one service
// get separate rows: "jobs:READ{ENV=PROD}" gives "jobs (PROD)". Without a colon the whole scope is
// the service.
std::string ShownService(const std::string& scope) {
  std::string service = scope.substr(0, scope.find(':'));
  if (scope.find("{ENV=PROD}") != std::string::npos) return service + " (PROD)";
  if (scope.find("{ENV=TEST}") != std::string::npos) return service + " (TEST)";
  return service;
}

// "jobs:RUN{ENV=TEST}" becomes "RUN", since the row key already shows the service and the
// environment. A mark is cut only at the end of the text, while ShownService finds it anywhere.
std::string ShortenedScope(const std::string& scope) {
  std::size_t colon = scope.find(':');
  std::string rest = colon == std::string::npos ? scope : scope.substr(colon + 1);
  for (std::string_view ending : {"{ENV=PROD}", "{ENV=TEST}"}) {
    if (EndsWith(rest, ending)) rest.erase(rest.size() - ending.size());
  }
  return rest;
}

}  // namespace

output::Values PermissionRows(const std::vector<std::string>& scopes) {
  std::map<std::string, ServiceSummary> services;  // byte order of the keys
  for (const std::string& scope : scopes) {
    ServiceSummary& summary = services[ShownService(scope)];
    std::size_t colon = scope.find(':');
    // A scope without a colon has an empty action, which matches no prefix and so ends up in the
    // specific list.
    std::string_view action =
        colon == std::string::npos ? std::string_view() : std::string_view(scope).substr(colon + 1);
    // Only the start is compared, because an environment mark may follow the action:
    // "READ{ENV=PROD}" must still set R. "READ_LOGS" sets R as well and is not listed as specific.
    if (StartsWith(action, "CREATE")) {
      summary.create = true;
    } else if (StartsWith(action, "READ")) {
      summary.read = true;
    } else if (StartsWith(action, "UPDATE") || StartsWith(action, "UDPATE")) {
      summary.update = true;
    } else if (StartsWith(action, "DELETE")) {
      summary.remove = true;
    } else {
      summary.specific.push_back(scope);
    }
  }
  output::Values rows;
  for (const auto& [service, summary] : services) {
    // The letters come out in the order C, R, U, D whatever the order of the scopes, and repeats
    // count once: "a:READ", "a:CREATE" and "a:RUN" give "CR" and "RUN".
    std::string letters;
    if (summary.create) letters += 'C';
    if (summary.read) letters += 'R';
    if (summary.update) letters += 'U';
    if (summary.remove) letters += 'D';
    std::string specific;
    for (const std::string& scope : summary.specific) {
      if (!specific.empty()) specific += ", ";
      specific += ShortenedScope(scope);
    }
    rows.push_back({{"service", service},
                    {"permissions", letters.empty() ? "-" : letters},
                    {"specific-permissions", specific}});
  }
  return rows;
}

void GetUserPermissions(Context& ctx, const std::string& email, bool archived, bool as_list,
                        bool as_json) {
  // Asks for page 0 with one user, so the first match is the one used. front() needs no check, as
  // getUsersBySearch ends the run when the page is empty.
  UserResponse page = getUsersBySearch(ctx, email, "0", "1", archived);
  const User& user = page.content.front();
  const std::string& realm = ctx.credentials().realm;
  // The status of the user found decides the path, not the archived flag.
  const platform::ApiRequest request =
      user.status == "deleted"
          ? platform::ApiRequest{"GET", platform::DesignPath(
                                            realm, {"user", "inactive", user.id, "permissions"})}
          : platform::ApiRequest{"GET",
                                 platform::DesignPath(realm, {"user", user.id, "permissions"}),
                                 {{"groupByEnv", "false"}}};
  Result<std::string> body = platform::Send(ctx, request);
  OrEnd(ctx, body, 1);
  if (as_json) {
    Result<json::Json> generic = json::ParseGeneric(*body);
    OrEnd(ctx, generic, "Error unmarshaling permissions: ", 1);
    (void)output::PrintJson(ctx.out, *generic);
    return;
  }
  Result<UserPermissions> permissions =
      json::DecodeRecord<UserPermissions>(*body, UserPermissions::kTypeName);
  OrEnd(ctx, permissions, "Error unmarshaling permissions: ", 1);
  if (permissions->scopes.empty()) EndWith(ctx, "No permissions found", 1);
  if (as_list) {
    for (const std::string& scope : permissions->scopes) ctx.out << scope << "\n";
    return;
  }
  const output::Headers headers = {{{"service", "SERVICE"}},
                                   {{"permissions", "PERMISSIONS"}},
                                   {{"specific-permissions", "SPECIFIC-PERMISSIONS"}}};
  const output::Headers placeholders = {{{"specific-permissions", "-"}}};
  (void)output::PrintValues(ctx.out, headers, PermissionRows(permissions->scopes), placeholders,
                            false);
}

}  // namespace lumetra::users
