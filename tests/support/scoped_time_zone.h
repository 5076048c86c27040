#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/environment.h"
#include "util/local_time.h"

namespace testsupport {

// Sets the local time zone (TZ) for the life of one test and puts the previous value back.
// Default-constructed, it only keeps the value to restore.
class ScopedTimeZone {
 public:
  ScopedTimeZone() {
    if (const char* old = std::getenv("TZ")) previous_ = old;
  }
  explicit ScopedTimeZone(const char* zone) : ScopedTimeZone() { Use(zone); }
  ~ScopedTimeZone() {
    SetEnvironment("TZ", previous_);
    lumetra::util::RefreshTimeZone();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  // Switches to another zone until the end of the scope.
  static void Use(const char* zone) {
    SetEnvironment("TZ", std::string(zone));
    lumetra::util::RefreshTimeZone();
  }

 private:
  std::optional<std::string> previous_;
};

}  // namespace testsupport
