#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/model.h"

namespace lumetra::sim {

// How far a changing deployment has come `now`, `tick` milliseconds being one step (one replica
// coming up). Returns false when the deployment is gone (a finished delete).
bool AdvanceDeployment(Deployment& deployment, std::int64_t now, std::int64_t tick);

// The simulated platform: its realms, guarded by one mutex that every request holds while it
// reads or changes them.
class State {
 public:
  State(std::vector<Realm> realms, std::int64_t tick_ms, std::function<std::int64_t()> clock);

  std::mutex& mutex() { return mutex_; }
  std::int64_t Now() const { return clock_(); }
  std::int64_t tick() const { return tick_; }
  std::vector<Realm>& realms() { return realms_; }

  Realm* FindRealm(const std::string& name);
  // Brings every changing deployment of the realm up to now.
  void Advance(Realm& realm);
  // A new UUID for a thing created in the realm (deterministic: a counter under the realm's ID).
  std::string NewId(Realm& realm);

  Json ToJson() const;

 private:
  std::mutex mutex_;
  std::vector<Realm> realms_;
  std::int64_t tick_;
  std::function<std::int64_t()> clock_;
};

// The state file: {"format": 1, "realms": [...]}, API keys included. Only a regular file
// is read (a FIFO or a device is refused at once). Writing is the client's atomic file writer: a
// private temporary file beside the real file (a symbolic link is followed to its target and
// kept), flushed and renamed over it, so a crash leaves the old or the new file, never half; the
// file is left 0600.
std::optional<std::vector<Realm>> LoadRealms(const std::string& path, std::string& error);
bool SaveRealms(const std::string& path, const Json& state, std::string& error);

}  // namespace lumetra::sim
