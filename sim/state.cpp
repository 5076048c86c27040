#include "sim/state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sim/rng.h"

namespace lumetra::sim {

bool AdvanceDeployment(Deployment& d, std::int64_t now, std::int64_t tick) {
  const std::string& kind = d.transition.kind;
  if (kind == "none") return true;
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

std::string State::NewId(Realm& realm) {
  Rng rng(StableHash(realm.id) + static_cast<std::uint64_t>(realm.next_serial++));
  return rng.Uuid();
}

Json State::ToJson() const {
  return Json{{"format", 1}, {"realms", realms_}};
}

std::optional<std::vector<Realm>> LoadRealms(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    const Json state = Json::parse(text.str());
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
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  const std::string text = state.dump();
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool ok = written == text.size() && fsync(fd) == 0;
  const int saved_errno = errno;
  close(fd);
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(ok ? errno : saved_errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace lumetra::sim
