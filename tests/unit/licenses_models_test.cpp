#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "licenses/environments.h"
#include "licenses/models.h"
#include "util/run_ended.h"

namespace lumetra::licenses {
namespace {

class ModelsTest : public ::testing::Test {
 protected:
  // The status the run ended with, or nothing when validation returned.
  std::optional<int> Validate(const std::string& plan) {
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
  Context ctx_{out_, err_, in_, false, "", {}, {}, {}, {}};
};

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

TEST(Models, BitsAndMasks) {
  EXPECT_EQ(ModelBit("Pipeline Based Model") & kLicenseCountingMask, 1);
  EXPECT_EQ(ModelBit("Capacity Based Model") & kLicenseCountingMask, 8);
  EXPECT_EQ(ModelBit("Unbundle Based Model") & kLicenseCountingMask, 0);
  EXPECT_EQ(ModelBit("Subscription Based Model") & kSubscriptionFamilyMask, 4);
  EXPECT_EQ(ModelBit("Unbundle Based Model") & kSubscriptionFamilyMask, 2);
  EXPECT_EQ(ModelBit("Consumption Based Model"), 0);
}

TEST(Models, EnvironmentNameForms) {
  EXPECT_EQ(formatEnvironmentName("test").capitalised, "Test");
  EXPECT_EQ(formatEnvironmentName("test").upper, "TEST");
  EXPECT_EQ(formatEnvironmentName("pROD").capitalised, "Prod");
  EXPECT_EQ(formatEnvironmentName("").upper, "");
}

TEST(Environments, SortOrders) {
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
