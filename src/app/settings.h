#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// The built-in values of the settings that have one.
inline constexpr std::string_view kDefaultApiHost = "https://api.lumetra.io";
inline constexpr std::string_view kDefaultVersionCheckKey = "Qm7rT2xVb9LkP4sWc8NdH3yJf6GzA1eU";
inline constexpr std::string_view kDefaultUpdateUrl =
    "https://storage.googleapis.com/lumetra-release-test/releases/install.sh";

// Every environment variable the program honours, read once by main (ReadSettings) and carried by
// the context; nothing below main reads the environment. An unset and an empty variable are the
// same: the default holds. A default-constructed value holds the defaults.
struct Settings {
  std::optional<std::string> lumetractl_path;  // LUMETRACTL_PATH
  std::optional<std::string> home;             // HOME (POSIX systems)
  std::optional<std::string> user_profile;     // USERPROFILE (Windows)
  std::string api_host{kDefaultApiHost};       // LUMETRACTL_API_HOST, without a trailing "/"
  std::string version_check_key{kDefaultVersionCheckKey};  // LUMETRACTL_VERSION_CHECK_KEY
  bool debug_api = false;                                  // LUMETRACTL_DEBUG=api
  std::string ssl_cert_file;                               // SSL_CERT_FILE
  std::string ssl_cert_dir;                                // SSL_CERT_DIR
  // The proxies. libcurl reads these itself; a transport that does not gets them from here.
  std::string http_proxy;   // http_proxy (never HTTP_PROXY, which a web server's CGI may set)
  std::string https_proxy;  // https_proxy, else HTTPS_PROXY
  std::string all_proxy;    // all_proxy, else ALL_PROXY
  std::string no_proxy;     // no_proxy, else NO_PROXY
  std::string update_url{kDefaultUpdateUrl};  // LUMETRACTL_UPDATE_URL
  std::string search_path;                    // PATH
  std::string program_extensions;             // PATHEXT (Windows)
  std::string temporary_dir;                  // TMPDIR
  // Honoured only by builds with test hooks (LUMETRACTL_TEST_HOOKS=ON).
  std::optional<std::string> update_public_key;                 // LUMETRACTL_UPDATE_PUBLIC_KEY
  std::optional<std::chrono::milliseconds> test_timeout;        // LUMETRACTL_TEST_TIMEOUT_MS
  std::optional<std::chrono::milliseconds> test_poll_interval;  // LUMETRACTL_TEST_POLL_INTERVAL_MS
  std::optional<std::uint64_t> test_max_answer_bytes;           // LUMETRACTL_TEST_MAX_ANSWER_BYTES
  std::optional<std::string> curl_library;                      // LUMETRACTL_TEST_CURL_LIBRARY
  std::optional<std::string> libcrypto;                         // LUMETRACTL_TEST_LIBCRYPTO

  // Total time limit of one request to the platform, the connection included (300 s); of the
  // version check (60 s); of one download of `update` (300 s).
  std::chrono::milliseconds RequestTimeLimit() const;
  std::chrono::milliseconds VersionCheckTimeLimit() const;
  std::chrono::milliseconds DownloadTimeLimit() const;
  // The pause before each poll of `create deployment --wait` (10 s).
  std::chrono::milliseconds DeploymentPollInterval() const;
};

// One row of the table of settings: the variables (one, or several spellings of one setting,
// separated by ", "), what they mean, their default.
struct SettingInfo {
  std::string_view names;
  std::string_view meaning;
  std::string_view default_value;
  bool test_hook;  // read only by builds with test hooks
};

// The settings the program honours, in the order README's table lists them. The last rows are
// read by the libraries below the program (TZ by the C library).
extern const std::array<SettingInfo, 23> kSettingTable;

// The settings from `lookup` (getenv in main; a map in tests): nullptr or "" for an unset name.
Settings ReadSettings(const std::function<const char*(const char*)>& lookup);

}  // namespace lumetra
