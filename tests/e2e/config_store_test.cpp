/*
 * Each test plants one state of the configuration directory, runs the built program on it and
 * checks the exit status, the printed text and the files left behind. The states are a missing or
 * empty directory, damaged or blocked files, older layouts and accounts with no active mark.
 * `version` serves where only the start-up work on the store matters, and `get deployment` where
 * the command also needs an account. Expected output is built from the constants below, with
 * VersionLine standing for a start-up that had nothing to report. State has to be planted before
 * the run, because start-up may rewrite it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/encrypted_config.h"
#include "support/fake_platform.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::WriteFile;

// Compared byte for byte with the file, so the one-space indent and the missing final newline are
// part of the format.
constexpr const char* kVersion2 = "{\n \"version\": \"2.0\"\n}";
// Ends in a newline because tests compare it with all the output that remains after the warning
// line.
constexpr const char* kNoConfiguration =
    "No configuration found, please configure the credentials with the command: lumetractl "
    "config set\n";
// Only the fixed start of the line; each test appends the reason it expects.
constexpr const char* kWarning = "Warning: Failed to update config structure: ";

// What `version` prints when the store needs nothing done.
std::string VersionLine() {
  // A directory of its own keeps this extra run from touching the one under test. Asking the
  // program for the text avoids writing a version number into the tests.
  ConfigHome settled;
  settled.Prepare();
  return settled.Run({"version"}).out;
}

TEST(ConfigStoreRunTest, EmptyDirectoryGetsTheVersionFileOnly) {
  ConfigHome home;
  // The test creates the directory itself, since the program writes its version file only into one
  // that exists.
  std::filesystem::create_directories(home.config_dir());
  RunResult result = home.Run({"version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, VersionLine());
  EXPECT_EQ(result.out.find("Warning"), std::string::npos);
  // The whole listing is compared, so a stray temporary file or an empty config.json would fail
  // here.
  EXPECT_EQ(testsupport::DirectoryEntries(home.config_dir()),
            std::vector<std::string>{".config_version"});
  EXPECT_EQ(ReadFile(home.config_dir() + ".config_version"), kVersion2);
  // The skip stands after the checks that hold on both platforms, so those still count for the
  // Windows program.
  if (testsupport::ProgramIsWindows()) {
    GTEST_SKIP() << "POSIX modes: Wine shows no access list of the Windows program's files";
  }
  struct stat info {};
  ASSERT_EQ(stat((home.config_dir() + ".config_version").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: read and write for
  // the owner, nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ConfigStoreRunTest, MissingDirectoryWarnsOnEveryRunAndIsNotCreated) {
  ConfigHome home;
  const std::string expected = std::string(kWarning) + "Failed to create version file: open " +
                               testsupport::AsProgramWritesIt(home.config_dir()) +
                               ".config_version: no such file or directory\n";
  // The second run proves that the first left nothing behind that would silence the warning.
  for (int run = 0; run < 2; ++run) {
    RunResult result = home.Run({"version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expected + VersionLine());
    EXPECT_EQ(result.err, "");
  }
  EXPECT_FALSE(FileExists(home.config_dir()));

  RunResult guarded = home.Run({"get", "deployment"});
  EXPECT_EQ(guarded.status, 1);
  // The warning comes first and does not stop the command; the exit status of 1 belongs to the
  // missing account.
  EXPECT_EQ(guarded.out, expected + kNoConfiguration);
}

TEST(ConfigStoreRunTest, ZeroByteFileWarnsAndCountsAsNoAccount) {
  ConfigHome home;
  home.WriteAccounts("");
  for (int run = 0; run < 2; ++run) {
    RunResult result = home.Run({"get", "deployment"});
    EXPECT_EQ(result.status, 1);
    const std::string prefix = std::string(kWarning) +
                               "failed to migrate from accountId to authId: Error parsing config "
                               "file: ";
    // Fatal on mismatch, because the position checks below mean nothing unless the output starts
    // with this prefix.
    ASSERT_EQ(result.out.substr(0, prefix.size()), prefix) << result.out;
    std::size_t line_end = result.out.find('\n');
    ASSERT_NE(line_end, std::string::npos);
    // The decoder's wording is left open, but it must not be empty: with no message the newline
    // would sit exactly at prefix.size().
    EXPECT_GT(line_end, prefix.size()) << "the decoder's message is missing";
    EXPECT_EQ(result.out.substr(line_end + 1), kNoConfiguration);
  }
  // The empty file must stay empty, not be replaced by an empty list of accounts.
  EXPECT_EQ(ReadFile(home.account_file()), "");
  EXPECT_EQ(testsupport::DirectoryEntries(home.config_dir()),
            (std::vector<std::string>{".config_version", "config.json"}));
}

TEST(ConfigStoreRunTest, FileThatIsNotJsonIsNeverRewritten) {
  ConfigHome home;
  std::filesystem::create_directories(home.config_dir());
  WriteFile(home.account_file(), "jwt = secret\n");
  RunResult result = home.Run({"version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find(kWarning), std::string::npos) << result.out;
  EXPECT_EQ(ReadFile(home.account_file()), "jwt = secret\n");
  // Only config.json was planted, so this file comes from the run: it is written even when the
  // accounts cannot be parsed.
  EXPECT_EQ(ReadFile(home.config_dir() + ".config_version"), kVersion2);
}

// A damaged account file is reported on every run by position and kind; no part of it (a token,
// an API key) reaches a message.
TEST(ConfigStoreRunTest, DamagedFileMessagesShowNoneOfItsContent) {
  // In order: text that ends inside a string, an invalid escape, a raw line break inside a string,
  // and a bare word as a value. Every row holds both "eyJ" and "SECRET", so the same two searches
  // below cover them all.
  const std::string damaged[] = {
      R"([{"jwt": "eyJhbGciOiJIUzI1NiJ9.SECRET)",
      R"([{"jwt": "eyJhbGciOiJIUzI1NiJ9", "apikey": "SECRET\q"}])",
      "[{\"jwt\": \"eyJhbGciOiJIUzI1NiJ9\nSECRET\"}]",
      R"([{"jwt": eyJSECRET}])",
  };
  for (const std::string& content : damaged) {
    SCOPED_TRACE(content);
    ConfigHome home;
    home.WriteAccounts(content);
    RunResult result = home.Run({"get", "deployment"});
    EXPECT_EQ(result.status, 1);
    const std::string prefix = std::string(kWarning) +
                               "failed to migrate from accountId to authId: Error parsing config "
                               "file: parse error at line ";
    // rfind with position 0 tests only the start of the text, so 0 means the output begins with
    // the prefix.
    EXPECT_EQ(result.out.rfind(prefix, 0), 0u) << result.out;
    // Both streams are joined, so a leak into either one is found.
    EXPECT_EQ((result.out + result.err).find("SECRET"), std::string::npos);
    EXPECT_EQ((result.out + result.err).find("eyJ"), std::string::npos);
    EXPECT_EQ(ReadFile(home.account_file()), content);
  }
}

// A FIFO (or anything else that is not a regular file) in place of one of the store's files is
// unreadable: every run goes on at once instead of waiting for a writer that never comes, and the
// FIFO stays as it is.
TEST(ConfigStoreRunTest, FifoInPlaceOfAFileIsUnreadableAndNeverWaitedFor) {
  if (testsupport::ProgramIsWindows()) {
    GTEST_SKIP()
        << "Windows has no FIFOs, and the store's file names cannot be device names; "
           "WindowsFiles.DeviceNamesAndDirectoriesAreNeverTheAccountFile tests the Windows form";
  }
  // An unreadable account file fails a command that needs an account, whereas an unreadable
  // version file only causes a warning and leaves the status at 0.
  struct Case {
    const char* file;
    std::vector<std::string> args;
    int status;
    std::string warning;  // the reason in the start-up warning
  } cases[] = {
      {"config.json",
       {"get", "deployment"},
       1,
       "failed to migrate from accountId to authId: Error reading config file: open "},
      {".config_version", {"version"}, 0, "Failed to update version file: open "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ConfigHome home;
    home.WriteAccounts(R"([{"jwt":"a","authId":"account-0","active":true}])");
    const std::string fifo = home.config_dir() + c.file;
    // mkfifo fails when the path exists, so any file there has to go first; remove does not fail
    // when there is none.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    testsupport::RunOptions options = home.Options();
    // Turns a run that blocks on the FIFO into a failed check instead of a hung test. The killed
    // run shows as 137, which is 128 plus signal 9.
    options.time_limit = std::chrono::seconds(20);
    RunResult result = testsupport::RunLumetractl(c.args, options);
    EXPECT_EQ(result.status, c.status) << "137: killed while waiting on the FIFO";
    EXPECT_EQ(
        result.out.rfind(std::string(kWarning) + c.warning + fifo + ": not a regular file\n", 0),
        0u)
        << result.out;
    struct stat info {};
    // lstat does not follow links, so a symbolic link put in place of the FIFO would not pass.
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  }
}

TEST(ConfigStoreRunTest, FirstOfTwoInactiveAccountsIsMarkedActive) {
  ConfigHome home;
  home.WriteAccounts(R"([
 {"jwt": "a", "apikey": "k", "email": "a@example.com", "timestamp": 1, "endpoint": "http://127.0.0.1:1",
  "active": false, "authId": "account-0", "availableRealms": ["r"], "currentRealm": "r"},
 {"jwt": "b", "apikey": "l", "email": "b@example.com", "timestamp": 2, "endpoint": "http://127.0.0.1:1",
  "active": false, "authId": "account-1", "availableRealms": ["s"], "currentRealm": "s"}
])");
  RunResult result = home.Run({"version"});
  EXPECT_EQ(result.status, 0);
  // Equal to the plain version line, so marking an account active is done without a message.
  EXPECT_EQ(result.out, VersionLine());
  nlohmann::json accounts = nlohmann::json::parse(ReadFile(home.account_file()));
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0]["active"], true);
  EXPECT_EQ(accounts[1]["active"], false);
  // The rewrite must carry over the fields of the account it did not mark.
  EXPECT_EQ(accounts[1]["currentRealm"], "s");
  struct stat info {};
  ASSERT_EQ(stat(home.account_file().c_str(), &info), 0);
  EXPECT_EQ(testsupport::DirectoryEntries(home.config_dir()),
            (std::vector<std::string>{".config_version", "config.json"}));
}

TEST(ConfigStoreRunTest, OldLayoutWithoutVersionFileKeepsRealmsAndActiveMark) {
  ConfigHome home;
  std::filesystem::create_directories(home.config_dir());
  // Written directly, with no version file beside it, so the program has to recognise the old
  // layout by its content.
  WriteFile(home.account_file(), R"([
 {"jwt": "a", "apikey": "k", "email": "a@example.com", "timestamp": 1, "endpoint": "http://x", "realmName": "r0", "current": false},
 {"jwt": "b", "apikey": "l", "email": "b@example.com", "timestamp": 2, "endpoint": "http://y", "realmName": "r1", "current": true}
])");
  RunResult result = home.Run({"version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, VersionLine());
  // "realmName": "r0" becomes both the list ["r0"] and the current realm, "current" becomes
  // "active", and the missing IDs are numbered from 0. The second account was the current one and
  // stays active, so the first is not marked by default. Indentation and member order are compared
  // too.
  EXPECT_EQ(ReadFile(home.account_file()), R"([
 {
  "jwt": "a",
  "apikey": "k",
  "email": "a@example.com",
  "timestamp": 1,
  "endpoint": "http://x",
  "active": false,
  "authId": "account-0",
  "availableRealms": [
   "r0"
  ],
  "currentRealm": "r0"
 },
 {
  "jwt": "b",
  "apikey": "l",
  "email": "b@example.com",
  "timestamp": 2,
  "endpoint": "http://y",
  "active": true,
  "authId": "account-1",
  "availableRealms": [
   "r1"
  ],
  "currentRealm": "r1"
 }
])");
  EXPECT_EQ(ReadFile(home.config_dir() + ".config_version"), kVersion2);
}

TEST(ConfigStoreRunTest, IntermediateLayoutIsRewrittenWithAuthIds) {
  ConfigHome home;
  home.WriteAccounts(
      R"([{"jwt":"a","active":true,"accountId":"account-5","currentRealm":"r"},{"jwt":"b"}])");
  RunResult result = home.Run({"version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, VersionLine()) << "the ID migration is silent";
  nlohmann::json accounts = nlohmann::json::parse(ReadFile(home.account_file()));
  EXPECT_EQ(accounts[0]["authId"], "account-5");
  // The second account had no ID at all. It gets 5 + 1 = 6, one past the number in use, not
  // account-1 after its position.
  EXPECT_EQ(accounts[1]["authId"], "account-6");
  EXPECT_FALSE(accounts[0].contains("accountId"));
}

// Several imports at once, beside runs whose start-up marks an account active: each run reads,
// changes and writes under the directory lock, so every account arrives, each with its own auth
// ID, and the file stays whole. (The race itself is a table of the unit tests of the lock.)
TEST(ConfigStoreRunTest, ConcurrentRunsLoseNoAccount) {
  ConfigHome home;
  // Neither account is active, so there is a mark to write at start-up while the imports are
  // changing the same file.
  home.WriteAccounts(R"([{"jwt":"a","authId":"account-0"},{"jwt":"b","authId":"account-1"}])");
  testsupport::FakePlatform platform;
  platform.On("GET", "/design/realms", testsupport::FakeResponse{200, R"([{"name":"realm-a"}])"});
  testsupport::TempDir files;
  const testsupport::ConfigKeys keys = testsupport::NewConfigKeys();
  constexpr int kRuns = 6;
  std::vector<std::string> paths;
  for (int i = 0; i < kRuns; ++i) {
    testsupport::PlaintextFields fields;
    fields.email = "user" + std::to_string(i) + "@example.com";
    fields.jwt = "jwt-" + std::to_string(i);
    fields.endpoint = platform.url();
    paths.push_back(files.File("login" + std::to_string(i) + ".json"));
    WriteFile(paths.back(),
              testsupport::EncryptedConfigFile(testsupport::PlaintextConfigJson(fields), keys));
  }
  std::vector<std::thread> runs;
  // Imports use slots 0 to 5 and `version` runs 6 to 11. Each thread writes only its own element,
  // so no lock is needed, and a slot never filled stays -1 and fails the check.
  std::vector<int> statuses(2 * kRuns, -1);
  for (int i = 0; i < kRuns; ++i) {
    // i is captured by value because the loop changes it while the threads run; the rest is
    // captured by reference and outlives them through the joins below.
    runs.emplace_back([&, i] {
      statuses[i] =
          home.Run({"config", "set", "-f", paths[i], "-s", keys.secret_key, "-k", keys.auth_key})
              .status;
    });
    runs.emplace_back([&, i] { statuses[kRuns + i] = home.Run({"version"}).status; });
  }
  // All threads must be done before the statuses and the file are read.
  for (std::thread& run : runs) run.join();
  for (int status : statuses) EXPECT_EQ(status, 0);

  nlohmann::json accounts = nlohmann::json::parse(ReadFile(home.account_file()));
  // The 2 planted accounts plus 6 imports make 8; a lost update would leave fewer.
  ASSERT_EQ(accounts.size(), static_cast<std::size_t>(kRuns) + 2) << accounts.dump(1);
  // Sets drop duplicates, so 8 entries in each prove that no token was stored twice and no auth ID
  // handed out twice.
  std::set<std::string> jwts, ids;
  int active = 0;
  for (const auto& account : accounts) {
    jwts.insert(account["jwt"].get<std::string>());
    ids.insert(account["authId"].get<std::string>());
    active += account["active"].get<bool>() ? 1 : 0;
  }
  EXPECT_EQ(jwts.size(), static_cast<std::size_t>(kRuns) + 2);
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kRuns) + 2);
  // Exactly one, however the imports and the start-up marks interleaved.
  EXPECT_EQ(active, 1);
  EXPECT_EQ(testsupport::DirectoryEntries(home.config_dir()),
            (std::vector<std::string>{".config_version", "config.json"}));
}

}  // namespace
