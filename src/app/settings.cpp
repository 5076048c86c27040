/*
 * Turns environment variables into one Settings value and holds the table that describes them.
 * ReadSettings asks the given lookup for each variable, passes most answers through Value, which
 * treats empty as unset, and fills in the built-in defaults. Positive and Millis turn numeric
 * texts into values or into nothing. The time-limit methods later choose between a test override
 * and the normal duration. The table is descriptive: ReadSettings does not consult it, so a new
 * setting needs a change in both places.
 */
#include "app/settings.h"

#include "util/strings.h"

namespace lumetra {

// The array size is fixed here and in the header. A missing row would still compile and leave an
// empty entry at the end, so change both counts along with the rows.
const std::array<SettingInfo, 23> kSettingTable = {{
    {"LUMETRACTL_PATH", "the configuration directory",
     "`$HOME/.lumetractl/` (Windows: `%USERPROFILE%\\.lumetractl\\`)", false},
    {"HOME", "the home directory, when `LUMETRACTL_PATH` is not set (not on Windows)",
     "the home directory of the user database", false},
    {"USERPROFILE", "Windows: the home directory, when `LUMETRACTL_PATH` is not set",
     "the profile folder Windows knows for the user", false},
    {"LUMETRACTL_API_HOST",
     "scheme and host of the platform's public API, used by the version check",
     "`https://api.lumetra.io`", false},
    {"LUMETRACTL_VERSION_CHECK_KEY", "the key the version check sends", "a built-in key", false},
    {"LUMETRACTL_DEBUG", "`api`: describes every HTTP exchange on standard error (see below)",
     "off", false},
    {"SSL_CERT_FILE", "a file of trust anchors for HTTPS, besides the system's", "none", false},
    {"SSL_CERT_DIR", "a directory of trust anchors for HTTPS, besides the system's", "none", false},
    {"http_proxy", "the proxy of `http` URLs", "none", false},
    {"https_proxy, HTTPS_PROXY", "the proxy of `https` URLs", "none", false},
    {"all_proxy, ALL_PROXY", "the proxy of URLs whose scheme has none of its own", "none", false},
    {"no_proxy, NO_PROXY", "hosts reached without a proxy (`,`-separated, `*` for all)", "none",
     false},
    {"LUMETRACTL_UPDATE_URL", "the full URL of the install script that `update` runs",
     "`https://storage.googleapis.com/lumetra-release-test/releases/install.sh`", false},
    {"PATH", "where `update` finds `curl` and `bash`", "none", false},
    {"PATHEXT", "Windows: the extensions `update` tries after the names of `curl` and `bash`",
     "`.COM;.EXE;.BAT;.CMD`", false},
    {"TMPDIR", "where `update` makes its private download directory",
     "`/tmp` (Windows: the user's temporary folder)", false},
    {"LUMETRACTL_UPDATE_PUBLIC_KEY",
     "base64 of a 32-byte Ed25519 public key that replaces the built-in one (see Releasing)",
     "the key built in", true},
    {"LUMETRACTL_TEST_TIMEOUT_MS",
     "shortens the request time limit and that of each download of `update`",
     "300 s (60 s for the version check)", true},
    {"LUMETRACTL_TEST_POLL_INTERVAL_MS",
     "shortens the pause between the polls of `create deployment --wait`", "10 s", true},
    {"LUMETRACTL_TEST_MAX_ANSWER_BYTES", "lowers the largest answer a request accepts (see below)",
     "256 MiB", true},
    {"LUMETRACTL_TEST_CURL_LIBRARY", "the file name of libcurl to open", "`libcurl.so.4`", true},
    {"LUMETRACTL_TEST_LIBCRYPTO", "the file name of libcrypto to open", "`libcrypto.so.3`", true},
    {"TZ", "the local time zone of printed dates and of `get metrics` windows", "the system's",
     false},
}};

namespace {

#ifdef LUMETRACTL_TEST_HOOKS
// A constant instead of #ifdef blocks further down, so the code for the hooks is compiled in both
// kinds of build.
constexpr bool kTestHooks = true;
#else
constexpr bool kTestHooks = false;
#endif

using Lookup = std::function<const char*(const char*)>;

// The first of `names` that is set and not empty.
std::optional<std::string> Value(const Lookup& lookup, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = lookup(name);
    // Copied into a string, so the result does not depend on how long the lookup's buffer lives.
    if (value != nullptr && *value != '\0') return std::string(value);
  }
  return std::nullopt;
}

// Missing text, text that gives no number, zero and negative numbers all end as nullopt, so a
// value such as "0" or "-5" leaves the default in force.
std::optional<std::uint64_t> Positive(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  if (auto number = util::ParseLeadingInt(*text); number && *number > 0) {
    // The number is known to be above zero here, so the change to unsigned keeps its value.
    return static_cast<std::uint64_t>(*number);
  }
  return std::nullopt;
}

// Inherits the rule of Positive: "1500" gives 1500 ms, "0" gives nothing.
std::optional<std::chrono::milliseconds> Millis(const std::optional<std::string>& text) {
  if (auto millis = Positive(text)) {
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(*millis));
  }
  return std::nullopt;
}

}  // namespace

// One override, test_timeout, replaces this limit and the two below. Without it the 300 seconds
// convert to 300000 ms.
std::chrono::milliseconds Settings::RequestTimeLimit() const {
  return test_timeout.value_or(std::chrono::seconds(300));
}

std::chrono::milliseconds Settings::VersionCheckTimeLimit() const {
  return test_timeout.value_or(std::chrono::seconds(60));
}

std::chrono::milliseconds Settings::DownloadTimeLimit() const {
  return test_timeout.value_or(std::chrono::seconds(300));
}

// Has its own override, so a test can shorten the polling pause without touching the request
// limits.
std::chrono::milliseconds Settings::DeploymentPollInterval() const {
  return test_poll_interval.value_or(std::chrono::seconds(10));
}

Settings ReadSettings(const Lookup& lookup) {
  Settings settings;
  // An empty LUMETRACTL_PATH or HOME is kept as set: the configuration path treats it itself.
  if (const char* path = lookup("LUMETRACTL_PATH")) settings.lumetractl_path = path;
  if (const char* home = lookup("HOME")) settings.home = home;
  // Only a null pointer counts as unset here too, so an empty USERPROFILE is kept as an empty
  // text.
  if (const char* profile = lookup("USERPROFILE")) settings.user_profile = profile;
  settings.api_host = Value(lookup, {"LUMETRACTL_API_HOST"}).value_or(std::string(kDefaultApiHost));
  while (!settings.api_host.empty() && settings.api_host.back() == '/') {
    settings.api_host.pop_back();
  }
  settings.version_check_key = Value(lookup, {"LUMETRACTL_VERSION_CHECK_KEY"})
                                   .value_or(std::string(kDefaultVersionCheckKey));
  // An unset variable gives an empty optional, which never equals "api". The match is exact: "API"
  // or "1" leaves debugging off.
  settings.debug_api = Value(lookup, {"LUMETRACTL_DEBUG"}) == std::optional<std::string>("api");
  settings.ssl_cert_file = Value(lookup, {"SSL_CERT_FILE"}).value_or("");
  settings.ssl_cert_dir = Value(lookup, {"SSL_CERT_DIR"}).value_or("");
  settings.http_proxy = Value(lookup, {"http_proxy"}).value_or("");
  settings.https_proxy = Value(lookup, {"https_proxy", "HTTPS_PROXY"}).value_or("");
  settings.all_proxy = Value(lookup, {"all_proxy", "ALL_PROXY"}).value_or("");
  settings.no_proxy = Value(lookup, {"no_proxy", "NO_PROXY"}).value_or("");
  settings.update_url =
      Value(lookup, {"LUMETRACTL_UPDATE_URL"}).value_or(std::string(kDefaultUpdateUrl));
  settings.search_path = Value(lookup, {"PATH"}).value_or("");
  // No default is filled in at this point; an empty text tells the user of the value that PATHEXT
  // was unset or empty. The same holds for TMPDIR.
  settings.program_extensions = Value(lookup, {"PATHEXT"}).value_or("");
  settings.temporary_dir = Value(lookup, {"TMPDIR"}).value_or("");
  // In builds without hooks these fields stay empty, so the built-in key, limits and library names
  // cannot be replaced from the environment.
  if (kTestHooks) {
    settings.update_public_key = Value(lookup, {"LUMETRACTL_UPDATE_PUBLIC_KEY"});
    settings.test_timeout = Millis(Value(lookup, {"LUMETRACTL_TEST_TIMEOUT_MS"}));
    settings.test_poll_interval = Millis(Value(lookup, {"LUMETRACTL_TEST_POLL_INTERVAL_MS"}));
    settings.test_max_answer_bytes = Positive(Value(lookup, {"LUMETRACTL_TEST_MAX_ANSWER_BYTES"}));
    settings.curl_library = Value(lookup, {"LUMETRACTL_TEST_CURL_LIBRARY"});
    settings.libcrypto = Value(lookup, {"LUMETRACTL_TEST_LIBCRYPTO"});
  }
  return settings;
}

}  // namespace lumetra
