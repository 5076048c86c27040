/*
 * Runs the migration on configuration directories in many starting states and compares what is
 * left on disk. A table drives the main test: it writes the version and account files of one row,
 * calls UpdateConfigStructure, checks the error, the output and the files, then runs it again to
 * see that nothing more changes. Further tests cover a missing directory, the numbering of missing
 * auth IDs and the reading of the version file. They all work in a temporary directory, and a
 * Context, where one is needed, prints to string streams.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/migration.h"
#include "config/store.h"
#include "support/temp_dir.h"

namespace lumetra::config {
namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr const char* kVersion2 = "{\n \"version\": \"2.0\"\n}";
// Expected once from EnsureAllConfigsHaveAuthId when it fills a gap; UpdateConfigStructure fills
// gaps without printing it.
constexpr const char* kEnsured = "Ensured all configurations have a unique auth ID\n";

// One starting state and its expected end. An absent optional and an empty string differ: the
// first means no file, the second a file of zero bytes.
struct MigrationCase {
  const char* name;
  std::optional<std::string> version;   // .config_version before the run; nullopt: absent
  std::optional<std::string> accounts;  // config.json before the run; nullopt: absent
  // config.json after the run (compared as JSON); nullopt: byte for byte as before
  std::optional<std::string> expected_accounts;
  std::optional<std::string> expected_version;  // nullopt: absent after the run
  // Only the start of the message is fixed, since the JSON library's own text follows it.
  std::string error_prefix;                     // empty: no error
  // Compared exactly; every row expects silence, even those in which IDs are added.
  std::string out;
};

// Without a usable version file the content decides the layout. A record with realmName is
// converted as the old one, where the position gives the ID: the second record becomes account-1.
// If accountId and currentRealm stand beside realmName, the record is a later one: realmName is
// dropped and availableRealms stays null. In later layouts a missing ID takes the number after the
// highest, so account-6 follows account-5.
const MigrationCase kCases[] = {
    {"empty directory gets the version file only", std::nullopt, std::nullopt, std::nullopt,
     kVersion2, "", ""},
    {"intermediate layout: accountId becomes authId, the next number follows it", kVersion2,
     R"([{"jwt":"a","active":true,"accountId":"account-5","availableRealms":["r"],"currentRealm":"r"},
         {"jwt":"b","availableRealms":null,"currentRealm":"s"}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":true,
          "authId":"account-5","availableRealms":["r"],"currentRealm":"r"},
         {"jwt":"b","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-6","availableRealms":null,"currentRealm":"s"}])",
     kVersion2, "", ""},
    {"missing authId next to account-2 gets account-3, silently", kVersion2,
     R"([{"jwt":"a","authId":"account-2"},{"jwt":"b","email":"x@y"}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-2","availableRealms":null,"currentRealm":""},
         {"jwt":"b","apikey":"","email":"x@y","timestamp":0,"endpoint":"","active":false,
          "authId":"account-3","availableRealms":null,"currentRealm":""}])",
     kVersion2, "", ""},
    {"null becomes an empty list and unknown members are dropped", kVersion2, "null", "[]",
     kVersion2, "", ""},
    {"version 1.0 with the old layout is converted", R"({"version":"1.0"})",
     R"([{"jwt":"a","apikey":"k","email":"e","timestamp":5,"endpoint":"u","realmName":"r0","current":false},
         {"jwt":"b","apikey":"l","email":"f","timestamp":6,"endpoint":"v","realmName":"r1","current":true}])",
     R"([{"jwt":"a","apikey":"k","email":"e","timestamp":5,"endpoint":"u","active":false,
          "authId":"account-0","availableRealms":["r0"],"currentRealm":"r0"},
         {"jwt":"b","apikey":"l","email":"f","timestamp":6,"endpoint":"v","active":true,
          "authId":"account-1","availableRealms":["r1"],"currentRealm":"r1"}])",
     kVersion2, "", ""},
    {"old layout without a version file keeps realms and the active mark", std::nullopt,
     R"([{"jwt":"a","realmName":"r0","current":false},{"jwt":"b","RealmName":"r1","current":true}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-0","availableRealms":["r0"],"currentRealm":"r0"},
         {"jwt":"b","apikey":"","email":"","timestamp":0,"endpoint":"","active":true,
          "authId":"account-1","availableRealms":["r1"],"currentRealm":"r1"}])",
     kVersion2, "", ""},
    {"intermediate layout without a version file is not taken for the old one", std::nullopt,
     R"([{"jwt":"a","accountId":"account-1","realmName":"r0","currentRealm":"r0"}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-1","availableRealms":null,"currentRealm":"r0"}])",
     kVersion2, "", ""},
    {"unreadable version file beside a later layout keeps realms", "{\"vers",
     R"([{"jwt":"a","active":true,"authId":"account-4","availableRealms":["r"],"currentRealm":"r"}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":true,
          "authId":"account-4","availableRealms":["r"],"currentRealm":"r"}])",
     kVersion2, "", ""},
    {"version 1.0 without an account file is rewritten", R"({"version":"1.0"})", std::nullopt,
     std::nullopt, kVersion2, "", ""},
    {"version 1.0 and an empty list", R"({"version":"1.0"})", "[]", "[]", kVersion2, "", ""},
    {"zero-byte account file is left alone", kVersion2, "", std::nullopt, kVersion2,
     "failed to migrate from accountId to authId: Error parsing config file: ", ""},
    {"account file that is not JSON is left alone, version file written", std::nullopt, "jwt=abc",
     std::nullopt, kVersion2,
     "failed to migrate from accountId to authId: Error parsing config file: ", ""},
    {"wrongly typed member is left alone", kVersion2, R"([{"jwt":1,"realmName":"r"}])",
     std::nullopt, kVersion2,
     "failed to migrate from accountId to authId: Error parsing config file: ", ""},
    {"version 1.0 and a file that is not JSON", R"({"version":"1.0"})", "[{", std::nullopt,
     R"({"version":"1.0"})", "Error parsing config file: ", ""},
    {"version 1.0 and an old record of the wrong type", R"({"version":"1.0"})",
     R"([{"realmName":5}])", std::nullopt, R"({"version":"1.0"})",
     "Error parsing old config file: ", ""},
};

// Carries nothing but the parameter type; each row of the table becomes a test of its own with its
// own directory.
class MigrationTest : public ::testing::TestWithParam<MigrationCase> {};

TEST_P(MigrationTest, BringsTheFileToTheCurrentLayout) {
  const MigrationCase& c = GetParam();
  TempDir temp;
  const std::string dir = temp.path() + "/";
  // Tests for presence, not for emptiness, so a row with "" still creates a zero-byte file.
  if (c.version) WriteFile(dir + ".config_version", *c.version);
  if (c.accounts) WriteFile(dir + "config.json", *c.accounts);

  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = Context(out, err, in).WithConfigDir(dir);
  MaybeError failed = UpdateConfigStructure(ctx);

  if (c.error_prefix.empty()) {
    // The streamed message is evaluated only when the expectation fails, so an empty `failed` is
    // not dereferenced.
    EXPECT_FALSE(failed) << failed->message();
  } else {
    // Has to stop the test here, because the next lines read the message.
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message().substr(0, c.error_prefix.size()), c.error_prefix)
        << failed->message();
    // The message must be longer than its prefix, so a cause follows the final colon.
    EXPECT_GT(failed->message().size(), c.error_prefix.size()) << "the cause is missing";
  }
  EXPECT_EQ(out.str(), c.out);
  EXPECT_EQ(err.str(), "");

  if (c.expected_version) {
    // Checked after errors too. An account file that does not parse keeps version 1.0 in place if
    // that was recorded, but where no version file existed, 2.0 is written before the parse error
    // comes up.
    EXPECT_EQ(ReadFile(dir + ".config_version"), *c.expected_version);
  } else {
    EXPECT_FALSE(FileExists(dir + ".config_version"));
  }
  // Three outcomes are told apart: an account file that did not exist must not be created, one
  // without an expected result must keep its exact bytes, and any other is compared as JSON.
  if (!c.accounts) {
    EXPECT_FALSE(FileExists(dir + "config.json"));
  } else if (!c.expected_accounts) {
    EXPECT_EQ(ReadFile(dir + "config.json"), *c.accounts);
  } else {
    std::string written = ReadFile(dir + "config.json");
    // ordered_json keeps the members in file order and compares them in that order, so the order
    // of the keys is checked while white space is not.
    EXPECT_EQ(nlohmann::ordered_json::parse(written),
              nlohmann::ordered_json::parse(*c.expected_accounts))
        << written;
  }
  // Lists the whole directory, so that a temporary file left over from a write would be noticed.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    names.push_back(entry.path().filename().string());
  }
  for (const std::string& name : names) {
    EXPECT_TRUE(name == "config.json" || name == ".config_version") << "left behind: " << name;
  }

  // Once at the current layout, another run changes nothing and says nothing.
  if (!failed && c.expected_version) {
    std::string before = ReadFile(dir + "config.json");
    std::ostringstream again;
    // Gets an output stream of its own, so that the check for silence covers the second run alone.
    Context next = Context(again, err, in).WithConfigDir(dir);
    EXPECT_FALSE(UpdateConfigStructure(next));
    EXPECT_EQ(again.str(), "");
    EXPECT_EQ(ReadFile(dir + "config.json"), before);
  }
}

// The rows are named after their description, which makes a failing one easy to find in the test
// report.
INSTANTIATE_TEST_SUITE_P(Layouts, MigrationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MigrationCase>& info) {
                           std::string name = info.param.name;
                           // Test names may hold only letters, digits and underscores: "version
                           // 1.0 and an empty list" turns into version_1_0_and_an_empty_list. They
                           // must also be unique, so two descriptions may not differ in
                           // punctuation alone.
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char ch) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char may have.
                                 return !std::isalnum(static_cast<unsigned char>(ch));
                               },
                               '_');
                           return name;
                         });

TEST(MigrationFailureTest, MissingDirectoryIsReportedAndNotCreated) {
  TempDir temp;
  const std::string dir = temp.path() + "/absent/";
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = Context(out, err, in).WithConfigDir(dir);
  MaybeError failed = UpdateConfigStructure(ctx);
  ASSERT_TRUE(failed);
  // The directory has no version file, so creating one is the step that fails, and the message
  // names its path.
  EXPECT_EQ(failed->message(), "Failed to create version file: open " + VersionFilePath(dir) +
                                   ": no such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(EnsureAuthIdTest, FillsGapsAfterTheHighestNumberAndSaysSo) {
  TempDir temp;
  const std::string dir = temp.path() + "/";
  // The highest number in use is 1 and "x" has none. The second record therefore takes account-2,
  // and the fourth, whose empty ID counts as missing, takes account-3.
  WriteFile(dir + "config.json",
            R"([{"authId":"account-1"},{"jwt":"b"},{"authId":"x"},{"authId":""}])");
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = Context(out, err, in).WithConfigDir(dir);
  ASSERT_FALSE(EnsureAllConfigsHaveAuthId(ctx));
  EXPECT_EQ(out.str(), kEnsured);
  std::vector<std::string> ids;
  for (const Configuration& account : ReadAccounts(dir)) ids.push_back(account.auth_id);
  // The list also shows that the order of the records and the stored IDs are kept.
  EXPECT_EQ(ids, (std::vector<std::string>{"account-1", "account-2", "x", "account-3"}));

  std::string before = ReadFile(dir + "config.json");
  // The same context is used again and `out` still holds the first message, so an unchanged text
  // means that the second call printed nothing.
  ASSERT_FALSE(EnsureAllConfigsHaveAuthId(ctx));
  EXPECT_EQ(out.str(), kEnsured) << "nothing to add: nothing printed";
  EXPECT_EQ(ReadFile(dir + "config.json"), before);
}

// Past the largest number the gaps take the lowest numbers not in use, never a stored ID.
TEST(EnsureAuthIdTest, AtTheLargestNumberTakesTheLowestFreeOnes) {
  TempDir temp;
  const std::string dir = temp.path() + "/";
  // The first number is the largest signed 64-bit value, so there is no number after it. The three
  // gaps take 1, 3 and 4, because 0 and 2 are in use, and 2 is skipped although it is stored
  // further down the list.
  WriteFile(dir + "config.json",
            R"([{"authId":"account-9223372036854775807"},{"jwt":"b"},{"authId":"account-0"},)"
            R"({"jwt":"d"},{"authId":"account-2"},{"jwt":"f"}])");
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = Context(out, err, in).WithConfigDir(dir);
  ASSERT_FALSE(EnsureAllConfigsHaveAuthId(ctx));
  std::vector<std::string> ids;
  for (const Configuration& account : ReadAccounts(dir)) ids.push_back(account.auth_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"account-9223372036854775807", "account-1", "account-0",
                                           "account-3", "account-2", "account-4"}));
}

TEST(EnsureAuthIdTest, MissingFileIsNoError) {
  TempDir temp;
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = Context(out, err, in).WithConfigDir(temp.path() + "/");
  // With no account file there is nothing to fill in or convert: both calls succeed, and neither
  // may create the file.
  EXPECT_FALSE(EnsureAllConfigsHaveAuthId(ctx));
  EXPECT_FALSE(migrateAccountIdToAuthId(ctx.config_dir));
  // A missing version file reads as an empty version, not as an error.
  EXPECT_EQ(getCurrentVersion(ctx.config_dir), "");
  EXPECT_FALSE(FileExists(temp.File("config.json")));
}

TEST(VersionFileTest, ReadsTheVersionMemberOnly) {
  TempDir temp;
  const std::string dir = temp.path() + "/";
  // The key is found in another letter case too. An array, a number in place of a string, zero
  // bytes and an object without the member all give an empty version.
  const std::pair<std::string, std::string> cases[] = {
      {kVersion2, "2.0"}, {R"({"Version":"1.0"})", "1.0"},
      {"[]", ""},         {R"({"version":2})", ""},
      {"", ""},           {"{}", ""},
  };
  for (const auto& [content, version] : cases) {
    WriteFile(dir + ".config_version", content);
    EXPECT_EQ(getCurrentVersion(dir), version) << content;
  }
  // The file holds "{}" from the last case, so this replaces an existing file rather than creating
  // one.
  ASSERT_FALSE(updateVersionFile(dir));
  EXPECT_EQ(ReadFile(dir + ".config_version"), kVersion2);
}

}  // namespace
}  // namespace lumetra::config
