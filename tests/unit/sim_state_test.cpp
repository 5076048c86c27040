#include <gtest/gtest.h>

#include "sim/seed.h"
#include "sim/state.h"
#include "support/temp_dir.h"

namespace lumetra::sim {
namespace {

struct TransitionCase {
  const char* kind;
  std::int64_t elapsed;  // ms since the transition began; one tick is 100 ms
  bool kept;
  const char* status;
  std::int64_t available;
  const char* kind_after;
};

TEST(SimDeploymentTransitions, MoveWithTheClock) {
  const TransitionCase cases[] = {
      {"starting", 0, true, "STARTING", 0, "starting"},
      {"starting", 99, true, "STARTING", 0, "starting"},
      {"starting", 100, true, "STARTING", 1, "starting"},
      {"starting", 250, true, "STARTING", 2, "starting"},
      {"starting", 300, true, "SERVICE_ACTIVE", 3, "none"},
      {"redeploying", 120, true, "REDEPLOY", 1, "redeploying"},
      {"redeploying", 5000, true, "SERVICE_ACTIVE", 3, "none"},
      {"failing", 150, true, "STARTING", 0, "failing"},
      {"failing", 200, true, "SERVICE_ERROR", 0, "none"},
      {"deleting", 50, true, "DELETING", 0, "deleting"},
      {"deleting", 100, false, "", 0, ""},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " after " + std::to_string(c.elapsed));
    Deployment d;
    d.replicas = 3;
    d.status = "SERVICE_ACTIVE";
    d.transition = {c.kind, 1000};
    const bool kept = AdvanceDeployment(d, 1000 + c.elapsed, 100);
    ASSERT_EQ(kept, c.kept);
    if (!kept) continue;
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.available, c.available);
    EXPECT_EQ(d.transition.kind, c.kind_after);
  }
}

TEST(SimDeploymentTransitions, SettledDeploymentsStayAsTheyAre) {
  Deployment d;
  d.status = "SERVICE_ACTIVE_BUT_DEGRADED";
  d.replicas = 2;
  d.available = 1;
  EXPECT_TRUE(AdvanceDeployment(d, 1'000'000, 100));
  EXPECT_EQ(d.status, "SERVICE_ACTIVE_BUT_DEGRADED");
  EXPECT_EQ(d.available, 1);
}

TEST(SimState, AdvanceDropsFinishedDeletesOnly) {
  std::int64_t now = 10'000;
  Realm realm;
  realm.name = "r";
  Deployment gone, staying;
  gone.id = "gone";
  gone.transition = {"deleting", 0};
  staying.id = "staying";
  realm.deployments = {gone, staying};
  State state({realm}, 100, [&] { return now; });
  state.Advance(*state.FindRealm("r"));
  ASSERT_EQ(state.FindRealm("r")->deployments.size(), 1u);
  EXPECT_EQ(state.FindRealm("r")->deployments[0].id, "staying");
}

TEST(SimSeed, SameSeedSameRealmsAndTheSizeScales) {
  const std::vector<Realm> a = SeedRealms(24, 1'700'000'000'000);
  const std::vector<Realm> b = SeedRealms(24, 1'700'000'000'000);
  EXPECT_EQ(Json(a), Json(b));
  ASSERT_EQ(a.size(), 4u);
  auto in_test = [](const Realm& realm) {
    return std::count_if(realm.deployments.begin(), realm.deployments.end(),
                         [](const Deployment& d) { return d.environment == "test"; });
  };
  EXPECT_EQ(in_test(a[0]), 24);
  EXPECT_EQ(in_test(SeedRealms(1000, 0)[0]), 1000);
  // Every status key shows up in the main realm.
  for (const char* status :
       {"SERVICE_ACTIVE", "SERVICE_ERROR", "DELETING", "REDEPLOY", "STARTING",
        "SERVICE_ACTIVE_BUT_DEGRADED", "ROLLBACKED", "NEW", "RESTORED", "NOT_DEPLOYED"}) {
    EXPECT_TRUE(std::any_of(a[0].deployments.begin(), a[0].deployments.end(),
                            [&](const Deployment& d) { return d.status == status; }))
        << status;
  }
}

TEST(SimStateFile, RoundTripAndRefusals) {
  testsupport::TempDir dir;
  const std::string path = dir.File("state.json");
  const std::vector<Realm> realms = SeedRealms(4, 0);
  std::string error;
  ASSERT_TRUE(SaveRealms(path, State(realms, 100, [] { return 0; }).ToJson(), error)) << error;
  std::optional<std::vector<Realm>> loaded = LoadRealms(path, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(Json(*loaded), Json(realms));
  EXPECT_FALSE(testsupport::FileExists(path + ".tmp-" + std::to_string(getpid())));

  for (const char* text : {"", "{", "[]", R"({"format": 2, "realms": []})",
                           R"({"format": 1, "realms": []})", R"({"format": 1, "realms": [1]})"}) {
    SCOPED_TRACE(text);
    testsupport::WriteFile(path, text);
    error.clear();
    EXPECT_FALSE(LoadRealms(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  EXPECT_FALSE(SaveRealms(dir.File("no-such-dir/state.json"), Json::object(), error));
}

}  // namespace
}  // namespace lumetra::sim
