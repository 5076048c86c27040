/*
 * Runs the `get project` and `create project` commands against a fake platform and compares the
 * exit status, the printed text and the requests the platform recorded. A test that needs an
 * answer registers it with `platform_.On` for a method and path, then calls `Run`, then reads
 * `Requests()`, so the registration has to come before the run. Expected tables are built with
 * `Line` from a width worked out by hand, while JSON output is compared byte for byte. Some tests
 * loop over several answers for one route, registering the next one before each run.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;
using testsupport::RunResult;

constexpr const char* kProjectsPath = "/design/realms/realm-a/projects";
constexpr const char* kEmail = "lumetra-ctl-email=user%40example.com";

// One table line: every cell but the last filled with spaces to its column's width (cells here
// are ASCII, so bytes are characters).
std::string Line(const std::string& id, const std::string& name, std::size_t width) {
  return id + std::string(width - id.size(), ' ') + name + "\n";
}

class ProjectsTest : public testsupport::FakePlatformTest {};

// Each object pairs an id and a name of different JSON kinds, so one table covers numbers,
// booleans, null, arrays, objects, an empty string and a missing key.
const std::string kMixedProjects =
    R"([{"id":1000000,"name":1.5},{"id":1e21,"name":1e-7},{"id":true,"name":false},)"
    R"({"id":null,"name":[1,"x",true,null]},{"id":{"b":{"c":"d"},"a":1},"name":""},)"
    R"({"id":0,"name":[]},{"id":"p1","extra":12345678901234567890}])";

TEST_F(ProjectsTest, TableCellsUseThePlainTextForms) {
  platform_.On("GET", kProjectsPath, FakeResponse{200, kMixedProjects});
  RunResult result = Run({"get", "project"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The widest ID cell has 19 characters and three spaces separate the columns, so 19 + 3 = 22. A
  // longer id in the data would need a larger width here.
  const std::size_t w = 22;  // "map[a:1 b:map[c:d]]" has 19 characters
  // Null, a missing key, an empty string and the number 0 show as "-", but `false` and an empty
  // array keep their own text. Object keys come out sorted: "b" precedes "a" in the answer and
  // follows it in the cell.
  EXPECT_EQ(result.out, Line("ID", "NAME", w) + Line("---", "---", w) + Line("1e+06", "1.5", w) +
                            Line("1e+21", "1e-07", w) + Line("true", "false", w) +
                            Line("-", "[1 x true <nil>]", w) + Line("map[a:1 b:map[c:d]]", "-", w) +
                            Line("-", "[]", w) + Line("p1", "-", w));
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, kProjectsPath);
  EXPECT_EQ(requests[0].query, kEmail);
}

TEST_F(ProjectsTest, JsonModePrintsTheListWithSortedKeys) {
  platform_.On("GET", kProjectsPath,
               FakeResponse{200, R"([{"name":"A","id":"p1","n":1e21,"m":1e-7,"k":1000000,)"
                                 R"("big":12345678901234567890,"tags":["<x>"]}])"});
  RunResult result = Run({"get", "projects", "-o"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Numbers pass through a double: 12345678901234567890 comes out as 12345678901234567000. 1000000
  // stays in plain digits here, while the table prints the same value as 1e+06.
  EXPECT_EQ(result.out,
            "[\n"
            "  {\n"
            "    \"big\": 12345678901234567000,\n"
            "    \"id\": \"p1\",\n"
            "    \"k\": 1000000,\n"
            "    \"m\": 1e-7,\n"
            "    \"n\": 1e+21,\n"
            "    \"name\": \"A\",\n"
            "    \"tags\": [\n"
            "      \"\\u003cx\\u003e\"\n"
            "    ]\n"
            "  }\n"
            "]\n");
}

TEST_F(ProjectsTest, NoProjectsAvailableAlsoInJsonMode) {
  for (const char* body : {"[]", "{}", "null", "<html>"}) {
    platform_.On("GET", kProjectsPath, FakeResponse{200, body});
    // An empty `--name=` counts as no name, so the run asks for the list instead of looking up one
    // project.
    for (const char* flag : {"--name=", "-o"}) {
      RunResult result = Run({"get", "project", flag});
      EXPECT_EQ(result.status, 0) << body;
      EXPECT_EQ(result.out, "No projects available\n") << body << " " << flag;
    }
  }
}

TEST_F(ProjectsTest, LookupByNameSendsTheNameAsOnePathSegment) {
  // The slash, question mark and hash must be encoded or they would end the segment or the path.
  // The two UTF-8 bytes of the last letter are encoded one by one, as %C3%A9.
  const std::string path = std::string(kProjectsPath) + "/team%20a%2Fb%3Fc%23%26%2B%C3%A9";
  platform_.On("GET", path, FakeResponse{200, R"({"name":"team a","id":"p-9","size":2.5})"});
  RunResult table = Run({"get", "project", "--name", "team a/b?c#&+\xC3\xA9"});
  EXPECT_EQ(table.status, 0) << table.err;
  // "p-9" has 3 characters, and 3 more for the gap give the width 6.
  EXPECT_EQ(table.out, Line("ID", "NAME", 6) + Line("---", "---", 6) + Line("p-9", "team a", 6));

  RunResult json = Run({"get", "project", "-n", "team a/b?c#&+\xC3\xA9", "-o"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, "{\n  \"id\": \"p-9\",\n  \"name\": \"team a\",\n  \"size\": 2.5\n}\n");

  auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const RecordedRequest& r : requests) {
    EXPECT_EQ(r.path, path);
    EXPECT_EQ(r.query, kEmail);
  }
}

TEST_F(ProjectsTest, LookupFailures) {
  const std::string path = std::string(kProjectsPath) + "/ghost";
  struct Case {
    int status;
    std::string body;
    std::string out;
  };
  // A 200 without a usable project object counts as not found. A 404 prints the platform's own
  // message, and a 500 with an empty body falls back to the general text.
  const Case cases[] = {
      {200, "{}", "Project not found\n"},
      {200, "[1]", "Project not found\n"},
      {200, "", "Project not found\n"},
      {404, R"({"message":"Project ghost not found"})", "Project ghost not found\n"},
      {500, "",
       "Ops! Looks like something went wrong, please check parameters and connection "
       "stats\n"},
  };
  for (const Case& c : cases) {
    platform_.On("GET", path, FakeResponse{c.status, c.body});
    // `-o=false` switches JSON off explicitly, so both modes must give the same failure text.
    for (const char* flag : {"-o", "-o=false"}) {
      RunResult result = Run({"get", "project", "-n", "ghost", flag});
      EXPECT_EQ(result.status, 0) << c.body;
      EXPECT_EQ(result.out, c.out) << c.body << " " << flag;
    }
  }
}

TEST_F(ProjectsTest, CreationSendsTheBodyAndPrintsTheTypedName) {
  platform_.On("POST", kProjectsPath,
               FakeResponse{201, R"({"id":"p-1","name":"normalised by the platform"})"});
  const std::string description = "say \"hi\" \\ path\\to <b> & caf\xC3\xA9";
  RunResult result = Run({"create", "project", "-n", "My  Project", "-d", description});
  EXPECT_EQ(result.status, 0) << result.err;
  // The name is echoed as typed, with its two spaces, and not as the platform's answer spells it.
  EXPECT_EQ(result.out, "Project My  Project created\n");
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, kProjectsPath);
  EXPECT_EQ(requests[0].query, kEmail);
  // The literal changes from raw to ordinary halfway because `\xC3\xA9` is not interpreted inside
  // a raw string. The comparison also fixes the key order, and the owner is the account's email.
  EXPECT_EQ(requests[0].body,
            R"({"name":"My  Project","description":"say \"hi\" \\ path\\to \u003cb\u003e )"
            "\\u0026 caf\xC3\xA9\",\"allowAllUsers\":true,\"owner\":\"user@example.com\"}");
  // Parsing the body shows that the escapes change only its spelling: the description comes back
  // unchanged.
  EXPECT_EQ(nlohmann::json::parse(requests[0].body)["description"], description);
}

TEST_F(ProjectsTest, CreationAnsweredWithoutAnIdPrintsNothing) {
  for (const char* body : {"{}", R"({"id":null})", "", "[]", "<html>"}) {
    platform_.On("POST", kProjectsPath, FakeResponse{200, body});
    // An empty description is accepted because the flag itself is present; leaving the flag out is
    // what ends with status 1 in the next test.
    RunResult result = Run({"create", "projects", "--name", "p", "--description", ""});
    EXPECT_EQ(result.status, 0) << body;
    EXPECT_EQ(result.out, "") << body;
  }
}

TEST_F(ProjectsTest, CreationNeedsNameAndDescription) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"create", "project", "-n", "p"},
        std::vector<std::string>{"create", "project", "-d", "x"},
        std::vector<std::string>{"create", "project"}}) {
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 1) << testing::PrintToString(args);
    EXPECT_NE(result.err.find("required flag"), std::string::npos) << result.err;
  }
  // The flags are checked before anything is sent, so none of the three runs reaches the platform.
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
