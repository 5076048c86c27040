/*
 * Checks how licence plan names are validated and looked up, and how environment names are
 * formatted and sorted. Validation speaks through the context's output stream and may end the run
 * by throwing RunEnded, so its fixture turns both into values to compare. The other functions are
 * called directly, without a context.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_ended.h"
#include "licenses/environments.h"
#include "licenses/models.h"

namespace lumetra::licenses {
namespace {

// Members are initialised in the order they are declared, so the three streams must stay above
// ctx_, which is built from them.
class ModelsTest : public ::testing::Test {
 protected:
  // The status the run ended with, or nothing when validation returned.
  std::optional<int> Validate(const std::string& plan) {
    // Clearing the stream first lets one test call this repeatedly and still see just the last
    // call's output.
    out_.str("");
    try {
      validateLicenseModel(ctx_, plan);
    } catch (const RunEnded& ended) {
      return ended.status;
    }
    return std::nullopt;
  }
  std::ostringstream out_, err_;
  std::istringstream in_;
  Context ctx_{out_, err_, in_};
};

// An unsupported plan stops the run yet reports status 0, so a caller cannot tell it from success
// by the status. Names must match exactly: a different case or one trailing space is enough to be
// turned away.
TEST_F(ModelsTest, KnownModelsPassOthersEndTheRunWithStatusZero) {
  for (const char* plan : {"Pipeline Based Model", "Unbundle Based Model",
                           "Subscription Based Model", "Capacity Based Model"}) {
    EXPECT_EQ(Validate(plan), std::nullopt) << plan;
    EXPECT_EQ(out_.str(), "") << plan;
  }
  EXPECT_EQ(Validate("Consumption Based Model"), 0);
  EXPECT_EQ(out_.str(),
            "We'll release the consumption-based model report in lumetraCTL soon. Stay tuned!\n");
  for (const char* plan : {"", "pipeline based model", "Pipeline Based Model ", "Other"}) {
    EXPECT_EQ(Validate(plan), 0) << plan;
    EXPECT_EQ(out_.str(), "Please contact Lumetra customer support.\n") << plan;
  }
}

// FindPlan returns null for a name it does not know, and the consumption plan counts as unknown
// although validation has a message of its own for it. The unbundle plan is displayed under the
// subscription name.
TEST(Models, PlansKnownByName) {
  struct Case {
    const char* name;
    bool known;
    const char* shown_as;
    bool counts_licences;
  };
  for (const Case& c : {Case{"Pipeline Based Model", true, "Pipeline Based Model", true},
                        Case{"Capacity Based Model", true, "Capacity Based Model", true},
                        Case{"Unbundle Based Model", true, "Subscription Based Model", false},
                        Case{"Subscription Based Model", true, "Subscription Based Model", false},
                        Case{"Consumption Based Model", false, "", false},
                        Case{"capacity based model", false, "", false}}) {
    const Plan* plan = FindPlan(c.name);
    ASSERT_EQ(plan != nullptr, c.known) << c.name;
    if (plan == nullptr) continue;
    EXPECT_EQ(plan->shown_as, c.shown_as) << c.name;
    EXPECT_EQ(plan->counts_licences, c.counts_licences) << c.name;
  }
}

TEST(Models, EnvironmentNameForms) {
  EXPECT_EQ(formatEnvironmentName("test").capitalised, "Test");
  EXPECT_EQ(formatEnvironmentName("test").upper, "TEST");
  // Capitalising also lowers the rest of the word, so "pROD" becomes "Prod" and not "PROD".
  EXPECT_EQ(formatEnvironmentName("pROD").capitalised, "Prod");
  EXPECT_EQ(formatEnvironmentName("").upper, "");
}

TEST(Environments, SortOrders) {
  // Having both "Prod" and "prod" shows that sorting goes by byte value: capitals come before
  // small letters, so "Prod" precedes "dev". An order other than the exact words ASC and DESC
  // leaves the names as fetched.
  const std::vector<std::string> fetched = {"test", "Prod", "prod", "dev"};
  struct Case {
    const char* order;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"ASC", {"Prod", "dev", "prod", "test"}},
      {"DESC", {"test", "prod", "dev", "Prod"}},
      {"asc", fetched},
      {"", fetched},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names = fetched;
    SortEnvironmentNames(names, c.order);
    EXPECT_EQ(names, c.expected) << c.order;
  }
}

}  // namespace
}  // namespace lumetra::licenses
