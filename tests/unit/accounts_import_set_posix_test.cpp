// Imports over what only POSIX systems make: FIFOs, modes, a directory without write access.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "accounts/import.h"
#include "app/run_ended.h"
#include "config/store.h"
#include "import_set_fixture.h"
#include "support/encrypted_config.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"

namespace lumetra::accounts {
namespace {

using testsupport::PlaintextFields;

using import_testing::Banner;
using import_testing::ImportFixture;

// The fixture's configuration directory does not exist yet, so the import has to create it, and
// the directory `a` under the root as well.
TEST(SetNewConfigFile, FirstImportCreatesPrivateDirectoryAndFile) {
  ImportFixture f;
  PlaintextFields fields;
  fields.endpoint = "https://api.example.test";
  // A successful import returns -1, and so does the refused one in the next test; the printed text
  // is what tells them apart.
  EXPECT_EQ(f.Import(f.File(fields)), -1);
  EXPECT_EQ(f.out.str(), Banner("account-0"));
  EXPECT_EQ(f.err.str(), "");

  struct stat info {};
  ASSERT_EQ(stat(f.ctx.config_dir.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries. Group and others get no rights,
  // as the file holds the token and the API key in plain text.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((f.root.path() + "/a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((f.ctx.config_dir + "config.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Compares the whole text, so key order, the one-space indentation and the missing final line
  // break are all fixed here.
  EXPECT_EQ(f.AccountFile(), R"([
 {
  "jwt": "jwt-of-test-login",
  "apikey": "apikey-of-test-login",
  "email": "user@example.com",
  "timestamp": 1700000000123,
  "endpoint": "https://api.example.test",
  "active": true,
  "authId": "account-0",
  "availableRealms": [
   "realm-a",
   "realm-b"
  ],
  "currentRealm": "realm-a"
 }
])");

  ASSERT_EQ(f.transport.requests.size(), 1u);
  const HttpRequest& sent = f.transport.requests[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.url, "https://api.example.test/design/realms");
  EXPECT_EQ(sent.body, "");
  // The time limit of every other request (a stalling endpoint cannot hold the run).
  EXPECT_EQ(sent.timeout, std::optional<std::chrono::milliseconds>(std::chrono::seconds(300)));
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"apikey", "apikey-of-test-login"},
      {"Authorization", "jwt-of-test-login"},
      {"Accept", "application/json"},
      {"Content-Type", "application/json"},
      {"User-Agent", "lumetra-ctl"}};
  // Both sides are lists, so an extra header or another order fails too.
  EXPECT_EQ(sent.headers, headers);
}

// An account file that cannot be read at all is left alone too.
TEST(SetNewConfigFile, AccountFileThatCannotBeReadIsLeftUnchanged) {
  ImportFixture f;
  // The root already exists, so the FIFO can be put in place before the import.
  f.ctx.config_dir = f.root.path() + "/";
  const std::string path = f.ctx.config_dir + "config.json";
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
  // instead of failing.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(f.Import(f.File({})), -1);
  EXPECT_EQ(f.out.str(), "Error writing configuration file: the account file " + path +
                             " cannot be read, so it is left unchanged: open " + path +
                             ": not a regular file\n");
  struct stat info {};
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  // An import that put a regular file in its place would show here.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
}  // namespace lumetra::accounts
