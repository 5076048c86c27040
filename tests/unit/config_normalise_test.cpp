/*
 * Tests the conversion of account files on text alone, without touching the disk. Normalise takes
 * the file's text and its layout and gives back the accounts, the text to write and whether that
 * text differs, or an error. A table drives the main test, which feeds each successful result in
 * again to show that a second pass changes nothing. The numbering of missing auth IDs is also
 * tested directly, through GiveMissingAuthIds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/normalise.h"

namespace lumetra::config {
namespace {

// One call of Normalise with its expected result; a row has either an output or an error, and the
// error decides which checks run.
struct NormaliseCase {
  const char* name;
  // Given by the caller, as Normalise is told the layout here instead of finding it out from a
  // version file.
  AccountFileLayout layout;
  std::string in;
  std::string out;    // the accounts written back, compared as JSON (unused on error)
  std::string error;  // the start of the error message; empty: none
};

// The numbering reads leniently: "account-+4x" counts as 4 and "account-" has no number, so next
// to account-10 the empty record gets account-11. If the highest is the largest 64-bit value, the
// lowest free number is taken, 1 when account-0 exists. An authId wins over an accountId in the
// same record. In the old layout the position gives the number, and the single realm becomes both
// the current one and the only available one.
const NormaliseCase kCases[] = {
    {"accountId becomes authId and the next number follows it", AccountFileLayout::kLater,
     R"([{"jwt":"a","active":true,"accountId":"account-5","availableRealms":["r"],"currentRealm":"r"},
         {"jwt":"b","availableRealms":null,"currentRealm":"s"}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":true,
          "authId":"account-5","availableRealms":["r"],"currentRealm":"r"},
         {"jwt":"b","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-6","availableRealms":null,"currentRealm":"s"}])",
     ""},
    {"authId wins over a differing accountId", AccountFileLayout::kLater,
     R"([{"jwt":"a","accountId":"account-7","authId":"mine","currentRealm":"r"}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"mine","availableRealms":null,"currentRealm":"r"}])",
     ""},
    {"missing authId next to account-2 gets account-3", AccountFileLayout::kLater,
     R"([{"jwt":"a","authId":"account-2"},{"jwt":"b","email":"x@y"}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-2","availableRealms":null,"currentRealm":""},
         {"jwt":"b","apikey":"","email":"x@y","timestamp":0,"endpoint":"","active":false,
          "authId":"account-3","availableRealms":null,"currentRealm":""}])",
     ""},
    {"the highest number counts, signs and trailing text included", AccountFileLayout::kLater,
     R"([{"authId":"account-+4x"},{"accountId":"account-10"},{"authId":"account-"},{}])",
     R"([{"jwt":"","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-+4x","availableRealms":null,"currentRealm":""},
         {"jwt":"","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-10","availableRealms":null,"currentRealm":""},
         {"jwt":"","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-","availableRealms":null,"currentRealm":""},
         {"jwt":"","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-11","availableRealms":null,"currentRealm":""}])",
     ""},
    {"past the largest number the lowest free one is taken", AccountFileLayout::kLater,
     R"([{"authId":"account-9223372036854775807"},{"accountId":"account-0"},{}])",
     R"([{"jwt":"","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-9223372036854775807","availableRealms":null,"currentRealm":""},
         {"jwt":"","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-0","availableRealms":null,"currentRealm":""},
         {"jwt":"","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-1","availableRealms":null,"currentRealm":""}])",
     ""},
    {"null becomes an empty list", AccountFileLayout::kLater, "null", "[]", ""},
    {"members the layout does not know are dropped", AccountFileLayout::kLater,
     R"([{"jwt":"a","authId":"account-0","extra":{"x":1}}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-0","availableRealms":null,"currentRealm":""}])",
     ""},
    {"keys in another letter case are read", AccountFileLayout::kLater,
     R"([{"JWT":"a","AccountID":"account-3","CurrentRealm":"r"}])",
     R"([{"jwt":"a","apikey":"","email":"","timestamp":0,"endpoint":"","active":false,
          "authId":"account-3","availableRealms":null,"currentRealm":"r"}])",
     ""},
    {"first layout: realm, active mark and position", AccountFileLayout::kOld,
     R"([{"jwt":"a","apikey":"k","email":"e","timestamp":5,"endpoint":"u","realmName":"r0","current":false},
         {"jwt":"b","apikey":"l","email":"f","timestamp":6,"endpoint":"v","RealmName":"r1","current":true}])",
     R"([{"jwt":"a","apikey":"k","email":"e","timestamp":5,"endpoint":"u","active":false,
          "authId":"account-0","availableRealms":["r0"],"currentRealm":"r0"},
         {"jwt":"b","apikey":"l","email":"f","timestamp":6,"endpoint":"v","active":true,
          "authId":"account-1","availableRealms":["r1"],"currentRealm":"r1"}])",
     ""},
    {"first layout, empty list", AccountFileLayout::kOld, "[]", "[]", ""},
    {"zero bytes", AccountFileLayout::kLater, "", "", "Error parsing config file: "},
    {"not JSON", AccountFileLayout::kLater, "jwt=abc", "", "Error parsing config file: "},
    {"wrongly typed member", AccountFileLayout::kLater, R"([{"jwt":1}])", "",
     "Error parsing config file: "},
    {"wrongly typed accountId", AccountFileLayout::kLater, R"([{"accountId":7}])", "",
     "Error parsing config file: "},
    {"first layout that is not JSON", AccountFileLayout::kOld, "[{", "",
     "Error parsing config file: "},
    {"first layout with a realm of the wrong type", AccountFileLayout::kOld, R"([{"realmName":5}])",
     "", "Error parsing old config file: "},
};

TEST(NormaliseTest, BringsAccountsToTheCurrentLayout) {
  for (const NormaliseCase& c : kCases) {
    // All rows share one loop, so the trace is what names the failing row.
    SCOPED_TRACE(c.name);
    Result<NormalisedAccounts> normalised = Normalise(c.in, c.layout);
    if (!c.error.empty()) {
      // Stops the test if there is a value after all, since error() is read next.
      ASSERT_FALSE(normalised);
      const std::string& message = normalised.error().message();
      EXPECT_EQ(message.substr(0, c.error.size()), c.error) << message;
      // Equal lengths would mean that the message ends at the colon, with no cause from the
      // parser.
      EXPECT_GT(message.size(), c.error.size()) << "the cause is missing";
      // An error carries no accounts or text, so the checks below do not apply.
      continue;
    }
    ASSERT_TRUE(normalised) << normalised.error().message();
    // Key order counts in this comparison, spacing does not, so the expected texts may be laid out
    // freely.
    EXPECT_EQ(nlohmann::ordered_json::parse(normalised->text), nlohmann::ordered_json::parse(c.out))
        << normalised->text;
    // The flag speaks of bytes, not of meaning: input that differs from the result only in spacing
    // counts as changed, and so does "null", which becomes an empty list.
    EXPECT_EQ(normalised->changed, normalised->text != c.in);
    // No record may be lost or added; for "null" both sizes are 0.
    EXPECT_EQ(normalised->accounts.size(), nlohmann::json::parse(c.out).size());
    // Holds for each successful row, whichever layout it came from: after the conversion no
    // account is without an ID.
    for (const Configuration& account : normalised->accounts) EXPECT_FALSE(account.auth_id.empty());

    // The result is a fixed point: read again, it is unchanged, byte for byte.
    Result<NormalisedAccounts> again = Normalise(normalised->text, AccountFileLayout::kLater);
    // The second pass reads the text as the later layout even when the first was given the old
    // one, because the result is written in the later form in both cases.
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_FALSE(again->changed);
    EXPECT_EQ(again->text, normalised->text);
  }
}

TEST(NormaliseTest, GivesMissingAuthIdsAfterTheHighestNumber) {
  // Four accounts with empty fields; with the first and third filled below, the second and fourth
  // are the gaps.
  std::vector<Configuration> accounts(4);
  accounts[0].auth_id = "account-1";
  accounts[2].auth_id = "x";
  // The return value is the number of IDs given out, here 2, and the vector is changed in place.
  EXPECT_EQ(GiveMissingAuthIds(accounts), 2u);
  std::vector<std::string> ids;
  for (const Configuration& account : accounts) ids.push_back(account.auth_id);
  // "x" holds no number and stays as it is, so counting goes on from account-1 to 2 and 3.
  EXPECT_EQ(ids, (std::vector<std::string>{"account-1", "account-2", "x", "account-3"}));
  // With no gap left the call reports 0, which lets a caller tell whether anything has to be
  // written.
  EXPECT_EQ(GiveMissingAuthIds(accounts), 0u);
}

}  // namespace
}  // namespace lumetra::config
