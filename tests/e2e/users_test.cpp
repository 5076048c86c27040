/*
 * Checks `get users` and `get user-permissions` from the command line to the HTTP requests and
 * back to the printed text. Each test registers answers on the fixture's fake server, runs the
 * program with prepared input, then compares exit status, output and the recorded queries. For the
 * user list the server answers a page search and a realm parameter that decides on extra columns,
 * and the input drives the pager. For permissions the search supplies the user's id, and a second
 * request under that id fetches the scopes.
 */
#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;

constexpr const char* kSearchPath = "/design/realms/realm-a/users/search";
constexpr const char* kParameterPath =
    "/design/realms/realm-a/realmParameters/platformParameters/hasCustomerIdentityProvider";
// The text starts with a newline, which gives the blank line after the page count, and ends
// without one, as the answer is typed on the same line.
constexpr const char* kPrompt =
    "\nPress 'a' for previous page, 's' for next page, or 'q' to quit: ";
// Terminal control sequences: cursor to the top left, then erase the whole screen.
constexpr const char* kClear = "\033[H\033[2J";

// `users` is the inside of a JSON array: objects already joined with commas, or nothing for an
// empty page.
std::string UsersPage(int total_pages, bool first, bool last, const std::string& users) {
  return R"({"content":[)" + users + R"(],"totalPages":)" + std::to_string(total_pages) +
         R"(,"first":)" + (first ? "true" : "false") + R"(,"last":)" + (last ? "true" : "false") +
         "}";
}

// fullName is empty on purpose, so the NAME column has to be put together from first and last name
// as "Ana Lima".
const std::string kAna =
    R"({"id":"u1","email":"ana@example.com","status":"ok","fullName":"","firstName":"Ana",)"
    R"("lastName":"Lima","data":{"accessType":"NATIVE_LOGIN_WITH_GROUP",)"
    R"("security":{"hardLocked":false},"isLUMETRAAccessAllowed":true}})";
// The status is "ok" but the login is locked, and the table shows "Locked login": the lock takes
// precedence. This user has no accessType.
const std::string kBob =
    R"({"id":"u2","email":"bob@example.com","status":"ok","fullName":"Bob",)"
    R"("data":{"security":{"hardLocked":true},"isLUMETRAAccessAllowed":false}})";

class UsersTest : public testsupport::FakePlatformTest {
 protected:
  testsupport::RunResult Run(const std::vector<std::string>& args, const std::string& input) {
    return FakePlatformTest::Run(args, {}, input);
  }

  // Leaves out the requests for the realm parameter, so that tests can count and inspect page
  // loads alone.
  std::vector<RecordedRequest> Searches() const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : platform_.RequestsWithoutVersionChecks()) {
      if (r.path == kSearchPath) out.push_back(r);
    }
    return out;
  }
};

TEST_F(UsersTest, ThreeColumnsWhenTheParameterIsUnknown) {
  platform_.On("GET", kSearchPath, FakeResponse{200, UsersPage(3, true, false, kAna + "," + kBob)});
  // A 404 for the parameter is not an error here: the run succeeds and the table keeps its three
  // columns.
  platform_.On("GET", kParameterPath, FakeResponse{404, R"({"message":"No such entity: x"})"});
  auto result = Run({"get", "users"}, "q\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "NAME       EMAIL             STATUS\n"
            "---        ---               ---\n"
            "Ana Lima   ana@example.com   Ok\n"
            "Bob        bob@example.com   Locked login\n"
            "\n1/3\n" +
                std::string(kPrompt));
  auto searches = Searches();
  ASSERT_EQ(searches.size(), 1u);
  // The server counts pages from 0, so the page shown as 1/3 was requested as page=0. Ten users
  // per page is the default size.
  EXPECT_EQ(searches[0].query,
            "active=true&beta=true&filter=&lumetra-ctl-email=user%40example.com&page=0&size=10");
}

TEST_F(UsersTest, FiveColumnsWhenTheRealmHasAnIdentityProvider) {
  platform_.On("GET", kSearchPath, FakeResponse{200, UsersPage(1, true, true, kAna + "," + kBob)});
  // The value is the string "true", not the JSON literal; both switch the extra columns on.
  platform_.On("GET", kParameterPath, FakeResponse{200, R"({"value":"true"})"});
  auto result =
      Run({"get", "users", "--search", "a b&c", "--archived", "-p", "3", "--size", "5"}, "q\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("NAME       EMAIL             STATUS         AUTHENTICATION-RULE   "
                            "AUTHORIZATION\n"),
            std::string::npos)
      << result.out;
  // The two users differ in access type and in the allowed flag, so one table shows two different
  // texts in each of the extra columns.
  EXPECT_NE(result.out.find("Lumetra/IdP           In one or more Lumetra groups\n"),
            std::string::npos);
  EXPECT_NE(result.out.find("IdP only              Authorization not defined\n"),
            std::string::npos);
  auto searches = Searches();
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].query,
            "active=false&beta=true&filter=a+b%26c&lumetra-ctl-email=user%40example.com&page=2&"
            "size=5");
}

TEST_F(UsersTest, ParameterValuesOtherThanTrueCountAsFalse) {
  // Neither other spellings such as "TRUE" nor the number 1 count as true.
  for (const std::string value : {R"(false)", R"("TRUE")", R"(1)", R"(null)", R"("yes")"}) {
    platform_.On("GET", kSearchPath, FakeResponse{200, UsersPage(1, true, true, kAna)});
    platform_.On("GET", kParameterPath, FakeResponse{200, R"({"value":)" + value + "}"});
    auto result = Run({"get", "users"}, "q\n");
    EXPECT_EQ(result.status, 0) << value;
    EXPECT_EQ(result.out.find("AUTHORIZATION"), std::string::npos) << value;
  }
  // The answer registered last for a path is the one served, so this replaces the value left by
  // the loop.
  platform_.On("GET", kParameterPath, FakeResponse{200, R"({"value":true})"});
  EXPECT_NE(Run({"get", "users"}, "q\n").out.find("AUTHORIZATION"), std::string::npos);
}

TEST_F(UsersTest, PagingMovesWithinTheReportedBounds) {
  platform_.On("GET", kSearchPath, [](const RecordedRequest& r) {
    // The ampersands on both sides make the number match as a whole, so page=1 is not found in
    // page=10.
    bool first = r.query.find("&page=0&") != std::string::npos;
    bool last = r.query.find("&page=1&") != std::string::npos;
    return FakeResponse{200, UsersPage(2, first, last, kAna)};
  });
  platform_.On("GET", kParameterPath, FakeResponse{200, R"({"value":false})"});
  // next, next (stays on the last page), previous, an invalid key, upper case, quit
  auto result = Run({"get", "users"}, " s \ns\na\n\nS\nq\n");
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> pages;
  for (const RecordedRequest& r : Searches()) {
    std::size_t at = r.query.find("&page=");
    // "&page=" has 6 characters, and one digit is enough for the pages 0 and 1.
    pages.push_back(r.query.substr(at + 6, 1));
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"0", "1", "1", "0", "0", "0"}));
  std::size_t clears = 0;
  for (std::size_t at = result.out.find(kClear); at != std::string::npos;
       at = result.out.find(kClear, at + 1)) {
    ++clears;
  }
  // One clear for each of the two "s" and the "a". The first page and the pages after an invalid
  // key are printed without clearing.
  EXPECT_EQ(clears, 3u);
  EXPECT_NE(result.out.find("\n2/2\n"), std::string::npos);
  std::size_t invalid = result.out.find("Invalid option\n");
  ASSERT_NE(invalid, std::string::npos);
  EXPECT_NE(result.out.find("Invalid option\n", invalid + 1), std::string::npos);
}

TEST_F(UsersTest, EndOfInputEndsTheRunThroughTheErrorPath) {
  platform_.On("GET", kSearchPath, FakeResponse{200, UsersPage(2, true, false, kAna)});
  platform_.On("GET", kParameterPath, FakeResponse{200, R"({"value":false})"});
  // The second input ends in a "q" without a newline: end of input comes before the line is
  // complete, so it counts as an error and not as quitting.
  for (const std::string input : {"", "s\nq"}) {
    auto result = Run({"get", "users"}, input);
    EXPECT_EQ(result.status, 1) << input;
    EXPECT_NE(result.err.find("Error: error reading input: EOF\n"), std::string::npos) << input;
    // The message appears twice, on standard output directly after the prompt and on standard
    // error with "Error: " in front.
    EXPECT_TRUE(result.out.ends_with(std::string(kPrompt) + "error reading input: EOF\n"))
        << result.out;
  }
}

TEST_F(UsersTest, FailuresEndWithStatusOne) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    FakeResponse search;
    FakeResponse parameter;
    // Only the beginning of the output is compared, so a case may leave out the decoder's detailed
    // wording.
    std::string out;
  };
  // A content of null counts as an empty list, while an object in its place is a decoding error.
  // One bad user spoils the whole page: Ana, who stands before it, is not printed. A status 500
  // for the parameter ends the run, whereas the 404 in the first test did not.
  const std::vector<Case> cases = {
      {"no users", {"get", "users"}, {200, UsersPage(0, true, true, "")}, {}, "No users found\n"},
      {"undecodable page", {"get", "users"}, {200, "<html>"}, {}, "Error unmarshaling JSON: "},
      {"a user in the middle does not decode",
       {"get", "users"},
       {200, UsersPage(1, true, true, kAna + R"(,{"email":5},)" + kBob)},
       {},
       "Error unmarshaling JSON: cannot decode number into field UserResponse.content.email of "
       "type string\n"},
      {"users not a list",
       {"get", "users"},
       {200, R"({"content":{"email":"a@b.c"},"totalPages":1})"},
       {},
       "Error unmarshaling JSON: cannot decode object into field UserResponse.content of type "
       "array\n"},
      {"users null", {"get", "users"}, {200, R"({"content":null})"}, {}, "No users found\n"},
      {"cut after a user",
       {"get", "users"},
       {200, R"({"content":[)" + kAna + ","},
       {},
       "Error unmarshaling JSON: "},
      {"search refused",
       {"get", "users"},
       {401, "{}"},
       {},
       "Your credentials appear to be invalid, you are not authorized to run, please check your "
       "secret file.\n"},
      {"parameter failure",
       {"get", "users"},
       {200, UsersPage(1, true, true, kAna)},
       {500, R"({"message":"boom"})"},
       "boom\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_.On("GET", kSearchPath, c.search);
    platform_.On("GET", kParameterPath, c.parameter);
    auto result = Run(c.args, "q\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.starts_with(c.out)) << result.out;
    // No prompt may appear, since the pager must not wait for keys after a failure.
    EXPECT_EQ(result.out.find("Press 'a'"), std::string::npos);
  }
}

TEST_F(UsersTest, PageAndSizeAreCheckedBeforeAnyRequest) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Pages count from 1 for the user, so 0 is the nearest value that is refused. The "-2" is read
  // as the value of --size and not as another flag.
  for (const Case& c : std::vector<Case>{
           {{"get", "users", "--page", "0"},
            "initial page must be greater than or equal to 1, got 0"},
           {{"get", "users", "--size", "-2"}, "size must be greater than or equal to 1, got -2"}}) {
    auto result = Run(c.args, "q\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("Error: " + c.message + "\n")) << result.err;
    EXPECT_EQ(result.out, c.message + "\n");
  }
  // Both runs share the server, so this one check covers them together.
  EXPECT_TRUE(platform_.RequestsWithoutVersionChecks().empty());
}

TEST_F(UsersTest, JsonModePrintsTheDecodedPageAndStillAsksForTheParameter) {
  // The answer lacks most fields and has two that the program does not know.
  platform_.On("GET", kSearchPath,
               FakeResponse{200, R"({"content":[{"email":"x@y.z","extra":1}],"totalPages":1,)"
                                 R"("first":true,"last":true,"unknown":"dropped"})"});
  platform_.On("GET", kParameterPath, FakeResponse{200, R"({"value":true})"});
  auto result = Run({"get", "users", "-o"}, "q\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // What is printed is the decoded page, not the server's text: absent fields appear with empty or
  // false values, "extra" and "unknown" are gone, and the field order is the program's own. The
  // page count and the prompt follow the JSON as they follow a table.
  EXPECT_EQ(result.out, R"({
  "content": [
    {
      "id": "",
      "email": "x@y.z",
      "status": "",
      "fullName": "",
      "firstName": "",
      "lastName": "",
      "data": {
        "accessType": "",
        "security": {
          "hardLocked": false
        },
        "isCustomerIdentityProvider": false,
        "isLUMETRAAccessAllowed": false
      }
    }
  ],
  "totalPages": 1,
  "last": true,
  "first": true
}

1/1
)" + std::string(kPrompt));
  int parameter_requests = 0;
  for (const RecordedRequest& r : platform_.RequestsWithoutVersionChecks()) {
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
    parameter_requests += r.path == kParameterPath;
  }
  EXPECT_EQ(parameter_requests, 1);
}

// An empty subclass gives the permission tests their own suite name while they keep the helpers
// above.
class PermissionsTest : public UsersTest {};

TEST_F(PermissionsTest, SummaryTableFromTheActivePath) {
  platform_.On("GET", kSearchPath, FakeResponse{200, UsersPage(1, true, true, kAna)});
  // READ and CREATE are shortened to letters and printed as "CR", although READ comes first here.
  // "export" has no letter and moves to the last column, and the environment in braces makes a row
  // of its own, "Deploy (PROD)".
  platform_.On("GET", "/design/realms/realm-a/user/u1/permissions",
               FakeResponse{200, R"({"scopes":["pipeline:READ","pipeline:CREATE",)"
                                 R"("pipeline:export","Deploy:CREATE{ENV=PROD}"]})"});
  auto result = Run({"get", "user-permissions", "--email", "ana@example.com"}, "");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "SERVICE         PERMISSIONS   SPECIFIC-PERMISSIONS\n"
            "---             ---           ---\n"
            "Deploy (PROD)   C             -\n"
            "pipeline        CR            export\n");
  auto requests = platform_.RequestsWithoutVersionChecks();
  ASSERT_EQ(requests.size(), 2u);
  // The email is passed as the search filter with a page size of 1; the id of the user found, u1,
  // then forms the path of the second request.
  EXPECT_EQ(requests[0].query,
            "active=true&beta=true&filter=ana%40example.com&lumetra-ctl-email=user%40example.com&"
            "page=0&size=1");
  EXPECT_EQ(requests[1].query, "groupByEnv=false&lumetra-ctl-email=user%40example.com");
}

TEST_F(PermissionsTest, ArchivedUserUsesTheInactivePathAndListMode) {
  platform_.On("GET", kSearchPath,
               FakeResponse{200, UsersPage(1, true, true,
                                           R"({"id":"a/b","status":"deleted","email":"z@z"})")});
  // The slash in the id "a/b" must be sent as %2F, or it would split the path into another
  // segment.
  platform_.On("GET", "/design/realms/realm-a/user/inactive/a%2Fb/permissions",
               FakeResponse{200, R"({"scopes":["b:READ","a:x"]})"});
  auto result = Run({"get", "user-permissions", "-e", "z@z", "-a", "--list"}, "");
  EXPECT_EQ(result.status, 0) << result.err;
  // List mode prints the scopes unchanged and in the server's order, so "b:READ" stays ahead of
  // "a:x".
  EXPECT_EQ(result.out, "b:READ\na:x\n");
  auto requests = platform_.RequestsWithoutVersionChecks();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].query.find("active=false"), std::string::npos);
  // groupByEnv, sent for the table, is absent in list mode.
  EXPECT_EQ(requests[1].query, "lumetra-ctl-email=user%40example.com");
}

TEST_F(PermissionsTest, JsonModeAndFailures) {
  platform_.On("GET", kSearchPath, FakeResponse{200, UsersPage(1, true, true, kAna)});
  const std::string path = "/design/realms/realm-a/user/u1/permissions";
  platform_.On("GET", path, FakeResponse{200, R"({"zeta":1,"scopes":[]})"});
  // With both flags given, JSON output wins over the list. The keys come out sorted, scopes before
  // zeta, and a key such as zeta is kept here, unlike in the user page.
  auto json = Run({"get", "user-permissions", "-e", "a", "-o", "-l"}, "");
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, "{\n  \"scopes\": [],\n  \"zeta\": 1\n}\n");

  // The same empty list of scopes that JSON mode prints with status 0 is a failure in table mode.
  auto none = Run({"get", "user-permissions", "-e", "a"}, "");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "No permissions found\n");

  platform_.On("GET", path, FakeResponse{200, "not json"});
  auto bad = Run({"get", "user-permissions", "-e", "a"}, "");
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.out.starts_with("Error unmarshaling permissions: ")) << bad.out;

  // The search and the permissions path still have their answers, so the message can only come
  // from the flag check.
  auto missing = Run({"get", "user-permissions"}, "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.starts_with("Error: required flag(s) \"email\" not set\n"));
}

}  // namespace
