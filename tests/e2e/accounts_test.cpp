// Importing, listing, switching, refreshing and deleting accounts through the built binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <utility>

#include "support/encrypted_config.h"
#include "support/fake_platform.h"
#include "support/loopback.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::ConfigKeys;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::PlaintextFields;
using testsupport::RecordedRequest;
using testsupport::RunResult;

// The path that realm discovery requests; the canned answers and the checks of recorded requests
// both use it.
constexpr const char* kRealmsPath = "/design/realms";

// The whole success text of an import, blank line included. Tests compare it exactly or as the end
// of the output, so an extra line after it makes them fail.
std::string Banner(const std::string& auth_id) {
  const std::string rule(56, '=');
  return rule + "\nConfiguration completed successfully with auth ID '" + auth_id + "'\n" + rule +
         "\n\n";
}

// What the first run prints when the configuration directory does not exist yet. Tests that
// compare the full output avoid it by calling Prepare or WriteAccounts first. The file name is
// appended directly to the directory text, with no separator added here.
std::string MissingDirectoryWarning(const ConfigHome& home) {
  return "Warning: Failed to update config structure: Failed to create version file: open " +
         testsupport::AsProgramWritesIt(home.config_dir()) +
         ".config_version: no such file or directory\n";
}

// One aligned table line: every cell but the last padded with spaces to its width.
std::string Line(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
  std::string line;
  // Needs at least one cell, and each padded cell must fit its width: the subtraction is unsigned,
  // so a longer cell would wrap to a huge count and the string constructor would throw. {"a", "b"}
  // with width {3} gives "a", two spaces, "b" and a line break.
  for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
    line += cells[i] + std::string(widths[i] - cells[i].size(), ' ');
  }
  return line + cells.back() + "\n";
}

// An endpoint on 127.0.0.1 where nothing listens.
std::string RefusingEndpoint() {
  return testsupport::ClosedLoopbackUrl();
}

// Gives each test its own home, fake platform and key pair, so accounts and recorded requests do
// not carry over. ConfigFile encrypts with keys_ and Import passes the same keys on the command
// line. Runs should go through Run: it points the program at the fake platform and collects the
// output that the secrecy test searches.
class AccountsTest : public ::testing::Test {
 protected:
  // Writes an encrypted configuration file for `fields` (endpoint: the fake platform unless set).
  std::string ConfigFile(PlaintextFields fields = {}, const std::string& name = "login.json") {
    // An endpoint that equals the default counts as not set. A test that wants another address,
    // such as a refusing one or the HTTPS platform, sets it before the call and it is kept. Calls
    // with the same file name write to the same path, so a test that needs two files at once must
    // name one of them.
    if (fields.endpoint == PlaintextFields{}.endpoint) fields.endpoint = platform_.url();
    const std::string path = files_.File(name);
    testsupport::WriteFile(
        path, testsupport::EncryptedConfigFile(testsupport::PlaintextConfigJson(fields), keys_));
    return path;
  }
  // Runs `config set` with the keys that match ConfigFile. Extra arguments go at the end; a test
  // that needs extra environment variables calls Run with the full command instead.
  RunResult Import(const std::string& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"config",         "set", "-f",          file, "-s",
                                     keys_.secret_key, "-k",  keys_.auth_key};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
  RunResult Run(const std::vector<std::string>& args,
                std::map<std::string, std::optional<std::string>> extra = {}) {
    // emplace does nothing when the key is already there, so a test may pass its own
    // LUMETRACTL_API_HOST.
    extra.emplace("LUMETRACTL_API_HOST", platform_.url());
    RunResult result = home_.Run(args, std::move(extra));
    // Both streams are kept, whether the run succeeds or fails, so that a secret in an error
    // message is found too.
    outputs_ += result.out + result.err;
    return result;
  }
  std::string AccountFile() const { return testsupport::ReadFile(home_.account_file()); }
  // A later call in the same test is meant to take over from the earlier one, as the refresh tests
  // need when the platform's list changes between two runs.
  void ServeRealms(const std::string& body, int status = 200) {
    platform_.On("GET", kRealmsPath, FakeResponse{status, body});
  }

  ConfigHome home_;
  testsupport::TempDir files_;
  FakePlatform platform_;
  ConfigKeys keys_ = testsupport::NewConfigKeys();
  std::string outputs_;  // everything every run printed
};

TEST_F(AccountsTest, FirstImportCreatesPrivateDirectoryAndFileAndAsksForRealms) {
  // The second realm has no id on purpose: the stored list is made of the names alone.
  ServeRealms(R"([{"name":"realm-a","id":"1"},{"name":"realm-b"}])");
  RunResult result = Import(ConfigFile());
  EXPECT_EQ(result.status, 0);
  // The home has not been prepared, so the warning comes first; it goes to standard output and
  // does not stop the import.
  EXPECT_EQ(result.out, MissingDirectoryWarning(home_) + Banner("account-0"));
  EXPECT_EQ(result.err, "");

  // The file is compared as a whole, so key order, one-space indentation and the missing final
  // line break are part of the expectation. The current realm is the one from the imported file,
  // which the platform's list contains.
  EXPECT_EQ(AccountFile(), R"([
 {
  "jwt": "jwt-of-test-login",
  "apikey": "apikey-of-test-login",
  "email": "user@example.com",
  "timestamp": 1700000000123,
  "endpoint": ")" + platform_.url() +
                               R"(",
  "active": true,
  "authId": "account-0",
  "availableRealms": [
   "realm-a",
   "realm-b"
  ],
  "currentRealm": "realm-a"
 }
])");

  // Only the discovery: no version check, no e-mail pair, the five headers of its own.
  std::vector<RecordedRequest> requests = platform_.requests();
  // Fatal, because the checks below index the first element.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, kRealmsPath);
  EXPECT_EQ(requests[0].query, "");
  EXPECT_EQ(requests[0].Header("Authorization"), "jwt-of-test-login");
  EXPECT_EQ(requests[0].Header("apikey"), "apikey-of-test-login");
  EXPECT_EQ(requests[0].Header("Accept"), "application/json");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].Header("User-Agent"), "lumetra-ctl");

  // The next run finds the directory: no warning, and the account is the active one.
  RunResult config = Run({"get", "config"});
  EXPECT_EQ(config.out, Line({"REALM", "EMAIL", "ENDPOINT"}, {10, 19}) +
                            Line({"---", "---", "---"}, {10, 19}) +
                            Line({"realm-a", "user@example.com", platform_.url()}, {10, 19}));
}

// The wiring of realm discovery into `config set`: the answers it reads are a table of the unit
// tests (SetNewConfigFile.RealmDiscoveryOutcomes).
TEST_F(AccountsTest, FirstImportLeavesTheDirectoryAndFileOwnerOnly) {
  if (testsupport::ProgramIsWindows()) {
    GTEST_SKIP() << "POSIX modes: Wine shows no access list of the Windows program's files";
  }
  ServeRealms(R"([{"name":"realm-a"}])");
  ASSERT_EQ(Import(ConfigFile()).status, 0);
  struct stat info {};
  ASSERT_EQ(stat(home_.config_dir().c_str(), &info), 0);
  // The mask drops the file type bits. Exact equality catches a mode that is too narrow for the
  // owner as well as one that is open to others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(home_.account_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Runs each case in a home and on a platform of its own, so both imports start with no accounts
// and both get the ID account-0. In both the import succeeds; they differ in the stored realm list
// and in whether a request error is printed.
TEST_F(AccountsTest, RealmDiscoveryOutcomes) {
  struct Case {
    const char* name;
    std::optional<FakeResponse> answer;  // none: nothing listens at the endpoint
    std::vector<std::string> realms;
    bool prints_request_error;
  };
  const std::vector<Case> cases = {
      {"list without the file's realm",
       FakeResponse{200, R"([{"name":"x"},{"name":"y"}])"},
       {"x", "y"},
       false},
      {"refused connection", std::nullopt, {"realm-a"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigHome home;
    // Creates the directory beforehand, so the missing-directory warning does not mix with the
    // output under test.
    home.Prepare();
    FakePlatform platform;
    PlaintextFields fields;
    fields.endpoint = platform.url();
    if (c.answer) {
      platform.On("GET", kRealmsPath, *c.answer);
    } else {
      // Replaces the platform's address, so the program gets a refused connection instead of an
      // HTTP answer.
      fields.endpoint = RefusingEndpoint();
    }
    const std::string file = files_.File(std::string("realms-") + c.name);
    testsupport::WriteFile(
        file, testsupport::EncryptedConfigFile(testsupport::PlaintextConfigJson(fields), keys_));
    // Called on the case's own home and not through the fixture's Run, so this output is not added
    // to outputs_. The long flag names are used here, the short ones in Import.
    RunResult result = home.Run({"config", "set", "--file", file, "--secret-key", keys_.secret_key,
                                 "--auth-key", keys_.auth_key});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    if (c.prints_request_error) {
      const std::string prefix = "Error making request: ";
      ASSERT_EQ(result.out.rfind(prefix, 0), 0u) << result.out;
      // The reason for a refused connection depends on the system, so only the prefix and the text
      // after the first line are fixed. Without a line break, npos + 1 wraps to 0 and the whole
      // output is compared with the banner, which fails as it should.
      const std::size_t line_end = result.out.find('\n');
      EXPECT_EQ(result.out.substr(line_end + 1), Banner("account-0"));
    } else {
      EXPECT_EQ(result.out, Banner("account-0"));
    }
    RunResult view = home.Run({"config", "view"});
    std::string joined;
    for (const std::string& realm : c.realms) joined += (joined.empty() ? "" : ",") + realm;
    // The current realm stays realm-a even when the fetched list is x,y and does not contain it:
    // an import keeps the realm of the file. `config update-context` behaves differently and moves
    // to the first listed realm.
    EXPECT_NE(view.out.find("account-0      realm-a            " + joined), std::string::npos)
        << view.out;
  }
}

// Covers failures before the account is built: wrong keys, damaged or missing ciphertext, and a
// payload that decrypts but does not decode. One home serves all cases, because none of them may
// leave an account file behind for the next.
TEST_F(AccountsTest, DecryptionFailuresStopWithStatusTwoAndWriteNothing) {
  home_.Prepare();
  const ConfigKeys other = testsupport::NewConfigKeys();
  const std::string plaintext = testsupport::PlaintextConfigJson({});
  // The raw encrypted bytes, kept apart from their Base64 form so that cases can cut them at an
  // exact byte before encoding.
  const std::string payload = testsupport::EncryptPayload(plaintext, keys_);
  auto write = [&](const std::string& name, const std::string& content) {
    testsupport::WriteFile(files_.File(name), content);
    return files_.File(name);
  };
  PlaintextFields fractional;
  fractional.timestamp = "1700000000.5";
  // The table below writes its files while it is being built, before the first case runs. They
  // therefore exist side by side and need different names; the fractional file would otherwise
  // replace this one.
  const std::string good = ConfigFile();
  struct Case {
    const char* name;
    std::string file, secret_key, auth_key, err;
  };
  const std::string failed = "cipher: message authentication failed\n";
  // A wrong secret key, a wrong auth key, lost final bytes and a stray character in the secret key
  // give the same message, so the output does not tell which input was wrong. A plaintext file is
  // reported like a payload that is too short. The fractional timestamp is the one case that
  // passes decryption and fails at decoding.
  const std::vector<Case> cases = {
      {"wrong secret key", good, other.secret_key, keys_.auth_key, failed},
      {"wrong auth key", good, keys_.secret_key, other.auth_key, failed},
      {"truncated payload",
       write("truncated", testsupport::EncryptedFileText(
                              testsupport::Base64(payload.substr(0, payload.size() - 5)))),
       keys_.secret_key, keys_.auth_key, failed},
      {"shorter than the nonce",
       write("short", testsupport::EncryptedFileText(testsupport::Base64(payload.substr(0, 60)))),
       keys_.secret_key, keys_.auth_key, "ciphertext too short\n"},
      {"not an encrypted file", write("plain", plaintext), keys_.secret_key, keys_.auth_key,
       "ciphertext too short\n"},
      {"secret key with an invalid character", good,
       keys_.secret_key.substr(0, 12) + "*" + keys_.secret_key.substr(12), keys_.auth_key, failed},
      {"timestamp with a fraction", ConfigFile(fractional, "fraction.json"), keys_.secret_key,
       keys_.auth_key,
       "failed to parse plaintext configuration: cannot decode number into field "
       "PlaintextConfig.timestamp of type int64\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult result = Run({"config", "set", "-f", c.file, "-s", c.secret_key, "-k", c.auth_key});
    // These failures end with status 2 and write to standard error, unlike a refused duplicate or
    // an absent file, which are reported on standard output with status 0.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_FALSE(testsupport::FileExists(home_.account_file()));
  }
  // Realm discovery must not start before the file has been decrypted and decoded.
  EXPECT_TRUE(platform_.requests().empty());
}

// A decrypted payload that does not decode is reported by position and kind: no part of it
// (the token, the API key) reaches standard error or standard output.
TEST_F(AccountsTest, MalformedPayloadMessageShowsNoneOfIt) {
  home_.Prepare();
  // Three kinds of malformed JSON: a string that never ends, an invalid escape in the second
  // value, and a token without its opening quote. Each contains both markers searched for below,
  // "eyJ" and "SECRET".
  const std::string payloads[] = {
      R"({"jwt": "eyJhbGciOiJIUzI1NiJ9.SECRET)",
      R"({"jwt": "eyJhbGciOiJIUzI1NiJ9", "apikey": "SECRET\q"})",
      R"({"jwt": eyJSECRET})",
  };
  for (const std::string& payload : payloads) {
    SCOPED_TRACE(payload);
    const std::string file = files_.File("malformed.json");
    testsupport::WriteFile(file, testsupport::EncryptedConfigFile(payload, keys_));
    RunResult result = Import(file);
    EXPECT_EQ(result.status, 2);
    // The column differs between the payloads, so the comparison stops just before the number.
    EXPECT_EQ(result.err.rfind("failed to parse plaintext configuration: parse error at line 1, "
                               "column ",
                               0),
              0u)
        << result.err;
    EXPECT_EQ((result.out + result.err).find("SECRET"), std::string::npos);
    EXPECT_EQ((result.out + result.err).find("eyJ"), std::string::npos);
  }
}

// One wrongly typed field makes the list undecodable: the import stops and the three stored
// accounts stay, instead of a file holding only the new one.
TEST_F(AccountsTest, ImportNeverReplacesAnUndecodableAccountFile) {
  // 1.7e12 is a whole number, but in exponent form it is refused for an int64 field. The accounts
  // before and after it are well formed, which shows that one bad field protects the entire file
  // from being rewritten.
  const std::string stored =
      R"([{"jwt":"a","authId":"account-0"},{"jwt":"b","authId":"account-1","timestamp":1.7e12},)"
      R"({"jwt":"c","authId":"account-2","active":true}])";
  home_.WriteAccounts(stored);
  ServeRealms(R"([{"name":"realm-a"}])");
  RunResult result = Import(ConfigFile());
  // Decryption and discovery succeeded and only the write was refused, so the run ends with status
  // 0 and explains itself on standard output.
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(
      result.out.find("Error writing configuration file: the account file " + home_.account_file() +
                      " cannot be decoded, so it is left unchanged: cannot decode number "
                      "into field Configuration.timestamp of type int64\n"),
      std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("Configuration completed"), std::string::npos);
  // Byte equality also shows that the rewriting at start-up left the undecodable file alone.
  EXPECT_EQ(AccountFile(), stored);
}

// Realm names come from the platform: where they are shown (the account table, the messages of
// `config use`), their control characters show as escapes and never reach the terminal raw.
TEST_F(AccountsTest, RealmNamesWithControlCharactersShowAsEscapes) {
  home_.WriteAccounts(
      R"([{"jwt":"a","email":"u@example.com","endpoint":"https://h","active":true,)"
      R"("authId":"account-0","availableRealms":["ok","r\u001b]0;pwned\u0007\r\tx"],)"
      R"("currentRealm":"r\u001b]0;pwned\u0007\r\tx"}])");
  const std::string shown = "r\\x1b]0;pwned\\a\\r\\tx";
  RunResult view = Run({"config", "view"});
  // The columns are measured on the escaped text. The shown realm has 20 characters, so its column
  // is 20 + 6 = 26 wide; "ok," in front makes 23, so the next is 29. Measuring the raw name would
  // shift the columns after it.
  EXPECT_EQ(view.out,
            Line({"AUTH ID", "CURRENT REALM", "AVAILABLE REALMS", "EMAIL", "ENDPOINT", "ACTIVE"},
                 {15, 26, 29, 19, 15}) +
                Line({"account-0", shown, "ok," + shown, "u@example.com", "https://h", "true"},
                     {15, 26, 29, 19, 15}));
  RunResult use = Run({"config", "use", "-a", "account-0"});
  EXPECT_EQ(use.out, "Active configuration set to auth 'account-0' (realm: '" + shown + "')\n");
  RunResult refused = Run({"config", "use", "--realm", "other"});
  EXPECT_EQ(refused.out,
            "Realm 'other' is not available for the current account. Available realms: [ok " +
                shown + "]\n");
  for (const std::string& text : {view.out, use.out, refused.out}) {
    // The line break is not in the searched set because it ends each output line. A raw tab would
    // be caught by the exact comparisons above.
    EXPECT_EQ(text.find_first_of("\x1b\x07\r"), std::string::npos) << text;
  }
}

// The auth ID or realm a command line names is echoed with its control characters and invalid
// bytes as escapes, whether the account file knows it or not.
TEST_F(AccountsTest, NamesFromTheCommandLineShowAsEscapes) {
  // The stored names hold a C0 character (U+001B) and a C1 character (U+009B). The command lines
  // below carry the same characters as raw bytes, the second as the UTF-8 pair C2 9B, so a lookup
  // matches only on decoded text.
  home_.WriteAccounts(
      R"([{"jwt":"a","email":"u@example.com","endpoint":"https://h","active":true,)"
      R"("authId":"id\u001b[31m","availableRealms":["r\u001b[31m","ok"],"currentRealm":"ok"},)"
      R"({"jwt":"b","email":"v@example.com","endpoint":"https://h","active":false,)"
      R"("authId":"gone\u009b","availableRealms":[],"currentRealm":""}])");
  // The list of available realms is escaped as well, not just the name that was asked for.
  const std::string not_available =
      "' is not available for the current account. Available realms: [r\\x1b[31m ok]\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // In order: the refusals change nothing, then a switch, a change of account and a deletion.
  const Case cases[] = {
      {{"config", "use", "-r", "x\x1b[31m"}, "Realm 'x\\x1b[31m" + not_available},
      {{"config", "use", "--realm", "x\xc2\x9b"}, "Realm 'x\\u009b" + not_available},
      {{"config", "use", "-a", "x\x1b[31m"}, "No configuration found with auth ID 'x\\x1b[31m'\n"},
      {{"config", "use", "-a", "x\xc2\x9b"}, "No configuration found with auth ID 'x\\u009b'\n"},
      {{"config", "delete", "-a", "x\x1b[31m"},
       "Auth ID 'x\\x1b[31m' not found in configuration\n"},
      {{"config", "delete", "-a", "x\xc2\x9b"}, "Auth ID 'x\\u009b' not found in configuration\n"},
      {{"config", "use", "-r", "r\x1b[31m"},
       "Active configuration switched to realm 'r\\x1b[31m'\n"},
      {{"config", "use", "-a", "id\x1b[31m"},
       "Active configuration set to auth 'id\\x1b[31m' (realm: 'r\\x1b[31m')\n"},
      {{"config", "delete", "-a", "gone\xc2\x9b"},
       "Configuration with auth ID 'gone\\u009b' deleted\n"},
  };
  // The cases share one account file and their order matters: the switch to the realm with the
  // escape character is what the following row reports as that account's realm. The refusals come
  // first, so they see the file as it was written.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    RunResult result = Run(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

// Bytes that are not UTF-8 reach the program on Linux alone: a Windows command line is UTF-16.
TEST_F(AccountsTest, NamesWithBytesThatAreNotUtf8ShowAsEscapes) {
  if (testsupport::ProgramIsWindows()) {
    GTEST_SKIP() << "a Windows command line cannot carry bytes that are not UTF-8";
  }
  home_.WriteAccounts(R"([{"jwt":"a","email":"u@example.com","endpoint":"https://h","active":true,)"
                      R"("authId":"id","availableRealms":["ok"],"currentRealm":"ok"}])");
  // The byte FF occurs in no valid UTF-8 sequence, so it is shown as a byte escape and not as a
  // code point. All three cases are refusals and leave the account in place.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"config", "use", "-r", "x\xff"},
       "Realm 'x\\xff' is not available for the current account. Available realms: [ok]\n"},
      {{"config", "get", "-a", "x\xff"}, "No configuration found with auth ID 'x\\xff'\n"},
      {{"config", "delete", "-a", "x\xff"}, "Auth ID 'x\\xff' not found in configuration\n"},
  };
  for (const auto& [args, out] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, "");
  }
}

// A flag name is a word of the command line too.
TEST_F(AccountsTest, UnknownFlagShowsAsEscapes) {
  home_.WriteAccounts("[]");
  RunResult result = Run({"get", "deployment", "--\x1b[31mred"});
  EXPECT_EQ(result.status, 1);
  // The message appears twice: bare on standard output, then after "Error: " and followed by the
  // usage text on standard error. Only the start of the second is compared, so changes to the
  // usage text do not break this test.
  EXPECT_EQ(result.out, "unknown flag: --\\x1b[31mred\n");
  EXPECT_EQ(result.err.rfind("Error: unknown flag: --\\x1b[31mred\nUsage:\n", 0), 0u) << result.err;
}

TEST_F(AccountsTest, Base64ToleranceAndDataKeyCase) {
  // No realm list is served in this test, and the expected output is still the banner alone.
  home_.Prepare();
  // A line break inside the secret key is skipped; the wrapper key may be in any letter case.
  const std::string key_with_break =
      keys_.secret_key.substr(0, 20) + "\n" + keys_.secret_key.substr(20);
  PlaintextFields fields;
  fields.endpoint = platform_.url();
  const std::string upper = files_.File("upper.json");
  // Built by hand instead of through ConfigFile, which has no way to choose the name of the
  // wrapper key.
  testsupport::WriteFile(
      upper, testsupport::EncryptedFileText(testsupport::Base64(testsupport::EncryptPayload(
                                                testsupport::PlaintextConfigJson(fields), keys_)),
                                            "DATA"));
  RunResult result =
      Run({"config", "set", "-f", upper, "-s", key_with_break, "-k", keys_.auth_key});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, Banner("account-0"));
  EXPECT_EQ(result.err, "");
}

TEST_F(AccountsTest, AuthIdsDuplicatesAndMissingFile) {
  // The next ID follows the highest number in use: 3 and 10 give account-11, and team-a has no
  // number to count. A comparison as text would rank account-3 above account-10 and lead to
  // account-4.
  home_.WriteAccounts(R"([{"jwt":"j3","authId":"account-3","active":true},
    {"jwt":"j10","authId":"account-10"},{"jwt":"jt","authId":"team-a"}])");
  RunResult result = Import(ConfigFile());
  EXPECT_EQ(result.out, Banner("account-11"));

  // The baseline for the two refusals below. The first import has added its account by now, so the
  // same login is a duplicate by its JWT.
  const std::string after_first = AccountFile();
  result = Import(ConfigFile());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Error: Configuration with this JWT already exists with auth ID "
            "'account-11'\n");
  EXPECT_EQ(AccountFile(), after_first);

  // A different token gets past the duplicate check, so the refusal can only come from the auth ID
  // that is already taken.
  PlaintextFields second;
  second.jwt = "second-token";
  result = Import(ConfigFile(second, "second.json"), {"--auth-id", "team-a"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Error: auth ID 'team-a' is already in use\n");
  EXPECT_EQ(AccountFile(), after_first);

  // The same login is accepted under a free ID, and an ID may contain a space.
  result = Import(ConfigFile(second, "second.json"), {"-a", "my team"});
  EXPECT_EQ(result.out, Banner("my team"));
  RunResult view = Run({"config", "list"});
  EXPECT_EQ(std::count(view.out.begin(), view.out.end(), '\n'), 6);  // header and 5 accounts
  // Only the new account, the last line, is active.
  const std::size_t last_line = view.out.rfind('\n', view.out.size() - 2) + 1;
  // Searching backwards from size() - 2 skips the line break that ends the output, so the one
  // found ends the line before the last.
  EXPECT_EQ(view.out.substr(last_line, 7), "my team");
  EXPECT_TRUE(view.out.ends_with("true\n"));
  // The first "true" that ends a line is also the last five characters of the output, so no
  // earlier account is still active.
  EXPECT_EQ(view.out.find("true\n"), view.out.size() - 5);

  result = Import(files_.File("absent.json"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "File " + files_.File("absent.json") + " does not exist\n");
}

TEST_F(AccountsTest, MissingLibcryptoIsOneClearLine) {
  if (testsupport::ProgramIsWindows()) {
    GTEST_SKIP() << "Linux only: the Windows program has its crypto linked in, no libcrypto";
  }
  home_.Prepare();
  // The variable makes the program load a library that does not exist. ConfigFile encrypts inside
  // the test process, so the variable affects only the program's own decryption.
  RunResult result =
      Run({"config", "set", "-f", ConfigFile(), "-s", keys_.secret_key, "-k", keys_.auth_key},
          {{"LUMETRACTL_TEST_LIBCRYPTO", "libcrypto-missing.so.9"}});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  // The library name appears twice because the loader's own message, which already starts with it,
  // follows the program's prefix.
  EXPECT_EQ(result.err,
            "cannot load libcrypto-missing.so.9: libcrypto-missing.so.9: cannot open shared "
            "object file: No such file or directory\n");
}

TEST_F(AccountsTest, ProgramDoesNotLinkLibcrypto) {
  // ldd lists what the loader resolves at start, indirect dependencies included. libcrypto must be
  // absent there, so that commands that decrypt nothing also work on a system without it.
  RunResult ldd = testsupport::RunProgram("/usr/bin/ldd", {LUMETRACTL_BIN});
  ASSERT_EQ(ldd.status, 0) << ldd.err;
  EXPECT_EQ(ldd.out.find("libcrypto"), std::string::npos) << ldd.out;
}

// Three stored accounts; "b" is the active one.
const char* kThreeAccounts = R"([
 {"jwt":"jwt-a","apikey":"key-a","email":"a@example.com","timestamp":1,"endpoint":"ENDPOINT",
  "active":false,"authId":"a","availableRealms":["ra"],"currentRealm":"ra"},
 {"jwt":"jwt-b","apikey":"key-b","email":"b@example.com","timestamp":2,"endpoint":"ENDPOINT",
  "active":true,"authId":"b","availableRealms":["dev","prod"],"currentRealm":"dev"},
 {"jwt":"jwt-c","apikey":"key-c","email":"c@example.com","timestamp":3,"endpoint":"ENDPOINT",
  "active":false,"authId":"c","availableRealms":null,"currentRealm":"rc"}
])";

// Starts each test with three accounts that point at the fake platform, "b" being active. Account
// "c" has a null realm list but a current realm, which exercises the empty cases. Summary reduces
// the account table to one short string, so a test can state the whole state after a change in one
// comparison.
class StoredAccountsTest : public AccountsTest {
 protected:
  void SetUp() override {
    std::string text = kThreeAccounts;
    // Each pass searches from the start again; the loop ends because the inserted address does not
    // contain the placeholder. 8 is the length of "ENDPOINT".
    for (std::size_t at = text.find("ENDPOINT"); at != std::string::npos;
         at = text.find("ENDPOINT")) {
      text.replace(at, 8, platform_.url());
    }
    home_.WriteAccounts(text);
    // Without this run the first command of a test would reformat the file, and the comparisons of
    // its text before and after a refusal would fail.
    Run({"config", "view"});  // the start-up hook rewrites the file in its written form
  }
  // The auth IDs of the active accounts, in file order, and each account's current realm.
  std::string Summary() {
    // The header line is cut off and the first two words of each row are read, so an ID with a
    // space or an empty current realm would be misread. The accounts as stored give "a:ra b:dev*
    // c:rc " with a space at the end.
    RunResult view = Run({"config", "view"});
    std::string summary;
    std::istringstream lines(view.out.substr(view.out.find('\n') + 1));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string auth_id, realm;
      words >> auth_id >> realm;
      summary += auth_id + ":" + realm + (line.ends_with("true") ? "*" : "") + " ";
    }
    return summary;
  }
};

TEST_F(StoredAccountsTest, ViewAndGet) {
  // In the first four columns the longest cells have 7, 13, 16 and 13 characters, which gives 13,
  // 19, 22 and 19.
  const std::string url = platform_.url();
  // Every column but the last: its longest cell + 6.
  const std::vector<std::size_t> widths = {13, 19, 22, 19, url.size() + 6};
  const std::string header =
      Line({"AUTH ID", "CURRENT REALM", "AVAILABLE REALMS", "EMAIL", "ENDPOINT", "ACTIVE"}, widths);
  // Kept apart because `config get` prints the header and this row alone, with or without the ID
  // of the active account.
  const std::string b_line = Line({"b", "dev", "dev,prod", "b@example.com", url, "true"}, widths);
  RunResult view = Run({"config", "view"});
  EXPECT_EQ(view.status, 0);
  EXPECT_EQ(view.out, header + Line({"a", "ra", "ra", "a@example.com", url, "false"}, widths) +
                          b_line + Line({"c", "rc", "", "c@example.com", url, "false"}, widths));
  EXPECT_EQ(Run({"config", "list"}).out, view.out);

  EXPECT_EQ(Run({"config", "get"}).out, header + b_line);
  EXPECT_EQ(Run({"config", "get", "-a", "b"}).out, header + b_line);
  // Auth IDs are compared with their letter case, so "B" does not find "b". Not finding one is a
  // message with status 0, not a failure.
  RunResult missing = Run({"config", "get", "--auth-id", "B"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "No configuration found with auth ID 'B'\n");
  // Viewing and getting read the account file alone and do not contact the platform.
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(StoredAccountsTest, UseSwitchesRealmOrAccount) {
  const std::string before = AccountFile();
  // Realm names are matched with their letter case too: "prod" is in the list, "PROD" is not.
  RunResult result = Run({"config", "use", "--realm", "PROD"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Realm 'PROD' is not available for the current account. Available realms: [dev "
            "prod]\n");
  result = Run({"config", "use", "-a", "nobody"});
  EXPECT_EQ(result.out, "No configuration found with auth ID 'nobody'\n");
  // Neither refusal may touch the file, not even to rewrite it in another layout.
  EXPECT_EQ(AccountFile(), before);

  // A realm switch changes the active account's realm and leaves the active mark where it is. The
  // account switch after it moves the mark and keeps prod stored for "b", ready for a later
  // return.
  result = Run({"config", "use", "-r", "prod"});
  EXPECT_EQ(result.out, "Active configuration switched to realm 'prod'\n");
  EXPECT_EQ(Summary(), "a:ra b:prod* c:rc ");
  result = Run({"config", "use", "--auth-id", "c"});
  EXPECT_EQ(result.out, "Active configuration set to auth 'c' (realm: 'rc')\n");
  EXPECT_EQ(Summary(), "a:ra b:prod c:rc* ");
  // Only the list of available realms decides. The list of "c" is null, so even its own current
  // realm is refused, and the null list prints as empty brackets.
  result = Run({"config", "use", "--realm", "rc"});
  EXPECT_EQ(result.out,
            "Realm 'rc' is not available for the current account. Available realms: []\n");

  // The new active account is what the next run's requests use.
  EXPECT_EQ(Run({"get", "config", "-o"}).out,
            "{\n  \"email\": \"c@example.com\",\n  \"endpoint\": \"" + platform_.url() +
                "\",\n  \"realm\": \"rc\"\n}\n");
}

TEST_F(StoredAccountsTest, FlagRulesOfUseAndDelete) {
  // The checks on flags come before any work on accounts, so the file has to be unchanged at the
  // end.
  const std::string before = AccountFile();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The first command passes the realm before the auth ID, yet the message names the flags that
  // were set as [auth-id realm]; the group itself is printed as [realm auth-id].
  const std::vector<Case> cases = {
      {{"config", "use", "-r", "dev", "-a", "a"},
       "if any flags in the group [realm auth-id] are set none of the others can be; [auth-id "
       "realm] were all set"},
      {{"config", "use"}, "at least one of the flags in the group [realm auth-id] is required"},
      {{"config", "delete"}, "required flag(s) \"auth-id\" not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RunResult result = Run(c.args);
    // Wrong use of flags ends with status 1, while an unknown ID or realm ends with 0.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.message + "\n");
    EXPECT_EQ(result.err.rfind("Error: " + c.message + "\nUsage:\n", 0), 0u) << result.err;
  }
  EXPECT_EQ(AccountFile(), before);
}

TEST_F(StoredAccountsTest, DeleteKeepsOneActiveAccount) {
  RunResult result = Run({"config", "delete", "-a", "B"});
  EXPECT_EQ(result.out, "Auth ID 'B' not found in configuration\n");
  // The active account in the middle of three: the first remaining one becomes active.
  result = Run({"config", "delete", "--auth-id", "b"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Configuration with auth ID 'b' deleted\n");
  // "c" follows the deleted account, but "a" takes over: the choice goes by file order from the
  // start, not by the neighbour.
  EXPECT_EQ(Summary(), "a:ra* c:rc ");
  // An inactive one: the active account stays.
  EXPECT_EQ(Run({"config", "delete", "-a", "c"}).out, "Configuration with auth ID 'c' deleted\n");
  EXPECT_EQ(Summary(), "a:ra* ");
  EXPECT_EQ(Run({"config", "delete", "-a", "a"}).out, "Configuration with auth ID 'a' deleted\n");
  // Deleting the last account leaves an empty list in the file; the file itself is not removed.
  EXPECT_EQ(AccountFile(), "[]");

  // With no account left every command reports its own message and ends with status 0.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The wording depends on the command: switching a realm needs an active account and misses that,
  // while switching by ID reports that there are no accounts. `config view` prints its header
  // alone, and `get configs` adds a row of dashes as a placeholder.
  const std::vector<Case> cases = {
      {{"config", "view"},
       "AUTH ID      CURRENT REALM      AVAILABLE REALMS      EMAIL      ENDPOINT      ACTIVE\n"},
      {{"config", "get"}, "No active configuration found\n"},
      {{"config", "use", "-r", "dev"}, "No active configuration found\n"},
      {{"config", "use", "-a", "b"}, "No configurations found\n"},
      {{"config", "update-context"}, "Error: no active configuration found\n"},
      {{"config", "delete", "-a", "b"}, "Auth ID 'b' not found in configuration\n"},
      {{"get", "configs"}, "REALM   EMAIL   ENDPOINT\n---     ---     ---\n-       -       -\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Run(c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  // `config update-context` is among the cases, so this also shows that it looks for an active
  // account before it sends anything.
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(StoredAccountsTest, UpdateContextRefreshesTheActiveAccount) {
  // The new list still contains dev, so the current realm stays, while prod disappears from the
  // stored list and qa joins it.
  ServeRealms(R"([{"name":"dev"},{"name":"qa"}])");
  RunResult result = Run({"config", "update-context"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Context updated successfully\n");
  EXPECT_EQ(Summary(), "a:ra b:dev* c:rc ");
  EXPECT_NE(AccountFile().find("\"availableRealms\": [\n   \"dev\",\n   \"qa\"\n  ],\n  "
                               "\"currentRealm\": \"dev\""),
            std::string::npos);

  // Now dev is gone and the account moves to the first realm in the platform's order: stage,
  // although qa comes first in the alphabet.
  ServeRealms(R"([{"name":"stage"},{"name":"qa"}])");
  EXPECT_EQ(Run({"config", "update-context"}).out, "Context updated successfully\n");
  EXPECT_EQ(Summary(), "a:ra b:stage* c:rc ");

  std::vector<RecordedRequest> requests = platform_.requests();
  // One request for each of the two refreshes; the `config view` runs behind Summary add none.
  ASSERT_EQ(requests.size(), 2u);  // no version check
  EXPECT_EQ(requests[1].path, kRealmsPath);
  // The credentials are those of the active account, not of the first one in the file.
  EXPECT_EQ(requests[1].Header("Authorization"), "jwt-b");
  EXPECT_EQ(requests[1].Header("apikey"), "key-b");

  const std::string before = AccountFile();
  // An empty list counts as a failed refresh, just like the 401 answer below. Accepting it would
  // leave the account without a realm to choose.
  ServeRealms("[]");
  EXPECT_EQ(Run({"config", "update-context"}).out, "Error: failed to fetch available realms\n");
  ServeRealms(R"({"message":"denied"})", 401);
  EXPECT_EQ(Run({"config", "update-context"}).out, "Error: failed to fetch available realms\n");
  EXPECT_EQ(AccountFile(), before);
}

TEST_F(StoredAccountsTest, UpdateContextWhenNothingAnswers) {
  std::string text = AccountFile();
  const std::string url = platform_.url();
  // Taken once, so the three accounts get the same address.
  const std::string refused = RefusingEndpoint();
  for (std::size_t at = text.find(url); at != std::string::npos; at = text.find(url)) {
    text.replace(at, url.size(), refused);
  }
  // The text came from a file the program had already rewritten, so only the addresses differ from
  // its own layout and the comparison at the end can be exact.
  home_.WriteAccounts(text);
  RunResult result = Run({"config", "update-context"});
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.out.rfind("Error making request: ", 0), 0u) << result.out;
  EXPECT_TRUE(result.out.ends_with("\nError: failed to fetch available realms\n")) << result.out;
  // Two lines in total: the request error, whose reason depends on the system, and the fixed final
  // message.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2);
  EXPECT_EQ(AccountFile(), text);
}

// A stalling endpoint holds the realm discovery no longer than any other request: the time limit
// ends it, and each command goes on as after any failed discovery.
TEST_F(StoredAccountsTest, RealmDiscoveryThatStallsRunsOutOfTime) {
  // The answer would be valid and would arrive after 30 seconds, well inside the normal limit of
  // 300. The realm can therefore stay out of the file only because the shortened limit of 300
  // milliseconds ended the request.
  platform_.On(
      "GET", kRealmsPath,
      FakeResponse{200, R"([{"name":"late"}])", "application/json", std::chrono::seconds(30)});
  const std::map<std::string, std::optional<std::string>> short_limit = {
      {"LUMETRACTL_TEST_TIMEOUT_MS", "300"}};
  const std::string before = AccountFile();
  RunResult update = Run({"config", "update-context"}, short_limit);
  EXPECT_EQ(update.status, 0);
  // The line names the method and the full address; the reason after the colon is left open.
  EXPECT_EQ(
      update.out.rfind("Error making request: GET \"" + platform_.url() + "/design/realms\": ", 0),
      0u)
      << update.out;
  EXPECT_TRUE(update.out.ends_with("\nError: failed to fetch available realms\n")) << update.out;
  EXPECT_EQ(AccountFile(), before);

  PlaintextFields fields;
  fields.jwt = "another-token";
  RunResult import =
      Run({"config", "set", "-f", ConfigFile(fields), "-s", keys_.secret_key, "-k", keys_.auth_key},
          short_limit);
  EXPECT_EQ(import.status, 0);
  EXPECT_EQ(import.out.rfind("Error making request: ", 0), 0u) << import.out;
  // The import carries on after the time limit. It gets account-0 because the stored IDs a, b and
  // c have no number to continue from.
  EXPECT_TRUE(import.out.ends_with(Banner("account-0"))) << import.out;
}

TEST_F(AccountsTest, CompletionOffersTheImportedAuthIdsAndRealms) {
  // Both imports fetch this list, so the offered realms do not depend on which account is active.
  ServeRealms(R"([{"name":"realm-a"},{"name":"realm-b"}])");
  ASSERT_EQ(Import(ConfigFile()).status, 0);
  PlaintextFields second;
  second.jwt = "second-token";
  ASSERT_EQ(Import(ConfigFile(second, "second.json"), {"-a", "team-a"}).status, 0);

  // The final empty argument is the word being completed, so nothing is filtered out and the full
  // list of IDs appears in file order.
  RunResult ids = Run({"__complete", "config", "use", "--auth-id", ""});
  EXPECT_EQ(ids.status, 0);
  EXPECT_EQ(ids.out, "account-0\nteam-a\n:4\n");
  RunResult realms = Run({"__complete", "config", "use", "--realm", ""});
  EXPECT_EQ(realms.out, "realm-a\nrealm-b\n:4\n");
}

TEST_F(AccountsTest, NoSecretLeavesTheAccountFile) {
  ServeRealms(R"([{"name":"realm-a"}])");
  PlaintextFields fields;
  // The values are distinctive, so that a match in the output or in a file cannot be a
  // coincidence.
  fields.jwt = "secret-jwt-4f1d";
  fields.apikey = "secret-apikey-93ab";
  fields.realm_id = "realm-id-7c2e";
  const std::string file = ConfigFile(fields);
  const std::string payload = testsupport::ReadFile(file);
  // The runs below take different paths on purpose: a successful import, a duplicate, a failed
  // decryption, both tables, the JSON form, a refresh and the help text. They go through Run or
  // Import because only those add to outputs_.
  Import(file);
  Import(file);  // refused as a duplicate
  Run({"config", "set", "-f", file, "-s", keys_.secret_key, "-k", "wrong-auth-key"});
  Run({"config", "view"});
  Run({"config", "get"});
  Run({"get", "config"});
  Run({"get", "config", "-o"});
  Run({"config", "update-context"});
  Run({"config", "set", "--help"});

  const std::string account_file = AccountFile();
  // Shows that the token really was imported; if nothing had been stored, the searches below would
  // succeed without proving anything.
  ASSERT_NE(account_file.find("secret-jwt-4f1d"), std::string::npos);
  const std::string b64_payload_start = payload.substr(9, 40);
  for (const std::string& secret :
       {keys_.secret_key, keys_.auth_key, std::string("secret-jwt-4f1d"),
        std::string("secret-apikey-93ab"), std::string("realm-id-7c2e"), b64_payload_start}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(outputs_.find(secret), std::string::npos);
    // The token and the API key are sent to the platform as headers, so they cannot be ruled out
    // in requests. The two decryption keys have no reason to leave the machine, so path, query,
    // body and headers are searched for them.
    if (secret == keys_.secret_key || secret == keys_.auth_key) {
      for (const RecordedRequest& request : platform_.requests()) {
        std::string sent = request.path + request.query + request.body;
        for (const auto& [name, value] : request.headers) sent += name + value;
        EXPECT_EQ(sent.find(secret), std::string::npos);
      }
    }
    // Covers the whole home, so a log, cache or temporary copy would be found as well. The
    // imported file lies in files_, a different directory, and is not searched.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.home())) {
      if (!entry.is_regular_file()) continue;
      const std::string content = testsupport::ReadFile(entry.path().string());
      if (entry.path() == home_.account_file() &&
          (secret == "secret-jwt-4f1d" || secret == "secret-apikey-93ab")) {
        continue;  // the account file is where token and API key belong
      }
      EXPECT_EQ(content.find(secret), std::string::npos) << entry.path();
    }
  }
}

TEST_F(AccountsTest, DiscoveryOverHttpsVerifiesTheCertificate) {
  if (testsupport::ProgramIsWindows()) {
    GTEST_SKIP() << "Linux only: SSL_CERT_FILE; the Windows program trusts the certificate store";
  }
  home_.Prepare();
  std::unique_ptr<FakePlatform> https = FakePlatform::Https();
  https->On("GET", kRealmsPath, FakeResponse{200, R"([{"name":"secure-realm"}])"});
  PlaintextFields fields;
  // Set explicitly, so that ConfigFile does not put in the address of the plain HTTP platform.
  fields.endpoint = https->url();
  const std::string file = ConfigFile(fields);

  // Without the test certificate as a trust anchor the discovery fails and the import goes on.
  RunResult untrusted = Import(file);
  EXPECT_EQ(untrusted.status, 0);
  ASSERT_EQ(untrusted.out.rfind("Error making request: ", 0), 0u) << untrusted.out;
  EXPECT_TRUE(untrusted.out.ends_with("\n" + Banner("account-0"))) << untrusted.out;
  // After the failed discovery the realm list holds just the realm named in the imported file.
  EXPECT_NE(AccountFile().find("\"availableRealms\": [\n   \"realm-a\"\n  ]"), std::string::npos);

  // The second import uses the same token and would be refused as a duplicate if this account were
  // still there. The deletion also frees the ID account-0 for the banner below.
  ASSERT_EQ(Run({"config", "delete", "-a", "account-0"}).status, 0);
  // Written out in full because Import takes no environment variables, and the certificate has to
  // be passed in one.
  RunResult trusted =
      Run({"config", "set", "-f", file, "-s", keys_.secret_key, "-k", keys_.auth_key},
          {{"SSL_CERT_FILE", https->cert_file()}});
  EXPECT_EQ(trusted.out, Banner("account-0"));
  EXPECT_NE(AccountFile().find("\"availableRealms\": [\n   \"secure-realm\"\n  ]"),
            std::string::npos);
}

TEST_F(AccountsTest, DirectoryThatCannotBeCreated) {
  // A regular file stands where a parent directory is needed, so creating the directory fails even
  // for a user whom permissions would not stop.
  const std::string blocker = files_.File("blocker");
  testsupport::WriteFile(blocker, "not a directory");
  ServeRealms(R"([{"name":"realm-a"}])");
  RunResult result =
      Run({"config", "set", "-f", ConfigFile(), "-s", keys_.secret_key, "-k", keys_.auth_key},
          {{"LUMETRACTL_PATH", blocker + "/cfg"}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The error names the parent that could not be made, not the "cfg" below it. Only the end is
  // compared, since other messages may come before it.
  EXPECT_TRUE(result.out.ends_with("\nError writing configuration file: mkdir " + blocker +
                                   ": not a directory\n"))
      << result.out;
  EXPECT_EQ(result.out.find("Configuration completed"), std::string::npos);
}

}  // namespace
