// The settings read from the environment, and README's table of them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/settings.h"

namespace lumetra {
namespace {

using Environment = std::map<std::string, std::string>;

// Feeds ReadSettings from a map in place of the process environment. A missing name gives a null
// pointer and a present one gives its text, even when empty, so unset and empty can be told apart.
// The pointers die with the map, at the end of the statement in Read({...}), so the fields checked
// later have to be copies.
Settings Read(const Environment& environment) {
  return ReadSettings([&environment](const char* name) -> const char* {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
}

TEST(SettingsTest, AnEmptyEnvironmentGivesTheDefaults) {
  const Settings settings = Read({});
  EXPECT_EQ(settings.api_host, "https://api.lumetra.io");
  EXPECT_EQ(settings.version_check_key.size(), 32u);
  EXPECT_EQ(settings.update_url,
            "https://storage.googleapis.com/lumetra-release-test/releases/install.sh");
  EXPECT_FALSE(settings.debug_api);
  EXPECT_FALSE(settings.lumetractl_path.has_value());
  EXPECT_FALSE(settings.home.has_value());
  EXPECT_EQ(settings.RequestTimeLimit(), std::chrono::seconds(300));
  EXPECT_EQ(settings.VersionCheckTimeLimit(), std::chrono::seconds(60));
  EXPECT_EQ(settings.DownloadTimeLimit(), std::chrono::seconds(300));
  EXPECT_EQ(settings.DeploymentPollInterval(), std::chrono::seconds(10));
  EXPECT_FALSE(settings.test_max_answer_bytes.has_value());
}

// A variable set to the empty string counts as unset, also for the timeout, where it must not be
// read as zero.
TEST(SettingsTest, EmptyValuesKeepTheDefaults) {
  const Settings settings = Read({{"LUMETRACTL_API_HOST", ""},
                                  {"LUMETRACTL_VERSION_CHECK_KEY", ""},
                                  {"LUMETRACTL_UPDATE_URL", ""},
                                  {"LUMETRACTL_TEST_TIMEOUT_MS", ""}});
  EXPECT_EQ(settings.api_host, "https://api.lumetra.io");
  EXPECT_EQ(settings.version_check_key, Read({}).version_check_key);
  EXPECT_EQ(settings.update_url, Read({}).update_url);
  EXPECT_EQ(settings.RequestTimeLimit(), std::chrono::seconds(300));
}

TEST(SettingsTest, GivenValuesWin) {
  const Settings settings = Read({
      {"LUMETRACTL_PATH", "/tmp/cfg"},
      {"HOME", "/home/u"},
      {"LUMETRACTL_API_HOST", "http://127.0.0.1:8080//"},
      {"LUMETRACTL_VERSION_CHECK_KEY", "other"},
      {"LUMETRACTL_DEBUG", "api"},
      {"SSL_CERT_FILE", "/etc/extra.pem"},
      {"LUMETRACTL_UPDATE_URL", "http://127.0.0.1:8080/x/install.sh"},
      {"PATH", "/usr/bin:/bin"},
      {"TMPDIR", "/var/tmp"},
  });
  // The path and home are optionals, and comparing an empty optional with a string gives false, so
  // these lines check presence as well.
  EXPECT_EQ(settings.lumetractl_path, "/tmp/cfg");
  EXPECT_EQ(settings.home, "/home/u");
  EXPECT_EQ(settings.api_host, "http://127.0.0.1:8080") << "trailing slashes dropped";
  EXPECT_EQ(settings.version_check_key, "other");
  EXPECT_TRUE(settings.debug_api);
  EXPECT_EQ(settings.ssl_cert_file, "/etc/extra.pem");
  EXPECT_EQ(settings.update_url, "http://127.0.0.1:8080/x/install.sh");
  EXPECT_EQ(settings.search_path, "/usr/bin:/bin");
  EXPECT_EQ(settings.temporary_dir, "/var/tmp");
  EXPECT_FALSE(Read({{"LUMETRACTL_DEBUG", "API"}}).debug_api) << "only the exact word";
}

TEST(SettingsTest, ProxiesTakeTheLowerCaseSpellingFirst) {
  struct Case {
    Environment environment;
    std::string http, https, all, none;
  };
  // The upper-case HTTP_PROXY alone is ignored, while the other three fall back to upper case.
  // Under CGI a request's Proxy header arrives as HTTP_PROXY, so honouring it would let a caller
  // pick the proxy. In the last case an empty lower-case value counts as unset and the upper-case
  // one is used.
  const Case cases[] = {
      {{{"HTTP_PROXY", "http://cgi:1"}}, "", "", "", ""},
      {{{"http_proxy", "http://p:1"},
        {"HTTPS_PROXY", "http://p:2"},
        {"ALL_PROXY", "http://p:3"},
        {"NO_PROXY", "localhost"}},
       "http://p:1",
       "http://p:2",
       "http://p:3",
       "localhost"},
      {{{"https_proxy", "http://low:2"},
        {"HTTPS_PROXY", "http://up:2"},
        {"no_proxy", "a"},
        {"NO_PROXY", "b"}},
       "",
       "http://low:2",
       "",
       "a"},
      {{{"https_proxy", ""}, {"HTTPS_PROXY", "http://up:2"}}, "", "http://up:2", "", ""},
  };
  for (const Case& c : cases) {
    const Settings settings = Read(c.environment);
    EXPECT_EQ(settings.http_proxy, c.http);
    EXPECT_EQ(settings.https_proxy, c.https);
    EXPECT_EQ(settings.all_proxy, c.all);
    EXPECT_EQ(settings.no_proxy, c.none);
  }
}

TEST(SettingsTest, TestSettingsCountOnlyInBuildsWithTestHooks) {
  const Settings settings = Read({{"LUMETRACTL_TEST_TIMEOUT_MS", "250"},
                                  {"LUMETRACTL_TEST_POLL_INTERVAL_MS", "20"},
                                  {"LUMETRACTL_TEST_MAX_ANSWER_BYTES", "1000"},
                                  {"LUMETRACTL_UPDATE_PUBLIC_KEY", "a2V5"},
                                  {"LUMETRACTL_TEST_LIBCRYPTO", "libcrypto-missing.so.9"}});
#ifdef LUMETRACTL_TEST_HOOKS
  // One override replaces all three limits, which otherwise default to 300, 60 and 300 seconds.
  EXPECT_EQ(settings.RequestTimeLimit(), std::chrono::milliseconds(250));
  EXPECT_EQ(settings.VersionCheckTimeLimit(), std::chrono::milliseconds(250));
  EXPECT_EQ(settings.DownloadTimeLimit(), std::chrono::milliseconds(250));
  EXPECT_EQ(settings.DeploymentPollInterval(), std::chrono::milliseconds(20));
  EXPECT_EQ(settings.test_max_answer_bytes, 1000u);
  EXPECT_EQ(settings.update_public_key, "a2V5");
  EXPECT_EQ(settings.libcrypto, "libcrypto-missing.so.9");
#else
  EXPECT_EQ(settings.RequestTimeLimit(), std::chrono::seconds(300));
  EXPECT_FALSE(settings.update_public_key.has_value());
  EXPECT_FALSE(settings.libcrypto.has_value());
#endif
  // Runs in both kinds of build. With the hooks compiled in, a negative, zero or non-numeric value
  // has to fall back to the default; without them the variables have no effect.
  for (const char* nonsense : {"-5", "0", "soon"}) {
    const Settings ignored = Read(
        {{"LUMETRACTL_TEST_TIMEOUT_MS", nonsense}, {"LUMETRACTL_TEST_POLL_INTERVAL_MS", nonsense}});
    EXPECT_EQ(ignored.RequestTimeLimit(), std::chrono::seconds(300)) << nonsense;
    EXPECT_EQ(ignored.DeploymentPollInterval(), std::chrono::seconds(10)) << nonsense;
  }
}

// README's table of settings, as the table in the code renders it.
std::string RenderedTable() {
  std::ostringstream table;
  table << "| Variable | Meaning | Default |\n|---|---|---|\n";
  for (const SettingInfo& row : kSettingTable) {
    std::string names;
    std::string_view rest = row.names;
    while (!rest.empty()) {
      // Names within a row are separated by ", ". When no comma is left, find gives npos, substr
      // takes the whole rest, and the empty string ends the loop; "A, B" yields "A" and then, from
      // position 3, "B".
      const std::size_t comma = rest.find(", ");
      if (!names.empty()) names += ", ";
      names += "`" + std::string(rest.substr(0, comma)) + "`";
      rest = comma == std::string_view::npos ? "" : rest.substr(comma + 2);
    }
    table << "| " << names << " | " << row.meaning
          << (row.test_hook ? "; read only by builds with `LUMETRACTL_TEST_HOOKS=ON`" : "") << " | "
          << row.default_value << " |\n";
  }
  return table.str();
}

TEST(SettingsTest, ReadmeListsTheTableOfSettings) {
  // LUMETRACTL_SOURCE_DIR has to be a string literal, since it is joined to the next one at
  // compile time. If the file cannot be opened the text stays empty and the search below fails, as
  // the expected table has at least its header.
  std::ifstream file(LUMETRACTL_SOURCE_DIR "/README.md");
  std::stringstream readme;
  readme << file.rdbuf();
  const std::string expected = RenderedTable();
  // The table is searched for as one block, so row order, wording and spacing in README have to
  // match exactly; the message prints the text to paste in.
  EXPECT_NE(readme.str().find(expected), std::string::npos)
      << "README's table of settings should read:\n"
      << expected;
}

TEST(SettingsTest, EveryFieldIsListedOnce) {
  // One row per variable that ReadSettings reads: a name missing from the table, or listed
  // twice, is a setting the documentation does not show.
  std::map<std::string, int> seen;
  for (const SettingInfo& row : kSettingTable) {
    std::string_view rest = row.names;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(", ");
      ++seen[std::string(rest.substr(0, comma))];
      rest = comma == std::string_view::npos ? "" : rest.substr(comma + 2);
    }
  }
  // Answering null to each lookup records the names ReadSettings asks for when nothing is set; a
  // variable asked for only after another is found would not be recorded.
  std::map<std::string, int> read;
  (void)ReadSettings([&read](const char* name) -> const char* {
    ++read[name];
    return nullptr;
  });
  // operator[] gives 0 for a name without a row, so a missing row fails like a doubled one, which
  // counts 2. The loop starts from the names read, so a row this build does not look up passes.
  for (const auto& [name, count] : read) EXPECT_EQ(seen[name], 1) << name;
}

}  // namespace
}  // namespace lumetra
