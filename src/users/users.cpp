/*
 * Searches the platform's users and shows them as JSON or as a table with readable status and
 * access labels. For JSON, getUsersBySearch decodes the whole page into records; for the table,
 * DecodeUserRows adds a row as each user is read. Both ways send their request through
 * SearchAnswer and pass through EndUnlessUsers, which ends the run on a decoding error or an empty
 * page. The table is filled with all columns first and narrowed once the identity provider
 * parameter is known.
 */
#include "users/users.h"

#include <map>
#include <ostream>

#include "app/run_ended.h"
#include "json/object_builder.h"
#include "output/table.h"
#include "platform/request.h"

namespace lumetra::users {
namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::map<std::string, std::string, std::less<>>& StatusLabels() {
  static const std::map<std::string, std::string, std::less<>> labels = {
      {"deleted", "Archived"},
      {"reset-request", "Expired password"},
      {"ok", "Ok"},
      {"auth-locked", "Locked login"},
  };
  return labels;
}

const std::map<std::string, std::string, std::less<>>& AccessTypeLabels() {
  static const std::map<std::string, std::string, std::less<>> labels = {
      {"NATIVE_LOGIN_WITH_GROUP", "In one or more Lumetra groups"},
      {"NATIVE_LOGIN_WITHOUT_GROUP", "Not in any Lumetra groups"},
      {"INTEGRATED_LOGIN_WITH_GROUP", "In one or more integrated IdP groups"},
      {"INTEGRATED_LOGIN_WITHOUT_GROUP", "Not in any integrated IdP groups"},
      {"INTEGRATED_LOGIN_WITHOUT_GROUP_IN_IDP", "Not in any IdP groups"},
  };
  return labels;
}

// A parameter answer: only "value" matters, whatever its type.
struct PlatformParameter {
  static constexpr const char* kTypeName = "PlatformParameter";
  json::Json value;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("value", self.value);
  }
};

// A page of users whose users are handed over one by one as they are read: the members of
// UserResponse.
struct UserRowsPage {
  json::ListSink<User> content;
  std::int64_t total_pages = 0;
  bool last = false;
  bool first = false;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    // Sharing the member list keeps both page types reading the same JSON names. It compiles only
    // while this struct has the same field names as UserResponse, so a field added to that list is
    // needed here too.
    UserResponse::Members(visitor, self);
  }
};

}  // namespace

// Members visits the fields with a builder as its visitor, so a field added to Members reaches the
// JSON with no change here.
json::OrderedJson SecurityData::ToJson() const {
  json::ObjectBuilder builder;
  Members(builder, *this);
  return builder.Take();
}

json::OrderedJson UserData::ToJson() const {
  json::ObjectBuilder builder;
  Members(builder, *this);
  return builder.Take();
}

json::OrderedJson User::ToJson() const {
  json::ObjectBuilder builder;
  Members(builder, *this);
  return builder.Take();
}

json::OrderedJson UserResponse::ToJson() const {
  json::ObjectBuilder builder;
  Members(builder, *this);
  return builder.Take();
}

namespace {

// The answer of the user search; a failed request ends the run with status 1.
std::string SearchAnswer(Context& ctx, const std::string& search, const std::string& page,
                         const std::string& size, bool archived) {
  // "active" is the reverse of archived, so one search asks for active or for archived users, not
  // for both.
  Result<std::string> body =
      platform::Send(ctx, {"GET",
                           platform::DesignPath(ctx.credentials().realm, {"users", "search"}),
                           {{"beta", "true"},
                            {"active", archived ? "false" : "true"},
                            {"page", page},
                            {"size", size},
                            {"filter", search}}});
  OrEnd(ctx, body, 1);
  return std::move(body).value();
}

// The end of a page that did not decode, or that holds no user.
void EndUnlessUsers(Context& ctx, const MaybeError& error, bool any_user) {
  // The decoding error comes first: any_user is false for a failed page too, and "No users found"
  // would hide the real cause.
  OrEnd(ctx, error, "Error unmarshaling JSON: ", 1);
  if (!any_user) EndWith(ctx, "No users found", 1);
}

}  // namespace

UserResponse getUsersBySearch(Context& ctx, const std::string& search, const std::string& page,
                              const std::string& size, bool archived) {
  std::string body = SearchAnswer(ctx, search, page, size, archived);
  Result<UserResponse> decoded = json::DecodeRecord<UserResponse>(body, UserResponse::kTypeName);
  // Swapping with an empty temporary gives the buffer back at once, which clear() need not do.
  std::string().swap(body);  // the records hold all that is shown
  EndUnlessUsers(ctx, decoded ? std::nullopt : MaybeError(decoded.error()),
                 decoded && !decoded->content.empty());
  // Reached only with a decoded page of at least one user, so callers may use content.front().
  return std::move(decoded).value();
}

Result<output::PaginationResult> DecodeUserRows(std::string_view body, output::Table& table) {
  UserRowsPage page;
  page.content.each = [&table](User&& user) { AddUserRow(table, user, true); };
  // Drops the rows added so far, so that a list begun again does not leave its earlier users in
  // the table.
  page.content.restart = [&table] { table = output::Table(UserHeaders(true), {}); };
  // On an error the table may already hold some rows; GetUsers then ends the run without printing
  // them.
  if (MaybeError error = json::DecodeRecordPartial(body, UserResponse::kTypeName, page)) {
    return *error;
  }
  return output::PaginationResult{page.total_pages, page.first, page.last};
}

// Tells whether a parameter is switched on: the boolean true and the exact text "true" count,
// while "TRUE" or the number 1 do not.
bool getPlatformParameter(Context& ctx, const std::string& name) {
  Result<std::string> body = platform::Send(
      ctx, {"GET", platform::DesignPath(ctx.credentials().realm,
                                        {"realmParameters", "platformParameters", name})});
  if (!body) {
    // A parameter the platform does not know reads as false; the message text is what tells this
    // case from other failures, which end the run with status 1.
    if (body.error().message().find("No such entity") != std::string::npos) return false;
    EndWith(ctx, body.error().message(), 1);
  }
  PlatformParameter parameter;
  (void)json::DecodeRecordPartial(*body, PlatformParameter::kTypeName, parameter);
  const json::Json& value = parameter.value;
  return (value.is_boolean() && value.get<bool>()) ||
         (value.is_string() && value.get<std::string>() == "true");
}

std::string getUserFullName(const User& user) {
  if (!user.full_name.empty()) return user.full_name;
  return user.first_name + " " + user.last_name;
}

std::string getStatusText(const User& user) {
  const auto& labels = StatusLabels();
  // The lock outranks every status but "deleted": a hard-locked user with status "ok" reads
  // "Locked login", an archived one still "Archived".
  if (user.data.security.hard_locked && user.status != "deleted") {
    return labels.at("auth-locked");
  }
  auto found = labels.find(user.status);
  // A status without a label is shown as the platform sent it, whereas AccessTypeText replaces an
  // unknown type with a fixed text.
  return found != labels.end() ? found->second : user.status;
}

std::string AccessTypeText(const std::string& access_type) {
  const auto& labels = AccessTypeLabels();
  auto found = labels.find(access_type);
  return found != labels.end() ? found->second : "Authorization not defined";
}

output::Headers UserHeaders(bool with_provider) {
  output::Headers headers = {{{"name", "NAME"}}, {{"email", "EMAIL"}}, {{"status", "STATUS"}}};
  // These two columns must stay last, because GetUsers removes them by keeping only the leading
  // ones.
  if (with_provider) {
    headers.push_back({{"authenticationRule", "AUTHENTICATION-RULE"}});
    headers.push_back({{"accessType", "AUTHORIZATION"}});
  }
  return headers;
}

// Holds the same cells as AddUserRow, but keyed by the names in UserHeaders; a change to one
// belongs in the other.
output::Values UserRows(const std::vector<User>& users, bool with_provider) {
  output::Values rows;
  for (const User& user : users) {
    output::Value row = {
        {"name", getUserFullName(user)},
        {"email", user.email},
        {"status", getStatusText(user)},
    };
    if (with_provider) {
      row["authenticationRule"] = user.data.is_lumetra_access_allowed ? "Lumetra/IdP" : "IdP only";
      row["accessType"] = AccessTypeText(user.data.access_type);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Cells are added without a key, so their order must follow UserHeaders, and with_provider must
// match the headers the table was made with.
void AddUserRow(output::Table& table, const User& user, bool with_provider) {
  table.AddText(getUserFullName(user));
  table.AddText(user.email);
  table.AddText(getStatusText(user));
  if (with_provider) {
    table.AddText(user.data.is_lumetra_access_allowed ? "Lumetra/IdP" : "IdP only");
    table.AddText(AccessTypeText(user.data.access_type));
  }
  table.EndRow();
}

output::PaginationResult GetUsers(Context& ctx, const std::string& search, const std::string& page,
                                  const std::string& size, bool archived, bool as_json) {
  if (as_json) {
    // The parameter's value is not used for JSON, yet asking for it can still end the run before
    // anything is printed.
    UserResponse response = getUsersBySearch(ctx, search, page, size, archived);
    (void)getPlatformParameter(ctx, "hasCustomerIdentityProvider");
    (void)output::PrintJson(ctx.out, response.ToJson());
    return {response.total_pages, response.first, response.last};
  }
  // The rows are made as the users are read, with all five cells: whether the provider columns
  // are shown is known only from the parameter, asked for after the page.
  output::Table table(UserHeaders(true), {});
  // The lambda bounds the life of body, so the page's text is freed before the parameter is
  // requested and the table printed.
  Result<output::PaginationResult> bounds = [&] {
    std::string body = SearchAnswer(ctx, search, page, size, archived);
    return DecodeUserRows(body, table);
  }();
  EndUnlessUsers(ctx, bounds ? std::nullopt : MaybeError(bounds.error()), table.has_rows());
  // Without a provider, 3 of the 5 columns remain: name, email and status.
  if (!getPlatformParameter(ctx, "hasCustomerIdentityProvider")) {
    table.KeepColumns(UserHeaders(false).size());
  }
  (void)table.Print(ctx.out);
  return *bounds;
}

}  // namespace lumetra::users
