/*
 * Exercises the account file from both ends and then the start-up path built on it. WriteAccounts
 * and ReadAccounts work on the fixture's temporary directory. UpdateConfigStructure loads the
 * list, CheckConfigIsList picks the active account from it, LoadConfig puts that account into the
 * context, and CheckIfConfigExists throws RunEnded when the context has none. A MaybeError
 * converts to true when it holds an error, so ASSERT_FALSE around a write means that the write
 * succeeded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_ended.h"
#include "config/migration.h"
#include "config/store.h"
#include "config_store_fixture.h"
#include "support/temp_dir.h"
#include "util/files.h"

namespace lumetra::config {
namespace {

using store_testing::Account;
using store_testing::StoreTest;
using testsupport::ReadFile;
using testsupport::WriteFile;

TEST_F(StoreTest, WritesTheAccountFileForm) {
  Configuration bare;
  bare.email = "a<b>&c";
  ASSERT_FALSE(WriteAccounts(dir(), {Account("account-0", true), bare}));
  EXPECT_EQ(ReadFile(file()), R"([
 {
  "jwt": "jwt-account-0",
  "apikey": "key-account-0",
  "email": "account-0@example.com",
  "timestamp": 1700000000,
  "endpoint": "https://api.example.com",
  "active": true,
  "authId": "account-0",
  "availableRealms": [
   "r1",
   "r2"
  ],
  "currentRealm": "r1"
 },
 {
  "jwt": "",
  "apikey": "",
  "email": "a\u003cb\u003e\u0026c",
  "timestamp": 0,
  "endpoint": "",
  "active": false,
  "availableRealms": null,
  "currentRealm": ""
 }
])");
  // An empty list replaces the two accounts with "[]" rather than removing the file or writing
  // null.
  ASSERT_FALSE(WriteAccounts(dir(), {}));
  EXPECT_EQ(ReadFile(file()), "[]");
}

TEST_F(StoreTest, ReadsWhatItWrites) {
  std::vector<Configuration> written = {Account("account-0", true), Account("x")};
  // With the realms unset, the second account takes the null form of availableRealms through the
  // file, while the first takes the list form.
  written[1].available_realms.reset();
  ASSERT_FALSE(WriteAccounts(dir(), written));
  std::vector<Configuration> read = ReadAccounts(dir());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].ToJson(), written[0].ToJson());
  EXPECT_EQ(read[1].ToJson(), written[1].ToJson());
}

TEST_F(StoreTest, ReadingMatchesKeysIgnoringCaseAndSkipsUnknownMembers) {
  // The keys differ in case from the written jwt, apikey and currentRealm. A list of realms that
  // is absent from the file reads as unset, not as an error.
  WriteFile(file(), R"([{"JWT":"t","ApiKey":"k","currentrealm":"r","other":1,"active":true}])");
  std::vector<Configuration> read = ReadAccounts(dir());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].jwt, "t");
  EXPECT_EQ(read[0].apikey, "k");
  EXPECT_EQ(read[0].current_realm, "r");
  EXPECT_TRUE(read[0].active);
  EXPECT_FALSE(read[0].available_realms.has_value());
}

TEST_F(StoreTest, ContentThatIsNoListOfAccountsReadsAsNoAccount) {
  // The cases run from no content through valid JSON of the wrong shape to broken JSON. One member
  // of the wrong type, as in jwt 5, costs the whole list, and the last case lacks its closing
  // bracket, so the complete account before the break is not kept either.
  const char* cases[] = {"",
                         "null",
                         "[]",
                         "not json",
                         "{\"jwt\":\"t\"}",
                         "[1,2]",
                         "[{\"jwt\":5}]",
                         "[{\"jwt\":\"t\"}"};
  // This has to precede the loop, whose first pass creates the file.
  EXPECT_TRUE(ReadAccounts(dir()).empty()) << "missing file";
  for (const char* content : cases) {
    WriteFile(file(), content);
    EXPECT_TRUE(ReadAccounts(dir()).empty()) << content;
    // The same text goes through the file and straight through the decoder, and both must give no
    // account.
    EXPECT_TRUE(DecodeAccounts(content).empty()) << content;
    Result<Configuration> active = CheckConfigIsList(DecodeAccounts(content));
    ASSERT_FALSE(active.ok()) << content;
    EXPECT_EQ(active.error().message(),
              "No configuration found, please configure the credentials with the command: "
              "lumetractl config set");
    EXPECT_EQ(ReadFile(file()), content) << "never rewritten";
  }
  EXPECT_TRUE(ReadAccounts(temp_.path() + "/absent/").empty());
}

TEST_F(StoreTest, MissingDirectoryIsNotCreated) {
  std::string absent = temp_.path() + "/absent/";
  MaybeError failed = WriteAccounts(absent, {Account("account-0")});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message(), "open " + absent + "config.json: no such file or directory");
  EXPECT_FALSE(std::filesystem::exists(absent));
}

// The start-up reads the account file once: the accounts it loads are those the run goes on with,
// and the active mark it adds is written with the layout's one write.
TEST_F(StoreTest, FirstAccountIsMarkedActiveWhenNoneIs) {
  ASSERT_FALSE(WriteAccounts(dir(), {Account("account-0"), Account("account-1")}));
  std::vector<Configuration> loaded;
  ASSERT_FALSE(UpdateConfigStructure(ctx_, &loaded));
  Result<Configuration> active = CheckConfigIsList(loaded);
  ASSERT_TRUE(active.ok());
  EXPECT_EQ(active->auth_id, "account-0");
  EXPECT_TRUE(active->active);
  // The file is read again because `loaded` alone would not show that the mark reached the disk.
  std::vector<Configuration> stored = ReadAccounts(dir());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_TRUE(stored[0].active);
  EXPECT_FALSE(stored[1].active);
}

TEST_F(StoreTest, FirstOfSeveralActiveAccountsCountsAndFileStays) {
  ASSERT_FALSE(WriteAccounts(
      dir(), {Account("account-0"), Account("account-1", true), Account("account-2", true)}));
  // The first call gets the layout work done, so the second one, measured against `before`, has
  // nothing left to write. The surplus mark on account-2 is not cleared: account-1 wins by its
  // place in the list alone.
  ASSERT_FALSE(UpdateConfigStructure(ctx_));  // the version file
  const std::string before = ReadFile(file());
  std::vector<Configuration> loaded;
  ASSERT_FALSE(UpdateConfigStructure(ctx_, &loaded));
  Result<Configuration> active = CheckConfigIsList(loaded);
  ASSERT_TRUE(active.ok());
  EXPECT_EQ(active->auth_id, "account-1");
  EXPECT_EQ(ReadFile(file()), before);
}

TEST_F(StoreTest, LoadConfigFillsTheCredentials) {
  Configuration account = Account("account-3", true);
  // The trailing slash differs from the fixture's endpoint and shows that the URL reaches the
  // credentials unaltered.
  account.endpoint = "https://api.example.com/";
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = Context(out, err, in).WithConfigDir(dir());
  // The active account stands second, so taking the first entry regardless of its mark would fail
  // the checks below.
  LoadConfig(ctx, {Account("account-0"), account});
  ASSERT_TRUE(ctx.account);
  EXPECT_EQ(ctx.credentials().apikey, "key-account-3");
  EXPECT_EQ(ctx.credentials().authorization, "jwt-account-3");
  EXPECT_EQ(ctx.credentials().user_email, "account-3@example.com");
  EXPECT_EQ(ctx.credentials().url, "https://api.example.com/");
  EXPECT_EQ(ctx.credentials().realm, "r1");
  EXPECT_EQ(out.str() + err.str(), "");
}

// The guard of the request layer checks the account loaded at start-up and opens no file.
TEST_F(StoreTest, WithoutAccountsLoadIsSilentAndTheGuardEndsTheRun) {
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = Context(out, err, in).WithConfigDir(dir());
  LoadConfig(ctx, {});
  EXPECT_FALSE(ctx.account);
  EXPECT_EQ(ctx.credentials().url, "");
  EXPECT_EQ(out.str(), "");
  // Stored after the load on purpose: a guard that looked at the disk would find this active
  // account and return, yet the run still has to end because ctx.account is empty.
  ASSERT_FALSE(WriteAccounts(dir(), {Account("account-0", true)}));
  try {
    CheckIfConfigExists(ctx);
    // Reached only if the guard returns.
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  // The guard prints the text of the CheckConfigIsList error plus a newline, and to the output
  // stream rather than the error stream.
  EXPECT_EQ(out.str(),
            "No configuration found, please configure the credentials with the command: "
            "lumetractl config set\n");
  EXPECT_EQ(err.str(), "");

  // The same context can be loaded again. The check is that the guard does not throw, since an
  // escaping RunEnded would fail the test.
  LoadConfig(ctx, {Account("account-0", true)});
  CheckIfConfigExists(ctx);  // returns
}

}  // namespace
}  // namespace lumetra::config
