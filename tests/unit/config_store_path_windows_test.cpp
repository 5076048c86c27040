// The configuration directory on Windows: USERPROFILE, backslashes, drive letters.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/store.h"

namespace lumetra::config {
namespace {

// A nullopt stands for a variable that is not set.
struct PathCase {
  std::optional<std::string> lumetractl_path;
  std::optional<std::string> user_profile;
  std::string dir;
};

TEST(WindowsConfigPathTest, FollowsTheVariableThenTheUserProfile) {
  // A backslash is added only when neither separator ends the path, so "relative" becomes
  // "relative\" while "C:/cfg/" keeps its slashes. Network paths and non-ASCII names pass through
  // unchanged.
  const PathCase cases[] = {
      {"C:\\cfg", "C:\\Users\\u", "C:\\cfg\\"},
      {"C:\\cfg\\", "C:\\Users\\u", "C:\\cfg\\"},
      {"C:/cfg/", "C:\\Users\\u", "C:/cfg/"},  // either separator ends it
      {"relative", std::nullopt, "relative\\"},
      {"", "C:\\Users\\u", "C:\\Users\\u\\.lumetractl\\"},
      {std::nullopt, "C:\\Users\\u", "C:\\Users\\u\\.lumetractl\\"},
      {std::nullopt, "C:\\Users\\u\\", "C:\\Users\\u\\.lumetractl\\"},
      {std::nullopt, "\\\\server\\home\\u", "\\\\server\\home\\u\\.lumetractl\\"},
      {std::nullopt, "C:\\Users\\日本", "C:\\Users\\日本\\.lumetractl\\"},
  };
  for (const PathCase& c : cases) {
    Settings settings;
    settings.lumetractl_path = c.lumetractl_path;
    settings.user_profile = c.user_profile;
    // Set in every row, so that any fallback to it would show up in the result.
    settings.home = "/home/ignored";  // HOME is not Windows' (MSYS and Cygwin set it)
    const std::string dir = GetConfigPath(settings);
    EXPECT_EQ(dir, c.dir) << c.lumetractl_path.value_or("(unset)") << " / "
                          << c.user_profile.value_or("(unset)");
    // Plain concatenation is enough because the directory already ends in a separator.
    EXPECT_EQ(AccountFilePath(dir), dir + "config.json");
  }
}

TEST(WindowsConfigPathTest, WithoutUserProfileTheProfileFolderAnswers) {
  const std::string fallback = GetConfigPath(Settings{});
  // 13 is the length of "\.lumetractl\", so the size check below asks for at least four characters
  // in front of it.
  EXPECT_EQ(fallback.substr(fallback.size() - 13), "\\.lumetractl\\");
  EXPECT_GT(fallback.size(), 16u) << fallback;  // a folder before it: "C:\users\<name>"
  EXPECT_EQ(fallback[1], ':') << fallback;
}

TEST(WindowsConfigPathTest, VersionFilePathIsJoinedWithBackslashesAndCleaned) {
  // Forward slashes become backslashes here, though GetConfigPath leaves them alone. The root
  // "C:\" must keep its backslash, because "C:" followed directly by a name would be relative to
  // the drive's current directory.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\cfg\\", "C:\\cfg\\.config_version"},
      {"C:/cfg/", "C:\\cfg\\.config_version"},
      {"C:\\a\\..\\cfg\\\\", "C:\\cfg\\.config_version"},
      {".\\cfg\\", "cfg\\.config_version"},
      {"C:\\", "C:\\.config_version"},
  };
  for (const auto& [dir, path] : cases) EXPECT_EQ(VersionFilePath(dir), path) << dir;
}

}  // namespace
}  // namespace lumetra::config
