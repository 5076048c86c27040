/*
 * Reads the LUMETRACTL_ environment variables afresh on each call and falls back to built-in
 * values. Text lookups share one helper that treats an empty variable as unset, so exporting an
 * empty value restores the default.
 */
#include "platform/settings.h"

#include <cstdlib>
#include <optional>

#include "util/strings.h"

namespace lumetra::platform {
namespace {

constexpr const char* kDefaultApiHost = "https://api.lumetra.io";
constexpr const char* kDefaultVersionCheckKey = "Qm7rT2xVb9LkP4sWc8NdH3yJf6GzA1eU";

// The variable's value, or nothing when it is unset or empty.
std::optional<std::string> Setting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::string ApiHost() {
  std::string host = Setting("LUMETRACTL_API_HOST").value_or(kDefaultApiHost);
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

std::string VersionCheckKey() {
  return Setting("LUMETRACTL_VERSION_CHECK_KEY").value_or(kDefaultVersionCheckKey);
}

std::chrono::milliseconds DeploymentPollInterval() {
  return util::TestMillis("LUMETRACTL_TEST_POLL_INTERVAL_MS").value_or(std::chrono::seconds(10));
}

bool DebugApiLog() {
  // An unset variable gives an empty optional, which never equals one that holds "api". The match
  // is exact, so "API" leaves the log off.
  return Setting("LUMETRACTL_DEBUG") == std::optional<std::string>("api");
}

std::optional<std::uint64_t> TestMaxAnswerBytes() {
#ifdef LUMETRACTL_TEST_HOOKS
  if (auto text = Setting("LUMETRACTL_TEST_MAX_ANSWER_BYTES")) {
    // Zero and negative numbers count as no limit; cast to unsigned, -1 would become an enormous
    // one.
    if (auto bytes = util::ParseLeadingInt(*text); bytes && *bytes > 0) {
      return static_cast<std::uint64_t>(*bytes);
    }
  }
#endif
  return std::nullopt;
}

std::string CurlLibraryName() {
#ifdef LUMETRACTL_TEST_HOOKS
  if (auto name = Setting("LUMETRACTL_TEST_CURL_LIBRARY")) return *name;
#endif
  return "libcurl.so.4";
}

}  // namespace lumetra::platform
