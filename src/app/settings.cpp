#include "app/settings.h"

#include "util/strings.h"

namespace lumetra {

const std::array<SettingInfo, 15> kSettingTable = {{
    {"LUMETRACTL_PATH", "the configuration directory", "`$HOME/.lumetractl/`", false},
    {"HOME", "the home directory, when `LUMETRACTL_PATH` is not set", "the user database's", false},
    {"LUMETRACTL_API_HOST",
     "scheme and host of the platform's public API, used by the version check",
     "`https://api.lumetra.io`", false},
    {"LUMETRACTL_VERSION_CHECK_KEY", "the key the version check sends", "a built-in key", false},
    {"LUMETRACTL_DEBUG", "`api`: describes every HTTP exchange on standard error (see below)",
     "off", false},
    {"SSL_CERT_FILE", "a file of extra trust anchors for HTTPS", "none", false},
    {"SSL_CERT_DIR", "a directory of extra trust anchors for HTTPS", "none", false},
    {"LUMETRACTL_UPDATE_URL", "the full URL of the install script that `update` runs",
     "`https://storage.googleapis.com/lumetra-release-test/releases/install.sh`", false},
    {"PATH", "where `update` finds `curl` and `bash`", "none", false},
    {"TMPDIR", "where `update` makes its private download directory", "`/tmp`", false},
    {"LUMETRACTL_UPDATE_PUBLIC_KEY",
     "base64 of a 32-byte Ed25519 public key that replaces the built-in one", "the built-in key",
     true},
    {"LUMETRACTL_TEST_TIMEOUT_MS", "shortens the request and download time limits",
     "300 s (60 s for the version check)", true},
    {"LUMETRACTL_TEST_POLL_INTERVAL_MS",
     "shortens the pause between the polls of `create deployment --wait`", "10 s", true},
    {"LUMETRACTL_TEST_CURL_LIBRARY", "the file name of libcurl to open", "`libcurl.so.4`", true},
    {"LUMETRACTL_TEST_LIBCRYPTO", "the file name of libcrypto to open", "`libcrypto.so.3`", true},
}};

namespace {

#ifdef LUMETRACTL_TEST_HOOKS
constexpr bool kTestHooks = true;
#else
constexpr bool kTestHooks = false;
#endif

std::optional<std::string> Value(const std::function<const char*(const char*)>& lookup,
                                 const char* name) {
  const char* value = lookup(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::chrono::milliseconds> Millis(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  if (auto millis = util::ParseLeadingInt(*text); millis && *millis > 0) {
    return std::chrono::milliseconds(*millis);
  }
  return std::nullopt;
}

}  // namespace

Settings ReadSettings(const std::function<const char*(const char*)>& lookup) {
  Settings settings;
  settings.lumetractl_path = lookup("LUMETRACTL_PATH") != nullptr
                                 ? std::optional<std::string>(lookup("LUMETRACTL_PATH"))
                                 : std::nullopt;
  settings.home =
      lookup("HOME") != nullptr ? std::optional<std::string>(lookup("HOME")) : std::nullopt;
  settings.api_host = Value(lookup, "LUMETRACTL_API_HOST").value_or(std::string(kDefaultApiHost));
  while (!settings.api_host.empty() && settings.api_host.back() == '/') {
    settings.api_host.pop_back();
  }
  settings.version_check_key =
      Value(lookup, "LUMETRACTL_VERSION_CHECK_KEY").value_or(std::string(kDefaultVersionCheckKey));
  settings.debug_api = Value(lookup, "LUMETRACTL_DEBUG") == std::optional<std::string>("api");
  settings.ssl_cert_file = Value(lookup, "SSL_CERT_FILE").value_or("");
  settings.ssl_cert_dir = Value(lookup, "SSL_CERT_DIR").value_or("");
  settings.update_url =
      Value(lookup, "LUMETRACTL_UPDATE_URL").value_or(std::string(kDefaultUpdateUrl));
  settings.search_path = Value(lookup, "PATH").value_or("");
  settings.temporary_dir = Value(lookup, "TMPDIR").value_or("");
  if (kTestHooks) {
    settings.update_public_key = Value(lookup, "LUMETRACTL_UPDATE_PUBLIC_KEY");
    settings.test_timeout = Millis(Value(lookup, "LUMETRACTL_TEST_TIMEOUT_MS"));
    settings.test_poll_interval = Millis(Value(lookup, "LUMETRACTL_TEST_POLL_INTERVAL_MS"));
    settings.curl_library = Value(lookup, "LUMETRACTL_TEST_CURL_LIBRARY");
    settings.libcrypto = Value(lookup, "LUMETRACTL_TEST_LIBCRYPTO");
  }
  return settings;
}

}  // namespace lumetra
