#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.h"
#include "json/decode.h"
#include "output/pagination.h"
#include "output/printer.h"
#include "output/table.h"

namespace lumetra::users {

// Each record's members, listed once in the platform's order: json's visitors read them and
// json::ObjectBuilder writes them (ToJson).

struct SecurityData {
  bool hard_locked = false;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("hardLocked", self.hard_locked);
  }
  json::OrderedJson ToJson() const;
};

struct UserData {
  std::string access_type;
  SecurityData security;
  bool is_customer_identity_provider = false;
  bool is_lumetra_access_allowed = false;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("accessType", self.access_type)
        .Record("security", self.security)
        .Field("isCustomerIdentityProvider", self.is_customer_identity_provider)
        .Field("isLUMETRAAccessAllowed", self.is_lumetra_access_allowed);
  }
  json::OrderedJson ToJson() const;
};

struct User {
  std::string id;
  std::string email;
  std::string status;
  std::string full_name;
  std::string first_name;
  std::string last_name;
  UserData data;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("id", self.id)
        .Field("email", self.email)
        .Field("status", self.status)
        .Field("fullName", self.full_name)
        .Field("firstName", self.first_name)
        .Field("lastName", self.last_name)
        .Record("data", self.data);
  }
  json::OrderedJson ToJson() const;
};

// One page of the platform's user search.
struct UserResponse {
  static constexpr const char* kTypeName = "UserResponse";
  std::vector<User> content;
  std::int64_t total_pages = 0;
  bool last = false;
  bool first = false;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.List("content", self.content)
        .Field("totalPages", self.total_pages)
        .Field("last", self.last)
        .Field("first", self.first);
  }
  json::OrderedJson ToJson() const;
};

// Fetches and prints one page of users (table or JSON).
output::PaginationResult GetUsers(Context& ctx, const std::string& search, const std::string& page,
                                  const std::string& size, bool archived, bool as_json);

// One page of the user search; ends the run with status 1 on every failure, and on a page
// without users ("No users found").
UserResponse getUsersBySearch(Context& ctx, const std::string& search, const std::string& page,
                              const std::string& size, bool archived);

// One page of the user search read in one pass, each user turned into its row of `table`
// (built with UserHeaders(true): all five cells) as soon as it is read, so that the users are
// never held. Returns the page's bounds, or the decoder's error (the rows are then to be
// dropped).
Result<output::PaginationResult> DecodeUserRows(std::string_view body, output::Table& table);

// True when the realm parameter holds the boolean true or the text "true". A failure whose
// message holds "No such entity" counts as false; other request failures end the run (status 1).
bool getPlatformParameter(Context& ctx, const std::string& name);

std::string getUserFullName(const User& user);
std::string getStatusText(const User& user);
// The label of an access type, or "Authorization not defined".
std::string AccessTypeText(const std::string& access_type);

// The table rows of one page; with the identity-provider columns when `with_provider`.
output::Values UserRows(const std::vector<User>& users, bool with_provider);
// One table row of a user, in the columns of UserHeaders.
void AddUserRow(output::Table& table, const User& user, bool with_provider);
output::Headers UserHeaders(bool with_provider);

}  // namespace lumetra::users
