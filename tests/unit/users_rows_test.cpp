/*
 * Checks the text that the user listing shows: permission scopes summed up by service, the wording
 * of names, states and access types, and the table rows. The first tests compare single cells and
 * rows with fixed texts. The last decodes the same answer twice, once whole and once row by row
 * into a table, and expects the same printed result and the same paging values.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "output/table.h"
#include "users/permissions.h"
#include "users/users.h"

namespace lumetra::users {
namespace {

// The three cells of one row as plain strings, so that expected rows can be written as short
// lists.
struct PermissionRow {
  std::string service, permissions, specific;
};

// Keeps the order PermissionRows returns, because that order is part of what the cases check.
std::vector<PermissionRow> Rows(const std::vector<std::string>& scopes) {
  std::vector<PermissionRow> rows;
  for (const output::Value& value : PermissionRows(scopes)) {
    rows.push_back({value.at("service").get<std::string>(),
                    value.at("permissions").get<std::string>(),
                    value.at("specific-permissions").get<std::string>()});
  }
  return rows;
}

TEST(PermissionRows, SummarisesEachServiceKey) {
  struct Case {
    std::string name;
    std::vector<std::string> scopes;
    std::vector<PermissionRow> rows;
  };
  // A scope is split at its colon: READ, CREATE and DELETE on pipeline become the letters CRD,
  // while export is listed by name. An {ENV=...} ending moves into the service key, so PROD and
  // TEST give two rows. "-" stands for no letters at all, and a scope without a colon serves as
  // both service and specific permission.
  const std::vector<Case> cases = {
      {"standard and specific",
       {"pipeline:READ", "pipeline:CREATE", "pipeline:DELETE", "pipeline:export"},
       {{"pipeline", "CRD", "export"}}},
      {"environments make separate keys",
       {"deployment:CREATE{ENV=PROD}", "deployment:CREATE{ENV=TEST}"},
       {{"deployment (PROD)", "C", ""}, {"deployment (TEST)", "C", ""}}},
      {"specific scope loses its environment ending",
       {"deployment:restart{ENV=PROD}"},
       {{"deployment (PROD)", "-", "restart"}}},
      {"misspelled update counts, lower case does not",
       {"project:UDPATE", "project:read"},
       {{"project", "U", "read"}}},
      {"scope without colon", {"audit"}, {{"audit", "-", "audit"}}},
      {"byte order puts upper case first",
       {"zeta:READ", "Alpha:READ", "beta:READ"},
       {{"Alpha", "R", ""}, {"beta", "R", ""}, {"zeta", "R", ""}}},
      {"letters always in CRUD order, specifics in arrival order",
       {"x:DELETE", "x:b", "x:UPDATE_ALL", "x:a", "x:CREATE"},
       {{"x", "CUD", "b, a"}}},
      {"PROD wins over TEST when both appear",
       {"svc:run{ENV=TEST}{ENV=PROD}"},
       {{"svc (PROD)", "-", "run"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PermissionRow> rows = Rows(c.scopes);
    // Stops here on a different count, as the loop below uses one index for both lists.
    ASSERT_EQ(rows.size(), c.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].service, c.rows[i].service);
      EXPECT_EQ(rows[i].permissions, c.rows[i].permissions);
      EXPECT_EQ(rows[i].specific, c.rows[i].specific);
    }
  }
}

TEST(UserCells, NameStatusAndAccessType) {
  User user;
  user.first_name = "Ana";
  user.last_name = "Lima";
  EXPECT_EQ(getUserFullName(user), "Ana Lima");
  // A full name, once set, wins over the first and last names. With nothing set the result is a
  // single space, the separator between two empty names.
  user.full_name = "Ana Maria Lima";
  EXPECT_EQ(getUserFullName(user), "Ana Maria Lima");
  EXPECT_EQ(getUserFullName(User{}), " ");

  struct StatusCase {
    std::string status;
    bool hard_locked;
    std::string text;
  };
  // A hard lock replaces "Ok", but a deleted user shows as archived even when locked. A status
  // that is not known is shown as it came.
  for (const StatusCase& c : std::vector<StatusCase>{{"ok", false, "Ok"},
                                                     {"ok", true, "Locked login"},
                                                     {"deleted", true, "Archived"},
                                                     {"reset-request", false, "Expired password"},
                                                     {"weird", false, "weird"}}) {
    User u;
    u.status = c.status;
    u.data.security.hard_locked = c.hard_locked;
    EXPECT_EQ(getStatusText(u), c.text) << c.status << " locked=" << c.hard_locked;
  }
  EXPECT_EQ(AccessTypeText("NATIVE_LOGIN_WITH_GROUP"), "In one or more Lumetra groups");
  EXPECT_EQ(AccessTypeText(""), "Authorization not defined");
  // The match is case-sensitive, so the lower-case form falls back to the same text as an empty
  // type.
  EXPECT_EQ(AccessTypeText("native_login_with_group"), "Authorization not defined");
}

// A row has three cells, or five with the provider columns, and the headers must grow along with
// it. The access type was left unset here and still gets a text.
TEST(UserRows, ProviderColumnsOnlyWhenAsked) {
  User user;
  user.email = "a@b.c";
  user.status = "ok";
  user.data.is_lumetra_access_allowed = false;
  output::Values three = UserRows({user}, false);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(three[0].size(), 3u);
  EXPECT_EQ(UserHeaders(false).size(), 3u);
  output::Values five = UserRows({user}, true);
  EXPECT_EQ(five[0].at("authenticationRule"), "IdP only");
  EXPECT_EQ(five[0].at("accessType"), "Authorization not defined");
  ASSERT_EQ(UserHeaders(true).size(), 5u);
  EXPECT_EQ(UserHeaders(true)[4].at("accessType"), "AUTHORIZATION");
}

// Comparing printed text takes in headers, cells and order at once.
std::string Printed(const output::Table& table) {
  std::ostringstream out;
  (void)table.Print(out);
  return out.str();
}

// Users become rows as they are read: the rows are those of the page decoded whole, also when
// the answer is read again from a document.
TEST(UserRows, RowsAsTheUsersAreRead) {
  const std::string ana =
      R"({"email": "ana@example.com", "status": "ok", "firstName": "Ana", "lastName": "Lima",
          "data": {"accessType": "NATIVE_LOGIN_WITH_GROUP", "isLUMETRAAccessAllowed": true}})";
  // This user has no status and no first or last name, so the row decoder must cope with absent
  // fields just as the whole decoder does.
  const std::string bob = R"({"email": "bob@example.com", "fullName": "Bob",
                              "data": {"security": {"hardLocked": true}}})";
  struct Case {
    std::string name;
    std::string answer;
    std::size_t users;
  };
  // Repeated keys are the hard cases for a decoder that adds rows while it reads. In the third
  // answer the list under CONTENT comes first, but the exact key content replaces it, so the table
  // must end with the second user alone and keep no row of the first.
  const std::vector<Case> cases = {
      {"two users", R"({"content": [)" + ana + "," + bob + R"(], "totalPages": 4, "last": true})",
       2},
      {"a repeated key: read again",
       R"({"content": [)" + ana + "," + bob +
           R"(], "totalPages": 4, "totalPages": 5, "first": true})",
       2},
      {"a repeated list: the exact key counts",
       R"({"CONTENT": [)" + ana + R"(], "content": [)" + bob + "]}", 1},
      {"no users", R"({"content": [], "totalPages": 0})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<UserResponse> whole = json::DecodeRecord<UserResponse>(c.answer, "UserResponse");
    ASSERT_TRUE(whole) << whole.error().message();
    ASSERT_EQ(whole->content.size(), c.users);
    for (bool with_provider : {false, true}) {
      // Reading fills all five columns whatever is wanted in the end. KeepColumns then cuts the
      // table to three, which must print the same as a table built with three from the start.
      output::Table table(UserHeaders(true), {});
      Result<output::PaginationResult> bounds = DecodeUserRows(c.answer, table);
      ASSERT_TRUE(bounds) << bounds.error().message();
      EXPECT_EQ(bounds->TotalPages, whole->total_pages);
      EXPECT_EQ(bounds->First, whole->first);
      EXPECT_EQ(bounds->Last, whole->last);
      if (!with_provider) table.KeepColumns(UserHeaders(false).size());
      output::Table expected(UserHeaders(with_provider), {});
      // The expected rows come from the answer decoded whole, so both ways of decoding are held to
      // the same result.
      for (const User& user : whole->content) AddUserRow(expected, user, with_provider);
      EXPECT_EQ(Printed(table), Printed(expected));
      EXPECT_EQ(table.has_rows(), c.users > 0);
    }
  }

  output::Table table(UserHeaders(true), {});
  // The second of three users carries a bool where a string belongs. The decode fails as a whole,
  // and the message names the field by its path, without the position in the list.
  Result<output::PaginationResult> mismatch =
      DecodeUserRows(R"({"content": [)" + ana + R"(, {"status": true}, )" + bob + "]}", table);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().message(),
            "cannot decode bool into field UserResponse.content.status of type string");
}

}  // namespace
}  // namespace lumetra::users
