/*
 * Supplies the total time limits for platform requests: a fixed default, which binaries built with
 * test hooks let one environment variable shorten.
 */
#include "util/time_limits.h"

#include <cstdlib>

#include "util/strings.h"

namespace lumetra::util {

std::optional<std::chrono::milliseconds> TestMillis([[maybe_unused]] const char* name) {
#ifdef LUMETRACTL_TEST_HOOKS
  const char* text = std::getenv(name);
  if (text != nullptr && *text != '\0') {
    // ParseLeadingInt ignores text after the digits, so "300ms" counts as 300; zero, negative or
    // unreadable values keep the default.
    if (auto millis = ParseLeadingInt(text); millis && *millis > 0) {
      return std::chrono::milliseconds(*millis);
    }
  }
#endif
  return std::nullopt;
}

std::chrono::milliseconds RequestTimeLimit() {
  return TestMillis("LUMETRACTL_TEST_TIMEOUT_MS").value_or(std::chrono::seconds(300));
}

std::chrono::milliseconds VersionCheckTimeLimit() {
  return TestMillis("LUMETRACTL_TEST_TIMEOUT_MS").value_or(std::chrono::seconds(60));
}

}  // namespace lumetra::util
