// The request layer's two settings and the test-only time limit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>

#include "platform/settings.h"

namespace lumetra::platform {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"LUMETRACTL_API_HOST", "LUMETRACTL_VERSION_CHECK_KEY",
                             "LUMETRACTL_TEST_TIMEOUT_MS", "LUMETRACTL_TEST_POLL_INTERVAL_MS"}) {
      unsetenv(name);
    }
  }
};

TEST_F(SettingsTest, ApiHost) {
  unsetenv("LUMETRACTL_API_HOST");
  EXPECT_EQ(ApiHost(), "https://api.lumetra.io");
  setenv("LUMETRACTL_API_HOST", "", 1);
  EXPECT_EQ(ApiHost(), "https://api.lumetra.io");
  setenv("LUMETRACTL_API_HOST", "http://127.0.0.1:8080/", 1);
  EXPECT_EQ(ApiHost(), "http://127.0.0.1:8080");
}

TEST_F(SettingsTest, VersionCheckKey) {
  unsetenv("LUMETRACTL_VERSION_CHECK_KEY");
  std::string key = VersionCheckKey();
  EXPECT_EQ(key.size(), 32u);
  for (char c : key) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
  setenv("LUMETRACTL_VERSION_CHECK_KEY", "other", 1);
  EXPECT_EQ(VersionCheckKey(), "other");
}

TEST_F(SettingsTest, TimeLimitsAndPollInterval) {
  EXPECT_EQ(RequestTimeLimit(), std::chrono::seconds(300));
  EXPECT_EQ(VersionCheckTimeLimit(), std::chrono::seconds(60));
  EXPECT_EQ(DeploymentPollInterval(), std::chrono::seconds(10));
  setenv("LUMETRACTL_TEST_TIMEOUT_MS", "-5", 1);
  setenv("LUMETRACTL_TEST_POLL_INTERVAL_MS", "0", 1);
  EXPECT_EQ(RequestTimeLimit(), std::chrono::seconds(300));
  EXPECT_EQ(DeploymentPollInterval(), std::chrono::seconds(10));
  setenv("LUMETRACTL_TEST_TIMEOUT_MS", "250", 1);
  setenv("LUMETRACTL_TEST_POLL_INTERVAL_MS", "20", 1);
#ifdef LUMETRACTL_TEST_HOOKS
  EXPECT_EQ(RequestTimeLimit(), std::chrono::milliseconds(250));
  EXPECT_EQ(VersionCheckTimeLimit(), std::chrono::milliseconds(250));
  EXPECT_EQ(DeploymentPollInterval(), std::chrono::milliseconds(20));
#else
  EXPECT_EQ(RequestTimeLimit(), std::chrono::seconds(300));
  EXPECT_EQ(VersionCheckTimeLimit(), std::chrono::seconds(60));
  EXPECT_EQ(DeploymentPollInterval(), std::chrono::seconds(10));
#endif
}

}  // namespace
}  // namespace lumetra::platform
