/*
 * Checks how the simulator's realms are seeded, move with time and are kept on disk, by calling
 * the functions directly without a server. Time is passed in, as a number or as a clock function
 * given to State, so no test has to sleep. AdvanceDeployment is tried on single deployments first
 * and then through State::Advance, which drops those whose delete is over. The file tests save
 * into a fresh temporary directory and look at what is left there as well as at what is read back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/seed.h"
#include "sim/state.h"
#include "support/temp_dir.h"

namespace lumetra::sim {
namespace {

// One row gives a transition, the time since it began and the deployment expected then. When kept
// is false the last three fields are not compared.
struct TransitionCase {
  const char* kind;
  std::int64_t elapsed;  // ms since the transition began; one tick is 100 ms
  bool kept;
  const char* status;
  std::int64_t available;
  const char* kind_after;
};

TEST(SimDeploymentTransitions, MoveWithTheClock) {
  // With 3 replicas and ticks of 100 ms, a start brings up one replica for each full tick: 99 ms
  // gives 0, 250 ms gives 2, and 300 ms gives all 3 and ends the transition. A failing start turns
  // into SERVICE_ERROR at two ticks, and a delete is over at one.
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
    // The transition begins at 1000 instead of 0, so the result has to come from the difference:
    // at 1250 the elapsed time is 250 ms, or two ticks.
    d.transition = {c.kind, 1000};
    const bool kept = AdvanceDeployment(d, 1000 + c.elapsed, 100);
    ASSERT_EQ(kept, c.kept);
    if (!kept) continue;
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.available, c.available);
    EXPECT_EQ(d.transition.kind, c.kind_after);
  }
}

// Without a transition the clock has no effect, even far ahead: one of two replicas stays
// available and the degraded status remains.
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
  // The delete began at 0 and the clock stands at 10,000, which is 100 ticks later, while one tick
  // is enough to finish it.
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
  // Comparing the JSON forms covers every field that is written out, without needing an equality
  // operator on Realm.
  EXPECT_EQ(Json(a), Json(b));
  ASSERT_EQ(a.size(), 4u);
  auto in_test = [](const Realm& realm) {
    return std::count_if(realm.deployments.begin(), realm.deployments.end(),
                         [](const Deployment& d) { return d.environment == "test"; });
  };
  // The size is the number of deployments in the test environment of the first realm, not the
  // total; the number of realms is checked separately.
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

// Saving goes through State::ToJson and loading through LoadRealms, so this also checks that the
// two agree on the format.
TEST(SimStateFile, RoundTripAndRefusals) {
  testsupport::TempDir dir;
  const std::string path = dir.File("state.json");
  const std::vector<Realm> realms = SeedRealms(4, 0);
  std::string error;
  ASSERT_TRUE(SaveRealms(path, State(realms, 100, [] { return 0; }).ToJson(), error)) << error;
  std::optional<std::vector<Realm>> loaded = LoadRealms(path, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(Json(*loaded), Json(realms));
  // Nothing but the state file may remain, so a temporary file left behind by the save would fail
  // here.
  EXPECT_EQ(testsupport::DirectoryEntries(dir.path()), std::vector<std::string>{"state.json"});

  // In turn: an empty file, one cut short, a list at the top, another format number, no realms at
  // all, and a realm that is not an object. Each must be refused with an error that names the
  // file.
  for (const char* text : {"", "{", "[]", R"({"format": 2, "realms": []})",
                           R"({"format": 1, "realms": []})", R"({"format": 1, "realms": [1]})"}) {
    SCOPED_TRACE(text);
    testsupport::WriteFile(path, text);
    // Cleared so that the path in an earlier error cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(LoadRealms(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  // Saving reports a missing directory as an error.
  EXPECT_FALSE(SaveRealms(dir.File("no-such-dir/state.json"), Json::object(), error));
}

// The state holds API keys: saving never writes through a link planted beside the file, keeps a
// state file that is a link as that link (its target gets the state), and leaves the state
// owner-only whatever mode the file had.
TEST(SimStateFile, SavingKeepsLinksAndWritesNoOtherFile) {
  // Written without spaces because the text is parsed, saved and then compared byte for byte with
  // the file.
  const std::string state_text = R"({"format":1,"realms":[{"credentials":[{"apikey":"k"}]}]})";
  struct Case {
    const char* name;
    bool state_is_link;  // state.json -> kept/target.json, which exists
    bool planted_link;   // state.json.tmp-<pid> -> victim, planted beside it
  };
  const Case cases[] = {
      {"plain state file, links planted beside it", false, true},
      {"state file that is a link", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir case_dir;
    const std::string path = case_dir.File("state.json");
    const std::string victim = case_dir.File("victim");
    testsupport::WriteFile(victim, "not the state");
    // The file that must hold the state in the end: the path itself, or what the link points to.
    std::string target = path;
    if (c.state_is_link) {
      ASSERT_EQ(mkdir(case_dir.File("kept").c_str(), 0700), 0);
      target = case_dir.File("kept/target.json");
      testsupport::WriteFile(target, "{}");
      // Starts out readable by everyone, so that 0600 afterwards shows the save tightened the
      // mode.
      ASSERT_EQ(chmod(target.c_str(), 0644), 0);
      ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    if (c.planted_link) {
      // The save runs in this process, so getpid() gives the number such a name would carry.
      // Writing through the link would change victim, which is read back below.
      ASSERT_EQ(symlink(victim.c_str(), (path + ".tmp-" + std::to_string(getpid())).c_str()), 0);
    }

    std::string error;
    ASSERT_TRUE(SaveRealms(path, Json::parse(state_text), error)) << error;

    EXPECT_EQ(testsupport::ReadFile(victim), "not the state");
    struct stat link_info {};
    // lstat describes the link itself, where stat would follow it and report a regular file.
    ASSERT_EQ(lstat(path.c_str(), &link_info), 0);
    EXPECT_EQ(S_ISLNK(link_info.st_mode), c.state_is_link);
    struct stat info {};
    ASSERT_EQ(lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask removes the file type and keeps the permission, set-ID and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(testsupport::ReadFile(target), state_text);
  }
}

}  // namespace
}  // namespace lumetra::sim
