/*
 * Runs the account commands against a JSON config file in a temporary directory, with HTTP
 * answered from a script. A test usually stores accounts, calls a command through the shared
 * context, then compares the printed text and the accounts read back from disk. Commands report
 * ordinary refusals as printed text, while UpdateContext returns an error. Output gathers in one
 * stream until it is taken, so it has to be drained between commands for exact comparisons.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "accounts/accounts.h"
#include "config/store.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"

namespace lumetra::accounts {
namespace {

using config::Configuration;
using config::ReadAccounts;
using config::WriteAccounts;

using testsupport::ScriptedTransport;

// Derives the text fields from the auth ID so expected rows can be written by hand: "a1" gives the
// token "jwt-a1". An empty realms argument stores a present but empty list, which is different
// from an absent one.
Configuration Account(std::string auth_id, bool active, std::vector<std::string> realms,
                      std::string current) {
  Configuration account;
  account.jwt = "jwt-" + auth_id;
  account.apikey = "key-" + auth_id;
  account.email = auth_id + "@example.com";
  account.timestamp = 7;
  account.endpoint = "https://" + auth_id + ".example.test";
  account.active = active;
  // Moved only after the strings above are built from it, since a moved-from string has no
  // dependable content.
  account.auth_id = std::move(auth_id);
  account.available_realms = std::move(realms);
  account.current_realm = std::move(current);
  return account;
}

// The context is built from the members declared above it, and C++ initialises members in
// declaration order, so ctx has to stay below root, the streams and transport.
struct AccountsFixture {
  testsupport::TempDir root;
  std::ostringstream out, err;
  std::istringstream in;
  ScriptedTransport transport{HttpResponse{200, "[]"}};
  Context ctx = Context(out, err, in).WithConfigDir(root.path() + "/").WithTransport(transport);

  // A fatal assertion needs a function returning void, and it leaves only Store, not the calling
  // test. WriteAccounts yields a value that tests true on failure.
  void Store(const std::vector<Configuration>& accounts) {
    ASSERT_FALSE(WriteAccounts(ctx.config_dir, accounts));
  }
  std::vector<Configuration> Stored() const { return ReadAccounts(ctx.config_dir); }
  std::string File() const { return testsupport::ReadFile(ctx.config_dir + "config.json"); }
  std::string TakeOut() {
    std::string text = out.str();
    out.str("");
    return text;
  }
};

// One aligned line: every cell but the last padded with spaces to its width.
std::string Line(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
  // Needs at least one cell, a width for each cell but the last, and no cell longer than its
  // width: the subtraction is unsigned and would wrap. With width 15, "a1" is followed by 13
  // spaces.
  std::string line;
  for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
    line += cells[i] + std::string(widths[i] - cells[i].size(), ' ');
  }
  return line + cells.back() + "\n";
}

std::vector<bool> ActiveFlags(const std::vector<Configuration>& accounts) {
  std::vector<bool> flags;
  for (const Configuration& account : accounts) flags.push_back(account.active);
  return flags;
}

TEST(AccountTable, ColumnsAreLongestCellPlusSixAndLastIsNotPadded) {
  AccountsFixture f;
  f.Store({Account("account-0", false, {"dev", "prod"}, "dev"), Account("a1", true, {}, "x")});
  Configuration no_list = Account("team-a", false, {}, "r");
  // An absent list, unlike the empty one of "a1"; both have to print as an empty cell.
  no_list.available_realms.reset();
  std::vector<Configuration> all = f.Stored();
  all.push_back(no_list);
  f.Store(all);

  // Widths: the longest cell + 6 (9, 13, 16, 21 and 30 characters) for all but the last column.
  const std::vector<std::size_t> widths = {15, 19, 22, 27, 36};
  ListAccounts(f.ctx);
  EXPECT_EQ(
      f.TakeOut(),
      Line({"AUTH ID", "CURRENT REALM", "AVAILABLE REALMS", "EMAIL", "ENDPOINT", "ACTIVE"},
           widths) +
          Line({"account-0", "dev", "dev,prod", "account-0@example.com",
                "https://account-0.example.test", "false"},
               widths) +
          Line({"a1", "x", "", "a1@example.com", "https://a1.example.test", "true"}, widths) +
          Line({"team-a", "r", "", "team-a@example.com", "https://team-a.example.test", "false"},
               widths));

  GetAccount(f.ctx, "");
  // Widths follow the rows actually printed: with "account-0" gone the header "AUTH ID" is the
  // longest cell of its column, 7 + 6 = 13, and the endpoint column shrinks to 23 + 6 = 29.
  const std::vector<std::size_t> one = {13, 19, 22, 20, 29};
  EXPECT_EQ(
      f.TakeOut(),
      Line({"AUTH ID", "CURRENT REALM", "AVAILABLE REALMS", "EMAIL", "ENDPOINT", "ACTIVE"}, one) +
          Line({"a1", "x", "", "a1@example.com", "https://a1.example.test", "true"}, one));
}

TEST(AccountTable, EmptyOrMissingFile) {
  AccountsFixture f;
  ListAccounts(f.ctx);
  EXPECT_EQ(f.TakeOut(),
            Line({"AUTH ID", "CURRENT REALM", "AVAILABLE REALMS", "EMAIL", "ENDPOINT", "ACTIVE"},
                 {13, 19, 22, 11, 14}));
  GetAccount(f.ctx, "");
  EXPECT_EQ(f.TakeOut(), "No active configuration found\n");
  GetAccount(f.ctx, "nope");
  EXPECT_EQ(f.TakeOut(), "No configuration found with auth ID 'nope'\n");
  SetAccount(f.ctx, "nope");
  EXPECT_EQ(f.TakeOut(), "No configurations found\n");
  SetRealm(f.ctx, "dev");
  EXPECT_EQ(f.TakeOut(), "No active configuration found\n");
  DeleteAccount(f.ctx, "nope");
  EXPECT_EQ(f.TakeOut(), "Auth ID 'nope' not found in configuration\n");
  MaybeError error = UpdateContext(f.ctx);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "no active configuration found");
  // Neither the queries nor the failed changes may create the file, and UpdateContext has to give
  // up before it sends a request.
  EXPECT_FALSE(testsupport::FileExists(f.ctx.config_dir + "config.json"));
  EXPECT_TRUE(f.transport.requests.empty());
}

TEST(GetAccount, ByAuthIdOrNotFoundWithoutHeader) {
  AccountsFixture f;
  f.Store({Account("a", true, {"r"}, "r"), Account("b", false, {"s"}, "s")});
  GetAccount(f.ctx, "b");
  EXPECT_NE(f.out.str().find("\nb     "), std::string::npos) << f.out.str();
  EXPECT_EQ(f.out.str().find("\na "), std::string::npos);
  f.TakeOut();
  GetAccount(f.ctx, "B");
  EXPECT_EQ(f.TakeOut(), "No configuration found with auth ID 'B'\n");
}

TEST(SetAccount, SwitchesOnlyOnAnExactMatch) {
  AccountsFixture f;
  // Two accounts start active, so the switch to "b" has to clear both marks and not just the first
  // one found.
  f.Store({Account("a", true, {"r"}, "r"), Account("b", false, {"s", "t"}, "t"),
           Account("c", true, {}, "")});
  const std::string before = f.File();
  SetAccount(f.ctx, "B");
  EXPECT_EQ(f.TakeOut(), "No configuration found with auth ID 'B'\n");
  EXPECT_EQ(f.File(), before);

  SetAccount(f.ctx, "b");
  EXPECT_EQ(f.TakeOut(), "Active configuration set to auth 'b' (realm: 't')\n");
  EXPECT_EQ(ActiveFlags(f.Stored()), (std::vector<bool>{false, true, false}));
}

TEST(SetRealm, SwitchesAnAvailableRealmOfTheActiveAccounts) {
  AccountsFixture f;
  // With two active accounts the first in stored order, "b", decides which realms are accepted and
  // listed; the "other" of "c" does not show up in the message.
  f.Store({Account("a", false, {"x"}, "x"), Account("b", true, {"dev", "prod"}, "dev"),
           Account("c", true, {"other"}, "other")});
  const std::string before = f.File();
  SetRealm(f.ctx, "PROD");
  EXPECT_EQ(f.TakeOut(),
            "Realm 'PROD' is not available for the current account. Available realms: [dev "
            "prod]\n");
  SetRealm(f.ctx, "x");
  EXPECT_EQ(f.TakeOut(),
            "Realm 'x' is not available for the current account. Available realms: [dev prod]\n");
  EXPECT_EQ(f.File(), before);

  SetRealm(f.ctx, "prod");
  EXPECT_EQ(f.TakeOut(), "Active configuration switched to realm 'prod'\n");
  std::vector<Configuration> stored = f.Stored();
  EXPECT_EQ(stored[0].current_realm, "x");
  EXPECT_EQ(stored[1].current_realm, "prod");
  EXPECT_EQ(stored[2].current_realm, "prod");  // every active account follows

  Configuration no_list = Account("d", true, {}, "");
  // An absent list counts as one without realms: the switch is refused and the brackets print
  // empty.
  no_list.available_realms.reset();
  f.Store({no_list});
  SetRealm(f.ctx, "prod");
  EXPECT_EQ(f.TakeOut(),
            "Realm 'prod' is not available for the current account. Available realms: []\n");
}

TEST(DeleteAccount, KeepsOrderAndPassesTheActiveMarkToTheFirstRemaining) {
  struct Case {
    const char* name;
    std::vector<bool> active_before;
    std::string removed;
    std::vector<std::string> remaining;
    std::vector<bool> active_after;
  };
  // When the active account goes, the mark moves to the first one left, wherever the removed one
  // stood: dropping "c" from a, b, c marks "a". Removing an inactive account leaves the mark
  // alone, so "c" stays active at its new index 1.
  const Case cases[] = {
      {"active first", {true, false, false}, "a", {"b", "c"}, {true, false}},
      {"active last", {false, false, true}, "c", {"a", "b"}, {true, false}},
      {"active middle", {false, true, false}, "b", {"a", "c"}, {true, false}},
      {"inactive removed", {false, false, true}, "a", {"b", "c"}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountsFixture f;
    f.Store({Account("a", c.active_before[0], {}, ""), Account("b", c.active_before[1], {}, ""),
             Account("c", c.active_before[2], {}, "")});
    DeleteAccount(f.ctx, c.removed);
    EXPECT_EQ(f.TakeOut(), "Configuration with auth ID '" + c.removed + "' deleted\n");
    std::vector<Configuration> stored = f.Stored();
    std::vector<std::string> ids;
    for (const Configuration& account : stored) ids.push_back(account.auth_id);
    EXPECT_EQ(ids, c.remaining);
    EXPECT_EQ(ActiveFlags(stored), c.active_after);
  }
}

TEST(DeleteAccount, LastAccountLeavesAnEmptyList) {
  AccountsFixture f;
  f.Store({Account("a", true, {}, "")});
  DeleteAccount(f.ctx, "A");
  EXPECT_EQ(f.TakeOut(), "Auth ID 'A' not found in configuration\n");
  DeleteAccount(f.ctx, "a");
  EXPECT_EQ(f.TakeOut(), "Configuration with auth ID 'a' deleted\n");
  EXPECT_EQ(f.File(), "[]");
}

TEST(UpdateContext, RefreshesRealmsOfTheActiveAccounts) {
  struct Case {
    const char* name;
    std::string current;
    std::string answer;
    std::vector<std::string> realms;
    std::string current_after;
  };
  // A current realm that is still offered stays, even when it is not first; "old" is missing from
  // the answer, so the first offered realm, "dev", replaces it.
  const Case cases[] = {
      {"current still offered",
       "prod",
       R"([{"name":"dev"},{"name":"prod"}])",
       {"dev", "prod"},
       "prod"},
      {"current withdrawn", "old", R"([{"name":"dev"},{"name":"prod"}])", {"dev", "prod"}, "dev"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountsFixture f;
    f.Store({Account("a", false, {"x"}, "x"), Account("b", true, {c.current}, c.current)});
    f.transport.otherwise = HttpResponse{200, c.answer};
    EXPECT_FALSE(UpdateContext(f.ctx));
    // Two accounts are stored but only the active one is looked up. The check is fatal because the
    // next lines index into requests.
    ASSERT_EQ(f.transport.requests.size(), 1u);
    EXPECT_EQ(f.transport.requests[0].url, "https://b.example.test/design/realms");
    // Pins the position as well as the value: Authorization is the second header and carries the
    // stored jwt with no scheme word before it.
    EXPECT_EQ(f.transport.requests[0].headers[1],
              (std::pair<std::string, std::string>{"Authorization", "jwt-b"}));
    std::vector<Configuration> stored = f.Stored();
    EXPECT_EQ(stored[0].available_realms, (std::vector<std::string>{"x"}));
    EXPECT_EQ(stored[1].available_realms, c.realms);
    EXPECT_EQ(stored[1].current_realm, c.current_after);
  }
}

TEST(UpdateContext, FailedDiscoveryChangesNothing) {
  AccountsFixture f;
  f.Store({Account("a", true, {"x"}, "x")});
  const std::string before = f.File();
  struct Case {
    const char* name;
    Result<HttpResponse> answer;
    std::string out;
  };
  // One fixture serves the whole loop, which works because a failure leaves the file as it was.
  // Only the refused connection prints a line; the other two report through the returned error
  // alone, and the server's "down" is not shown in the output.
  const Case cases[] = {
      {"empty list", HttpResponse{200, "[]"}, ""},
      {"error status", HttpResponse{500, R"({"message":"down"})"}, ""},
      {"refused", Error("connection refused"), "Error making request: connection refused\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.transport.otherwise = c.answer;
    MaybeError error = UpdateContext(f.ctx);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "failed to fetch available realms");
    EXPECT_EQ(f.TakeOut(), c.out);
    EXPECT_EQ(f.File(), before);
  }
}

TEST(UpdateContext, AnAccountSwitchDuringTheRequestIsNotOverwritten) {
  AccountsFixture f;
  f.Store({Account("a", true, {"x"}, "x"), Account("b", false, {"y"}, "y")});
  f.transport.otherwise = HttpResponse{200, R"([{"name":"new"}])"};
  // Stands in for a second process that changes the active account while the request is under way.
  // Its context shares the directory but writes to its own stream, and UpdateContext has to notice
  // the change on disk before saving.
  f.transport.on_send = [&f] {
    std::ostringstream ignored;
    Context other = Context(ignored, ignored, f.in).WithConfigDir(f.ctx.config_dir);
    SetAccount(other, "b");
  };
  MaybeError error = UpdateContext(f.ctx);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "the active configuration changed while its realms were fetched");
  std::vector<Configuration> stored = f.Stored();
  EXPECT_EQ(stored[0].available_realms, (std::vector<std::string>{"x"}));
  EXPECT_EQ(stored[1].available_realms, (std::vector<std::string>{"y"}));
}

TEST(PrintActiveCredentials, TableOrOneJsonObject) {
  AccountsFixture f;
  f.ctx.account = Credentials{"secret-api-key", "secret-token", "u@example.com",
                              "https://api.example.test", "realm-a"};
  PrintActiveCredentials(f.ctx, false);
  // Columns here are the longest cell plus 3: "realm-a" gives 7 + 3 = 10 and the 13-character
  // email gives 16. The exact comparisons also show that the API key and the token are printed in
  // neither form.
  EXPECT_EQ(f.TakeOut(),
            Line({"REALM", "EMAIL", "ENDPOINT"}, {10, 16}) + Line({"---", "---", "---"}, {10, 16}) +
                Line({"realm-a", "u@example.com", "https://api.example.test"}, {10, 16}));
  PrintActiveCredentials(f.ctx, true);
  EXPECT_EQ(f.TakeOut(),
            "{\n  \"email\": \"u@example.com\",\n  \"endpoint\": \"https://api.example.test\",\n"
            "  \"realm\": \"realm-a\"\n}\n");

  // Without credentials the table still has one row, made of dashes, while the JSON object keeps
  // its three keys with empty strings.
  f.ctx.account.reset();
  PrintActiveCredentials(f.ctx, false);
  EXPECT_EQ(f.TakeOut(), "REALM   EMAIL   ENDPOINT\n---     ---     ---\n-       -       -\n");
  PrintActiveCredentials(f.ctx, true);
  EXPECT_EQ(f.TakeOut(), "{\n  \"email\": \"\",\n  \"endpoint\": \"\",\n  \"realm\": \"\"\n}\n");
}

}  // namespace
}  // namespace lumetra::accounts
