// `get realm` through the built binary against the fake platform.
#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RunResult;

constexpr const char* kRealmPath = "/design/realms/realm-a";

class RealmTest : public testsupport::FakePlatformTest {};

TEST_F(RealmTest, TableAndAlias) {
  platform_.On("GET", kRealmPath,
               FakeResponse{200, R"({"id": "3f2a", "name": "Produção", "description": "",
                                     "companyName": "ACME", "licenseTotal": 0})"});
  // Widths count characters, not bytes: "Produção" is 8 characters in 10 bytes, and the second
  // column starts 8 + 3 = 11 characters in. The empty description becomes "-", while a license
  // total of 0 is printed as 0.
  const char* kExpected =
      "REALM      REALM-ID   DESCRIPTION   LICENSE\n"
      "---        ---        ---           ---\n"
      "Produção   3f2a       -             0\n";
  // The plural is an alias, and words after the command are ignored without an error.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"get", "realm"}, {"get", "realms"}, {"get", "realm", "ignored", "words"}}) {
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kExpected) << args[1];
    EXPECT_EQ(result.err, "");
  }
  for (const auto& request : platform_.RequestsWithoutVersionChecks()) {
    EXPECT_EQ(request.path, kRealmPath);
    EXPECT_EQ(request.query, "lumetra-ctl-email=user%40example.com");
  }
}

TEST_F(RealmTest, JsonPrintsTheWholeAnswer) {
  platform_.On("GET", kRealmPath,
               FakeResponse{200, R"({"name": "A<B", "licenseTotal": 12, "id": "r",
                                     "companyName": "ACME", "extra": {"z": 1.5, "a": null}})"});
  for (const char* flag : {"-o", "--output"}) {
    RunResult result = Run({"get", "realm", flag});
    EXPECT_EQ(result.status, 0) << result.err;
    // Fields the table has no column for are kept, including nulls, and keys are sorted at each
    // level, nested objects too.
    EXPECT_EQ(result.out,
              "{\n"
              "  \"companyName\": \"ACME\",\n"
              "  \"extra\": {\n"
              "    \"a\": null,\n"
              "    \"z\": 1.5\n"
              "  },\n"
              "  \"id\": \"r\",\n"
              "  \"licenseTotal\": 12,\n"
              "  \"name\": \"A\\u003cB\"\n"
              "}\n")
        << flag;
  }
}

TEST_F(RealmTest, StringLicenceFailsTheTableButNotJson) {
  platform_.On("GET", kRealmPath, FakeResponse{200, R"({"name": "A", "licenseTotal": "7"})"});
  RunResult table = Run({"get", "realm"});
  EXPECT_EQ(table.status, 0);
  // `rfind(text, 0) == 0` tests that the output starts with the text; what follows is left open.
  EXPECT_EQ(table.out.rfind("Error unmarshaling realm: ", 0), 0u) << table.out;
  // The first newline is also the last character, so the error takes exactly one line.
  EXPECT_EQ(table.out.find('\n'), table.out.size() - 1) << table.out;

  // JSON mode does not require a numeric license total, so the string "7" is printed as it came.
  RunResult json = Run({"get", "realm", "-o"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, "{\n  \"licenseTotal\": \"7\",\n  \"name\": \"A\"\n}\n");
}

TEST_F(RealmTest, InvalidJsonInBothModes) {
  // Unlike a field of the wrong type, a body that does not parse fails in JSON mode as well.
  platform_.On("GET", kRealmPath, FakeResponse{200, "not json", "text/plain"});
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"get", "realm"}, {"get", "realm", "-o"}}) {
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Error unmarshaling realm: ", 0), 0u) << result.out;
  }
}

TEST_F(RealmTest, NoAccount) {
  // An accounts file holding `null` counts as having no account.
  home_.WriteAccounts("null");
  RunResult result = Run({"get", "realm"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "No configuration found, please configure the credentials with the command: "
            "lumetractl config set\n");
  // Looks at the full request log, so a version check would fail this too.
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(RealmTest, HiddenFromTheGetHelp) {
  RunResult help = Run({"get", "--help"});
  EXPECT_EQ(help.status, 0);
  // Confirms that the command list was printed; without it, the search below would pass on any
  // unrelated output.
  EXPECT_NE(help.out.find("Available Commands:"), std::string::npos) << help.out;
  // The surrounding spaces match a list entry, not the word inside other help text. The command
  // still runs, as the tests above show.
  EXPECT_EQ(help.out.find("  realm "), std::string::npos) << help.out;
}

}  // namespace
