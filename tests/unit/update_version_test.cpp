/*
 * Runs UpdateVersion in the test process, steered through environment variables: PATH leads to a
 * fake curl, and the LUMETRACTL_ variables set the script's URL and the public key. Run turns the
 * way the update ended into a status, and the tests compare that with the collected output. The
 * environment outlives a test, so each variable that is set has to be put back by TearDown or by
 * the test itself. The last two tests read the settings directly.
 */
#include "update/update_version.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "update/release_key.h"
#include "update/settings.h"
#include "util/run_ended.h"

namespace lumetra::update {
namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

constexpr const char* kSomeKey = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";

// Runs UpdateVersion in process with PATH holding only `bin`, the clock at 2024-05-17 09:03:41
// UTC and the local time zone `tz`; returns the status it ended with.
class UpdateInProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) old_path_ = path;
    // Kept as an optional so that TearDown can unset TZ again if it was not set before.
    if (const char* tz = std::getenv("TZ")) old_tz_ = tz;
    char* cwd = getcwd(nullptr, 0);
    old_cwd_ = cwd;
    free(cwd);
    // The update runs in an empty directory, where relative names such as install.sh end up.
    ASSERT_EQ(chdir(work_.path().c_str()), 0);
    // With only bin_ on the path, the machine's own curl cannot be picked up by accident.
    setenv("PATH", bin_.path().c_str(), 1);
    setenv("LUMETRACTL_UPDATE_PUBLIC_KEY", kSomeKey, 1);  // whatever the build carries
  }
  void TearDown() override {
    (void)!chdir(old_cwd_.c_str());
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("LUMETRACTL_UPDATE_PUBLIC_KEY");
    if (old_tz_) {
      setenv("TZ", old_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Makes the C library drop the zone that Run chose.
    tzset();
  }

  void FakeCurl(const std::string& body) {
    WriteFile(bin_.File("curl"), "#!/bin/sh\n" + body);
    chmod(bin_.File("curl").c_str(), 0755);
  }

  int Run(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
    // Holds no input, so a read meets the end of the stream at once.
    std::istringstream in;
    Context ctx{out_, err_, in};
    ctx.now = [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(1715936621));
    };
    // An early end arrives as a RunEnded exception carrying the status; returning normally means
    // 0.
    try {
      UpdateVersion(ctx);
    } catch (const RunEnded& ended) {
      return ended.status;
    }
    return 0;
  }

  TempDir work_, bin_;
  std::ostringstream out_, err_;
  std::string old_path_, old_cwd_;
  std::optional<std::string> old_tz_;
};

TEST_F(UpdateInProcessTest, LogLineCarriesTheLocalDateAndTime) {
  FakeCurl("exit 6\n");
  EXPECT_EQ(Run("UTC"), 1);
  EXPECT_EQ(out_.str(), "Downloading and running the update script...\n\n");
  EXPECT_EQ(err_.str(), "2024/05/17 09:03:41 Error downloading update script: exit status 6\n");

  // Cleared so that only the second run's line is compared.
  err_.str("");
  // The zone string means nine hours ahead of UTC, which moves 09:03:41 to 18:03:41 on the same
  // day.
  EXPECT_EQ(Run("JST-9"), 1);
  EXPECT_EQ(err_.str(), "2024/05/17 18:03:41 Error downloading update script: exit status 6\n");
}

TEST_F(UpdateInProcessTest, CurlGetsExactlyItsArguments) {
  // The relative name curl-args lands in work_, the directory the run was started in. Each
  // argument gets a line of its own, so the URL with a space must show up unsplit.
  FakeCurl("printf '%s\\n' \"$@\" >> curl-args\nexit 9\n");
  setenv("LUMETRACTL_UPDATE_URL", "https://mirror.example.com/a b/install.sh", 1);
  EXPECT_EQ(Run("UTC"), 1);
  // TearDown does not touch this variable, so it has to be removed here or later tests would use
  // the mirror.
  unsetenv("LUMETRACTL_UPDATE_URL");
  EXPECT_EQ(testsupport::ReadFile(work_.File("curl-args")),
            "-s\nhttps://mirror.example.com/a b/install.sh\n-o\ninstall.sh\n");
}

TEST_F(UpdateInProcessTest, WithoutCurlTheRunEndsWithStatusZero) {
  // No fake curl was written, so bin_ is empty and the command cannot be found.
  EXPECT_EQ(Run("UTC"), 0);
  EXPECT_EQ(out_.str(), "The curl command is not available.\n");
  EXPECT_EQ(err_.str(), "");
}

TEST(UpdateSettingsTest, DefaultsPointAtTheReleaseBucket) {
  // A value inherited from the caller's environment would hide the default.
  unsetenv("LUMETRACTL_UPDATE_URL");
  std::string url = InstallScriptUrl();
  EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  EXPECT_EQ(url.substr(url.find('/', 8)), "/lumetra-release-test/releases/install.sh");
  setenv("LUMETRACTL_UPDATE_URL", "http://127.0.0.1:8080/x/install.sh", 1);
  EXPECT_EQ(InstallScriptUrl(), "http://127.0.0.1:8080/x/install.sh");
  unsetenv("LUMETRACTL_UPDATE_URL");
}

TEST(UpdateSettingsTest, ReleaseKeyComesFromTheBuildOrTheTestOverride) {
  // The built-in key can be seen only while no override is set.
  unsetenv("LUMETRACTL_UPDATE_PUBLIC_KEY");
  Result<std::string> built_in = ReleasePublicKey();
  if (*kBuiltInReleaseKey == '\0') {
    ASSERT_FALSE(built_in.ok());
    EXPECT_EQ(built_in.error().message(),
              "this build has no release key and cannot verify updates");
  } else {
    ASSERT_TRUE(built_in.ok()) << built_in.error().message();
    EXPECT_EQ(built_in->size(), 32u);
  }

  struct Case {
    const char* text;
    const char* error;  // nullptr: accepted
  };
  // Spaces and line ends around the key are accepted; a missing '=' or the wrong length is
  // refused, each with its own message.
  const Case cases[] = {
      {kSomeKey, nullptr},
      {" 11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\n", nullptr},
      {"11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHUR", "the public key is not valid base64"},
      {"AAAA", "the public key is 3 bytes long, not 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setenv("LUMETRACTL_UPDATE_PUBLIC_KEY", c.text, 1);
    Result<std::string> key = ReleasePublicKey();
    if (c.error == nullptr) {
      ASSERT_TRUE(key.ok()) << key.error().message();
      EXPECT_EQ(key->size(), 32u);
      // The cast keeps a byte above 127 from being compared as a negative number.
      EXPECT_EQ(static_cast<unsigned char>((*key)[0]), 0xd7);
    } else {
      ASSERT_FALSE(key.ok());
      EXPECT_EQ(key.error().message(), c.error);
    }
  }
  unsetenv("LUMETRACTL_UPDATE_PUBLIC_KEY");
}

}  // namespace
}  // namespace lumetra::update
