/*
 * Runs whole imports against a scripted transport and checks the returned status, the printed
 * text, the requests sent and the stored accounts. Each case builds its own fixture, so no stored
 * account or output carries over between cases. An import that succeeds or is refused over the
 * stored accounts returns -1 and reports on standard output; an input that cannot be decrypted or
 * parsed returns 2 and reports on standard error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "accounts/import.h"
#include "app/run_ended.h"
#include "config/store.h"
#include "import_set_fixture.h"
#include "support/encrypted_config.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"

namespace lumetra::accounts {
namespace {

using config::Configuration;
using config::WriteAccounts;

using testsupport::PlaintextFields;

using import_testing::Banner;
using import_testing::ImportFixture;

TEST(SetNewConfigFile, RealmDiscoveryOutcomes) {
  struct Case {
    const char* name;
    Result<HttpResponse> answer;
    std::string out_before_banner;
    std::vector<std::string> realms;
  };
  // Any non-empty list of objects is taken, whatever the HTTP status, and an entry without a name
  // becomes an empty realm instead of being skipped. Every other answer falls back to the realm
  // named in the file.
  const Case cases[] = {
      {"list with the file's realm",
       HttpResponse{200, R"([{"name":"x"},{"name":"realm-a"}])"},
       "",
       {"x", "realm-a"}},
      {"list without the file's realm",
       HttpResponse{200, R"([{"name":"x"},{"id":"y"}])"},
       "",
       {"x", ""}},
      {"error status with a list body still counts",
       HttpResponse{500, R"([{"name":"z"}])"},
       "",
       {"z"}},
      {"error status with a message",
       HttpResponse{401, R"({"message":"denied"})"},
       "",
       {"realm-a"}},
      {"empty list", HttpResponse{200, "[]"}, "", {"realm-a"}},
      {"null body", HttpResponse{200, "null"}, "", {"realm-a"}},
      {"not JSON", HttpResponse{200, "<html>"}, "", {"realm-a"}},
      {"list of texts", HttpResponse{200, R"(["realm-a"])"}, "", {"realm-a"}},
      {"transport failure",
       Error("Get \"http://127.0.0.1:9/design/realms\": connection refused",
             ErrorKind::kConnectionRefused),
       "Error making request: Get \"http://127.0.0.1:9/design/realms\": connection refused\n",
       {"realm-a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportFixture f;
    f.transport.otherwise = c.answer;
    EXPECT_EQ(f.Import(f.File({})), -1);
    // The banner follows in every row: failed discovery does not stop an import, and only a
    // transport failure prints a line of its own.
    EXPECT_EQ(f.out.str(), c.out_before_banner + Banner("account-0"));
    std::vector<Configuration> accounts = f.Accounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].available_realms, c.realms);
    // The file's realm stays current even when the discovered list lacks it, as with "z" alone.
    EXPECT_EQ(accounts[0].current_realm, "realm-a");
  }
}

TEST(SetNewConfigFile, EndpointWithControlCharacterIsNotSent) {
  ImportFixture f;
  PlaintextFields fields;
  // Sent as it is, the line break would start a new header line. The URL is refused before the
  // transport sees it, yet the account is still stored with the fallback realm.
  fields.endpoint = "http://127.0.0.1:1\r\nX: y";
  EXPECT_EQ(f.Import(f.File(fields)), -1);
  EXPECT_TRUE(f.transport.requests.empty());
  EXPECT_EQ(f.out.str(),
            "Error creating request: parse \"http://127.0.0.1:1\\r\\nX: y/design/realms\": invalid "
            "control character in URL\n" +
                Banner("account-0"));
}

TEST(SetNewConfigFile, GeneratedAuthIdsFollowTheHighestAccountNumber) {
  struct Case {
    std::vector<std::string> existing;
    std::string next;
  };
  // A number is read from the start of the text after "account-", so "account-7abc" counts as 7
  // and is followed by 8, "account-+4" counts as 4, and "account-x" has none. The search for a
  // free number compares whole IDs instead: next to "account-1x", "account-1" is still free.
  const Case cases[] = {
      {{"account-3", "account-10"}, "account-11"},
      {{"account-0", "team-a"}, "account-1"},
      {{"team-a", "account-x"}, "account-0"},
      {{"account-7abc", "account--2"}, "account-8"},
      {{"account-+4"}, "account-5"},
      // At the largest number there is no "one more": the lowest number not in use.
      {{"account-9223372036854775807"}, "account-0"},
      {{"account-0", "account-9223372036854775807", "account-2", "account-1x"}, "account-1"},
      {{"account-9223372036854775806"}, "account-9223372036854775807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    ImportFixture f;
    // An existing directory, so the accounts can be stored before the import runs.
    f.ctx.config_dir = f.root.path() + "/";
    std::vector<Configuration> stored;
    for (const std::string& id : c.existing) {
      Configuration account;
      // Must differ from the imported token, or the import would be refused as a duplicate before
      // an ID is generated.
      account.jwt = "jwt-" + id;
      account.auth_id = id;
      // All stored accounts start active, so the check below shows that the import switches off
      // each of them, not just one.
      account.active = true;
      stored.push_back(account);
    }
    ASSERT_FALSE(WriteAccounts(f.ctx.config_dir, stored));
    EXPECT_EQ(f.Import(f.File({})), -1);
    EXPECT_EQ(f.out.str(), Banner(c.next));
    std::vector<Configuration> accounts = f.Accounts();
    ASSERT_EQ(accounts.size(), c.existing.size() + 1);
    for (std::size_t i = 0; i < c.existing.size(); ++i) EXPECT_FALSE(accounts[i].active);
    // The new account goes to the end of the list and becomes the active one.
    EXPECT_TRUE(accounts.back().active);
    EXPECT_EQ(accounts.back().auth_id, c.next);
  }
}

TEST(SetNewConfigFile, RefusesATokenOrAuthIdAlreadyStored) {
  ImportFixture f;
  const std::string first = f.File({}, "first.json");
  ASSERT_EQ(f.Import(first, "team-a"), -1);
  const std::string stored = f.AccountFile();

  // The stream gathers the output of every import, so it is emptied before each one to compare
  // only the latest.
  f.out.str("");
  // No auth ID is given this time, so the token alone causes the refusal, and the message names
  // the account that holds it.
  EXPECT_EQ(f.Import(first), -1);
  EXPECT_EQ(f.out.str(),
            "Error: Configuration with this JWT already exists with auth ID 'team-a'\n");
  EXPECT_EQ(f.AccountFile(), stored);

  PlaintextFields second;
  // With a new token, only the auth ID can collide. The same token is accepted under "team-b"
  // afterwards, which shows that the refused attempt stored nothing.
  second.jwt = "another-token";
  f.out.str("");
  EXPECT_EQ(f.Import(f.File(second, "second.json"), "team-a"), -1);
  EXPECT_EQ(f.out.str(), "Error: auth ID 'team-a' is already in use\n");
  EXPECT_EQ(f.AccountFile(), stored);

  f.out.str("");
  EXPECT_EQ(f.Import(f.File(second, "second.json"), "team-b"), -1);
  EXPECT_EQ(f.out.str(), Banner("team-b"));
  EXPECT_EQ(f.err.str(), "");
}

// An account file that is there and holds something yet cannot be decoded is never replaced by a
// list holding only the new account: the import stops, naming the file and the fault.
TEST(SetNewConfigFile, AccountFileThatCannotBeDecodedIsLeftUnchanged) {
  // Only the second entry is at fault: 1.7e12 is a whole number, but its exponent form is not
  // accepted for an int64. One bad entry is enough to refuse the whole file, although the other
  // two could be decoded.
  const std::string three = R"([{"jwt":"a","authId":"account-0","timestamp":1700000000000},)"
                            R"({"jwt":"b","authId":"account-1","timestamp":1.7e12},)"
                            R"({"jwt":"c","authId":"account-2","active":true}])";
  struct Case {
    std::string content;
    std::string fault;
  } cases[] = {
      {three, "cannot decode number into field Configuration.timestamp of type int64"},
      {"jwt = secret\n",
       "parse error at line 1, column 1: syntax error while parsing value - invalid literal"},
      {R"({"jwt":"a"})", "cannot decode object into a list of Configuration"},
      {" \n", "unexpected end of JSON input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    ImportFixture f;
    f.ctx.config_dir = f.root.path() + "/";
    const std::string path = f.ctx.config_dir + "config.json";
    testsupport::WriteFile(path, c.content);
    EXPECT_EQ(f.Import(f.File({})), -1);
    EXPECT_EQ(f.out.str(), "Error writing configuration file: the account file " + path +
                               " cannot be decoded, so it is left unchanged: " + c.fault + "\n");
    // Compared byte by byte, so even rewriting the same accounts in another layout would fail.
    EXPECT_EQ(f.AccountFile(), c.content);
  }
  // Nothing to lose: no file, an empty one, or an empty list.
  for (const std::optional<std::string>& content :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("null"), std::optional<std::string>("[]")}) {
    ImportFixture f;
    f.ctx.config_dir = f.root.path() + "/";
    // Without a value no file is made at all. An empty file counts as no accounts, unlike the one
    // above that holds only a space and a line break.
    if (content) testsupport::WriteFile(f.ctx.config_dir + "config.json", *content);
    EXPECT_EQ(f.Import(f.File({})), -1);
    EXPECT_EQ(f.out.str(), Banner("account-0"));
  }
}

TEST(SetNewConfigFile, StopsWithStatusTwoOnStandardError) {
  struct Case {
    const char* name;
    // A function rather than a path, because the file must lie in the case's own fixture and be
    // encrypted with its keys, and that fixture exists only once the loop below runs.
    std::function<std::string(ImportFixture&)> file;
    std::string err;
  };
  // The inner function copies the text, as it is called long after the argument is gone.
  auto plaintext_file = [](const std::string& plaintext) {
    return [plaintext](ImportFixture& f) {
      const std::string path = f.root.File("plain.json");
      testsupport::WriteFile(path, testsupport::EncryptedConfigFile(plaintext, f.keys));
      return path;
    };
  };
  auto raw_file = [](const std::string& content) {
    return [content](ImportFixture& f) {
      const std::string path = f.root.File("raw.json");
      testsupport::WriteFile(path, content);
      return path;
    };
  };
  PlaintextFields fractional;
  // The field is JSON source, not a value: this becomes the number 17.5, and the quotes in the
  // next one make it a text.
  fractional.timestamp = "17.5";
  PlaintextFields text_time;
  text_time.timestamp = "\"1700000000\"";
  // Errors that end in a line break are the complete message; the others are only its beginning,
  // since the parser's own words follow. The 200 bytes of the last row are enough to pass the
  // nonce length check, so that row reaches authentication.
  const Case cases[] = {
      {"timestamp with a fraction", plaintext_file(testsupport::PlaintextConfigJson(fractional)),
       "failed to parse plaintext configuration: "},
      {"timestamp as a text", plaintext_file(testsupport::PlaintextConfigJson(text_time)),
       "failed to parse plaintext configuration: "},
      {"plaintext not JSON", plaintext_file("jwt=abc"),
       "failed to parse plaintext configuration: "},
      {"not an encrypted file", raw_file("hello"), "ciphertext too short\n"},
      {"data not a text", raw_file(R"({"data": 5})"), "ciphertext too short\n"},
      {"payload of another key",
       raw_file(testsupport::EncryptedFileText(testsupport::Base64(std::string(200, 'x')))),
       "cipher: message authentication failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportFixture f;
    EXPECT_EQ(f.Import(c.file(f)), 2);
    EXPECT_EQ(f.out.str(), "");
    // Searching backwards from position 0 can only match there, so this tests that the message
    // starts with the expected text.
    EXPECT_EQ(f.err.str().rfind(c.err, 0), 0u) << f.err.str();
    EXPECT_EQ(f.err.str().back(), '\n');
    EXPECT_TRUE(f.transport.requests.empty());
    // The import stops before it creates anything, so the configuration directory must still be
    // missing.
    EXPECT_FALSE(testsupport::FileExists(f.ctx.config_dir));
  }
}

TEST(SetNewConfigFile, ReadsTheDataKeyInAnyLetterCase) {
  ImportFixture f;
  const std::string payload = testsupport::Base64(
      testsupport::EncryptPayload(testsupport::PlaintextConfigJson({}), f.keys));
  const std::string path = f.root.File("upper.json");
  // The payload itself is valid, so the spelling of the key is the only thing that could make this
  // import fail.
  testsupport::WriteFile(path, testsupport::EncryptedFileText(payload, "DaTa"));
  EXPECT_EQ(f.Import(path), -1);
  EXPECT_EQ(f.out.str(), Banner("account-0"));
}

TEST(SetNewConfigFile, MissingFileAndUnwritableDirectory) {
  ImportFixture f;
  EXPECT_EQ(f.Import(f.root.File("absent.json")), -1);
  EXPECT_EQ(f.out.str(), "File " + f.root.File("absent.json") + " does not exist\n");
  // The file is looked for before anything is sent.
  EXPECT_TRUE(f.transport.requests.empty());

  f.out.str("");
  // A regular file in the place of a parent directory makes mkdir fail for every user, whereas
  // missing write permission would not stop root. The message names this file, not the "cfg" below
  // it.
  testsupport::WriteFile(f.root.File("plain-file"), "x");
  f.ctx.config_dir = f.root.File("plain-file") + "/cfg/";
  EXPECT_EQ(f.Import(f.File({})), -1);
  EXPECT_EQ(f.out.str(), "Error writing configuration file: mkdir " + f.root.File("plain-file") +
                             ": not a directory\n");
}

}  // namespace
}  // namespace lumetra::accounts
