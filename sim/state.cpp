/*
 * Holds the realms in memory, moves deployments along by elapsed time, and reads and writes the
 * state file. Progress is worked out from the clock when Advance is called, so no timer runs.
 * State's methods do not lock; callers hold its mutex around them and for as long as they use a
 * realm they got.
 */
#include "sim/state.h"

#include <algorithm>

#include "sim/rng.h"
#include "util/files.h"

namespace lumetra::sim {

// Progress is computed afresh from transition.since, so the interval between calls does not
// matter. With tick 3000 and 3 replicas, a start 7000 ms ago gives 2 steps and 2 available; at
// 9000 ms the deployment is active.
bool AdvanceDeployment(Deployment& d, std::int64_t now, std::int64_t tick) {
  // A reference into d.transition, so resetting the transition changes kind too.
  const std::string& kind = d.transition.kind;
  if (kind == "none") return true;
  // A clock set back counts as 0 steps, not as negative ones.
  const std::int64_t steps = std::max<std::int64_t>(0, now - d.transition.since) / tick;
  if (kind == "starting" || kind == "redeploying") {
    if (steps >= d.replicas) {
      d.status = "SERVICE_ACTIVE";
      d.available = d.replicas;
      d.transition = Transition{};
    } else {
      d.status = kind == "starting" ? "STARTING" : "REDEPLOY";
      d.available = steps;
    }
  } else if (kind == "failing") {
    d.available = 0;
    if (steps >= 2) {
      d.status = "SERVICE_ERROR";
      d.transition = Transition{};
    } else {
      d.status = "STARTING";
    }
  } else if (kind == "deleting") {
    d.status = "DELETING";
    d.available = 0;
    if (steps >= 1) return false;
  }
  return true;
}

// A tick below 1 becomes 1, since AdvanceDeployment divides by it.
State::State(std::vector<Realm> realms, std::int64_t tick_ms, std::function<std::int64_t()> clock)
    : realms_(std::move(realms)),
      tick_(std::max<std::int64_t>(1, tick_ms)),
      clock_(std::move(clock)) {}

Realm* State::FindRealm(const std::string& name) {
  for (Realm& realm : realms_) {
    if (realm.name == name) return &realm;
  }
  return nullptr;
}

void State::Advance(Realm& realm) {
  const std::int64_t now = Now();
  auto& list = realm.deployments;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](Deployment& d) { return !AdvanceDeployment(d, now, tick_); }),
             list.end());
}

// Each call uses up one serial, so things created one after another in a realm get different
// seeds.
std::string State::NewId(Realm& realm) {
  Rng rng(StableHash(realm.id) + static_cast<std::uint64_t>(realm.next_serial++));
  return rng.Uuid();
}

Json State::ToJson() const {
  return Json{{"format", 1}, {"realms", realms_}};
}

std::optional<std::vector<Realm>> LoadRealms(const std::string& path, std::string& error) {
  Result<std::string> text = util::ReadRegularFile(path);
  if (!text) {
    error = text.error().message();
    return std::nullopt;
  }
  try {
    const Json state = Json::parse(*text);
    // is_object comes first because value() throws on other types; a format that is not a number
    // also throws and lands in the catch below.
    if (!state.is_object() || state.value("format", 0) != 1 || !state.contains("realms")) {
      error = path + " is not a state file of this simulator";
      return std::nullopt;
    }
    auto realms = state["realms"].get<std::vector<Realm>>();
    if (realms.empty()) {
      error = path + " holds no realm";
      return std::nullopt;
    }
    return realms;
  } catch (const std::exception& e) {
    error = path + " is not a state file of this simulator: " + e.what();
    return std::nullopt;
  }
}

bool SaveRealms(const std::string& path, const Json& state, std::string& error) {
  if (MaybeError failed = util::WriteFileAtomically(path, state.dump())) {
    error = failed->message();
    return false;
  }
  return true;
}

}  // namespace lumetra::sim
