/*
 * Table tests for how the configuration paths are built, comparing strings without creating any
 * directory. GetConfigPath takes the variable, then the home directory, then the user database,
 * and returns a directory ending in a separator. AccountFilePath and VersionFilePath build on that
 * result.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/store.h"
#include "util/files.h"

namespace lumetra::config {
namespace {

struct PathCase {
  std::optional<std::string> lumetractl_path;
  std::optional<std::string> home;
  std::string dir;
};

TEST(ConfigPathTest, FollowsTheVariableThenTheHomeDirectory) {
  // A "/" is added only where none ends the path, and further slashes are kept. An empty variable
  // counts as unset. Home loses one slash before "/.lumetractl/" is appended, so "/" becomes ""
  // and then "/.lumetractl/".
  const PathCase cases[] = {
      {"/tmp/cfg", "/home/u", "/tmp/cfg/"},
      {"/tmp/cfg/", "/home/u", "/tmp/cfg/"},
      {"relative/dir", std::nullopt, "relative/dir/"},
      {"C:\\cfg\\", "/home/u", "C:\\cfg\\/"},  // only "/" counts as a separator
      {"/tmp/cfg//", "/home/u", "/tmp/cfg//"},
      {"", "/home/u", "/home/u/.lumetractl/"},
      {std::nullopt, "/home/u", "/home/u/.lumetractl/"},
      {std::nullopt, "/home/u/", "/home/u/.lumetractl/"},
      {std::nullopt, "/home/u//", "/home/u//.lumetractl/"},  // one slash removed, no more
      {std::nullopt, "/", "/.lumetractl/"},
  };
  for (const PathCase& c : cases) {
    Settings settings;
    settings.lumetractl_path = c.lumetractl_path;
    settings.home = c.home;
    std::string dir = GetConfigPath(settings);
    EXPECT_EQ(dir, c.dir) << c.lumetractl_path.value_or("(unset)") << " / "
                          << c.home.value_or("(unset)");
    EXPECT_EQ(AccountFilePath(dir), dir + "config.json");
  }
}

TEST(ConfigPathTest, WithoutHomeTheUserDatabaseAnswers) {
  std::string fallback = GetConfigPath(Settings{});
  // 13 is the length of "/.lumetractl/".
  EXPECT_EQ(fallback.substr(fallback.size() - 13), "/.lumetractl/");
  EXPECT_EQ(fallback.find("//"), std::string::npos);
}

TEST(ConfigPathTest, VersionFilePathIsJoinedAndCleaned) {
  // Unlike GetConfigPath, which keeps "/tmp/cfg//" as given, this path is normalised.
  const std::pair<std::string, std::string> cases[] = {
      {"/tmp/cfg/", "/tmp/cfg/.config_version"},
      {"/tmp//cfg//", "/tmp/cfg/.config_version"},
      {"/tmp/a/../cfg/", "/tmp/cfg/.config_version"},
      {"./cfg/", "cfg/.config_version"},
      {"/", "/.config_version"},
  };
  for (const auto& [dir, path] : cases) EXPECT_EQ(VersionFilePath(dir), path) << dir;
}

TEST(ConfigPathTest, CleanPathResolvesElementsLexically) {
  // Works on the text alone. In "a//./b/../c" the empty and "." elements drop out and ".." cancels
  // b, giving "a/c". A ".." with nothing left to cancel stays in a relative path but vanishes at
  // the root.
  const std::pair<std::string, std::string> cases[] = {
      {"", "."},
      {"/", "/"},
      {"a/b/", "a/b"},
      {"/../a", "/a"},
      {"../../a", "../../a"},
      {"a/../..", ".."},
      {"./", "."},
      {"a//./b/../c", "a/c"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(util::CleanPath(in), out) << in;
}

}  // namespace
}  // namespace lumetra::config
