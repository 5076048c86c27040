/*
 * Drives the command-line program end to end against a fake HTTP platform and checks its exact
 * output, exit status and the requests it sent. A test registers an answer for a method and path
 * first, then runs the command, because the program contacts the platform during the run.
 * Afterwards the platform's recorded requests show how flags became paths, queries and bodies.
 * Listing commands are interactive, so their tests also feed key presses as input and end with
 * 'q'.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_platform.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;

// Create posts here and listing reads from here; delete appends the username as one more path
// segment.
constexpr const char* kCredentialsPath = "/design/realms/realm-a/api-management/credentials";
constexpr const char* kPrompt =
    "\nPress 'a' for previous page, 's' for next page, or 'q' to quit: ";

class ApiMgmtTest : public testsupport::FakePlatformTest {
 protected:
  // This declaration hides the base class's Run, so the call below has to name the base
  // explicitly.
  testsupport::RunResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    return FakePlatformTest::Run(args, {}, input);
  }
};

TEST_F(ApiMgmtTest, CreatedCredentialShowsPlatformControlCharactersAsEscapes) {
  platform_.On("POST", kCredentialsPath,
               FakeResponse{201, R"({"username":"s\u001b[2Jvc","apikey":"k\tey",)"
                                 R"("creationDate":"2024\r01","apiv1url":"https://api/x\n"})"});
  auto result = Run({"create", "amc", "-u", "svc", "--password", "secret1"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "\n"
            "Username:   s\\x1b[2Jvc\n"
            "CreatedAt:  2024\\r01\n"
            "ApiUrl:     https://api/x\\n\n"
            "Apikey:     k\\tey\n"
            "\nSAVE YOUR API KEY, YOU WON'T BE ABLE TO SEE IT AGAIN!\n");
}

TEST_F(ApiMgmtTest, CreateSendsTrimmedValuesAndShowsTheKeyOnce) {
  // A distinctive value, so that finding it in a file under the home directory can only mean the
  // key was stored.
  const std::string key = "k3y-Secret-Value";
  platform_.On("POST", kCredentialsPath,
               FakeResponse{201, R"({"username":"svc","apikey":")" + key +
                                     R"(","creationDate":"2024-01-02","apiv1url":"https://api/x",)"
                                     R"("realm":"realm-a"})"});
  // Surrounding blanks and the trailing tab are dropped, but inner characters stay. The password
  // becomes p"a\ss, which the JSON body below carries as p\"a\\ss.
  auto result = Run({"create", "amc", "-u", "  svc ", "--password", " p\"a\\ss\t"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "\n"
            "Username:   svc\n"
            "CreatedAt:  2024-01-02\n"
            "ApiUrl:     https://api/x\n"
            "Apikey:     " +
                key +
                "\n"
                "\nSAVE YOUR API KEY, YOU WON'T BE ABLE TO SEE IT AGAIN!\n");
  auto requests = platform_.RequestsWithoutVersionChecks();
  // Stops the test here unless there is exactly one request, since the checks below index into the
  // list.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, "environment=prod&lumetra-ctl-email=user%40example.com");
  EXPECT_EQ(requests[0].body, R"({"username":"svc","password":"p\"a\\ss"})");
  // The key is never kept anywhere.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.home())) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(testsupport::ReadFile(entry.path()).find(key), std::string::npos) << entry.path();
    }
  }
}

TEST_F(ApiMgmtTest, CreateFailures) {
  // A JSON array is valid JSON but not the expected object. The error goes to standard output and
  // the status stays 0, unlike the missing flag below, which gives status 1 and writes to standard
  // error.
  platform_.On("POST", kCredentialsPath, FakeResponse{200, "[1]"});
  auto bad = Run({"create", "amc", "-u", "a", "-p", "b"});
  EXPECT_EQ(bad.status, 0);
  EXPECT_TRUE(bad.out.starts_with("Error unmarshalling json: ")) << bad.out;

  auto missing = Run({"create", "amc", "-u", "a"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.starts_with("Error: required flag(s) \"password\" not set\n"));
}

TEST_F(ApiMgmtTest, DeleteUsesOnePathSegmentAndNoLineBreak) {
  // The username a/b?c d has to be encoded: a bare slash would start another path segment and a
  // bare question mark would start the query.
  platform_.On("DELETE", std::string(kCredentialsPath) + "/a%2Fb%3Fc%20d", FakeResponse{204, ""});
  auto result = Run({"delete", "amc", "--username", "a/b?c d"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "User: a/b?c d deleted");
  auto requests = platform_.RequestsWithoutVersionChecks();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, "environment=prod&lumetra-ctl-email=user%40example.com");

  // A refused deletion still exits with 0, so the message is what tells it apart from success.
  platform_.On("DELETE", std::string(kCredentialsPath) + "/x", FakeResponse{404, "{}"});
  auto failed = Run({"delete", "amc", "-u", "x"});
  EXPECT_EQ(failed.status, 0);
  EXPECT_EQ(failed.out,
            "Ops! Looks like something went wrong, please check parameters and connection stats\n");
}

TEST_F(ApiMgmtTest, UrlAsTableAndAsItsOwnObject) {
  platform_.On("GET", "/design/realms/realm-a/api-management/url",
               FakeResponse{200, R"({"apiv1url":"https://api.example/v1?a=1&b=<2>"})"});
  auto table = Run({"get", "amu"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out, "API-URL\n---\nhttps://api.example/v1?a=1&b=<2>\n");
  auto json = Run({"get", "api-mgmt-url", "-o"});
  EXPECT_EQ(json.out,
            "{\n  \"ApiUrl\": \"https://api.example/v1?a=1\\u0026b=\\u003c2\\u003e\"\n}\n");
  EXPECT_EQ(platform_.RequestsWithoutVersionChecks()[0].query,
            "environment=prod&lumetra-ctl-email=user%40example.com");
}

TEST_F(ApiMgmtTest, ListingPagesFromThePageIndex) {
  // Pages in the query count from 0, so page=2 is the third page, the one answered with an empty
  // list.
  platform_.On("GET", kCredentialsPath, [](const RecordedRequest& r) {
    if (r.query.find("page=2") != std::string::npos) {
      return FakeResponse{200, R"({"content":[],"totalPages":3})"};
    }
    return FakeResponse{
        200, R"({"content":[{"username":"svc","creationDate":"2024-01-02"}],"totalPages":3})"};
  });
  // --page counts from 1, so 2 is sent as page=1. The two 's' keys then request page=2 and page=3,
  // and the blank in the search text is sent as a plus sign.
  auto result = Run({"get", "amc", "--page", "2", "-u", "s v"}, "s\ns\nq\n");
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> queries;
  for (const RecordedRequest& r : platform_.RequestsWithoutVersionChecks()) {
    queries.push_back(r.query);
  }
  // Page 3 answers with nothing: it reports 0 pages, so moving on is still possible.
  EXPECT_EQ(queries,
            (std::vector<std::string>{
                "environment=prod&lumetra-ctl-email=user%40example.com&page=1&search=s+v",
                "environment=prod&lumetra-ctl-email=user%40example.com&page=2&search=s+v",
                "environment=prod&lumetra-ctl-email=user%40example.com&page=3&search=s+v"}));
  EXPECT_TRUE(
      result.out.starts_with("USERNAME   CREATED-AT\n---        ---\nsvc        2024-01-02\n"
                             "\n2/3\n" +
                             std::string(kPrompt)))
      << result.out;
  EXPECT_NE(result.out.find("No credentials found\n\n3/0\n"), std::string::npos) << result.out;
}

TEST_F(ApiMgmtTest, ListingStopsAtTheFirstAndLastOfTheReportedPages) {
  platform_.On("GET", kCredentialsPath,
               FakeResponse{200, R"({"content":[{"username":"svc","creationDate":"d"}],)"
                                 R"("totalPages":3})"});
  // previous on the first page, next twice to the third, next on the last page, quit
  auto result = Run({"get", "amc"}, "a\ns\ns\ns\nq\n");
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> pages;
  for (const RecordedRequest& r : platform_.RequestsWithoutVersionChecks()) {
    std::size_t at = r.query.find("page=");
    ASSERT_NE(at, std::string::npos) << r.query;
    // Skips the five characters of "page=" and reads up to the next '&'. Without one, the length
    // is still large enough for substr to run to the end.
    pages.push_back(r.query.substr(at + 5, r.query.find('&', at) - at - 5));
  }
  // A move that is blocked fetches the same page again, so 'a' repeats 0 and the last 's' repeats
  // 2.
  EXPECT_EQ(pages, (std::vector<std::string>{"0", "0", "1", "2", "2"}));
}

// The largest page number: "next" stays on it (no page number past the largest, no overflow in
// the counter or in the last-page test), however many pages the platform reports.
TEST_F(ApiMgmtTest, ListingAtTheLargestPageNumberStaysThere) {
  // The totals lie below the page number, equal to it, and at the smallest signed 64-bit value,
  // where subtracting 1 would overflow.
  for (const char* total : {"1", "9223372036854775807", "-9223372036854775808"}) {
    SCOPED_TRACE(total);
    // A new platform for each total keeps the recorded requests separate. The account and the host
    // variable must then point to its address, which is why the fixture's Run is not used here.
    FakePlatform platform;
    platform.On("GET", kCredentialsPath,
                FakeResponse{200, R"({"content":[{"username":"svc","creationDate":"d"}],)"
                                  R"("totalPages":)" +
                                      std::string(total) + "}"});
    home_.WriteDefaultAccount(platform.url());
    testsupport::RunOptions options = home_.Options({{"LUMETRACTL_API_HOST", platform.url()}});
    options.stdin_text = "s\ns\nq\n";
    auto result =
        testsupport::RunLumetractl({"get", "amc", "--page", "9223372036854775807"}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> queries;
    for (const RecordedRequest& r : platform.RequestsWithoutVersionChecks()) {
      queries.push_back(r.query);
    }
    // One request for the start and one for each 's', all with the largest number minus 1 because
    // the query counts from 0.
    EXPECT_EQ(queries,
              std::vector<std::string>(3,
                                       "environment=prod&lumetra-ctl-email=user%40example.com"
                                       "&page=9223372036854775806&search="));
    const std::string counter = "\n9223372036854775807/" + std::string(total) + "\n";
    std::size_t counters = 0;
    for (std::size_t at = result.out.find(counter); at != std::string::npos;
         at = result.out.find(counter, at + 1)) {
      ++counters;
    }
    EXPECT_EQ(counters, 3u) << result.out;
  }
}

TEST_F(ApiMgmtTest, ListingJsonAndFailures) {
  // The output sorts the keys, so content precedes totalPages although the answer has them the
  // other way round, and the field b is kept.
  platform_.On("GET", kCredentialsPath,
               FakeResponse{200, R"({"totalPages":1,"content":[{"username":"u","b":1.5}]})"});
  auto json = Run({"get", "amc", "-o"}, "q\n");
  EXPECT_EQ(json.status, 0);
  EXPECT_TRUE(json.out.starts_with(R"({
  "content": [
    {
      "b": 1.5,
      "username": "u"
    }
  ],
  "totalPages": 1
}
)")) << json.out;

  // From here on, each new answer for the same path has to take over from the previous one.
  platform_.On("GET", kCredentialsPath, FakeResponse{200, R"({"content":[]})"});
  // An empty list gives the plain message even with -o, and the missing totalPages shows as 0.
  auto empty_json = Run({"get", "amc", "-o"}, "q\n");
  EXPECT_TRUE(empty_json.out.starts_with("No credentials found\n\n1/0\n")) << empty_json.out;

  platform_.On("GET", kCredentialsPath, FakeResponse{200, R"({"content":"x"})"});
  auto bad = Run({"get", "amc"}, "q\n");
  EXPECT_EQ(bad.status, 0);
  EXPECT_TRUE(bad.out.starts_with("Error unmarshalling json: ")) << bad.out;

  // The message from the error body is the whole output: no prompt follows, and the status is 1.
  platform_.On("GET", kCredentialsPath, FakeResponse{500, R"({"message":"down"})"});
  auto failed = Run({"get", "amc"}, "q\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "down\n");

  // The 500 answer is still registered, so getting this text instead of "down" shows that the size
  // is rejected first.
  auto size = Run({"get", "amc", "--size", "0"}, "q\n");
  EXPECT_EQ(size.status, 1);
  EXPECT_EQ(size.out, "size must be greater than or equal to 1, got 0\n");
}

}  // namespace
