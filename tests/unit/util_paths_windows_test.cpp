// Windows paths: drive letters, shares, both separators.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "util/paths.h"

namespace lumetra::util {
namespace {

// In "C:/a//b/../c/" the double slash shrinks to one, ".." takes back "b" and the last slash goes,
// leaving "C:\a\c". Only a root keeps its final backslash. In "a/b/../../.." two steps up use up
// "a" and "b", and the third stays as "..".
TEST(WindowsPaths, CleanPathKeepsTheRootAndWritesBackslashes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "."},
      {"C:\\", "C:\\"},
      {"C:/", "C:\\"},
      {"C:/a//b/../c/", "C:\\a\\c"},
      {"C:\\..\\a", "C:\\a"},  // no climbing above a drive's root
      {"C:..\\a", "C:..\\a"},  // relative to the drive's current directory
      {"\\\\server\\share\\x\\..\\..", "\\\\server\\share\\"},
      {"//server/share/dir/./f", "\\\\server\\share\\dir\\f"},
      {"\\a\\.\\b", "\\a\\b"},
      {"a/b/../../..", ".."},
      {"C:\\Users\\u\\.lumetractl\\\\.config_version",
       "C:\\Users\\u\\.lumetractl\\.config_version"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CleanPath(in), out) << in;
}

// "C:x" depends on the current directory of drive C and "\x" on the current drive, so neither
// counts as absolute.
TEST(WindowsPaths, AbsolutePathsNameADriveOrAShare) {
  const std::pair<std::string, bool> cases[] = {
      {"C:\\x", true}, {"c:/x", true},  {"\\\\server\\share", true},
      {"C:x", false},  {"\\x", false},  {"x\\y", false},
      {"", false},     {"/tmp", false}, {"\\\\?\\C:\\x", true},
  };
  for (const auto& [path, absolute] : cases) EXPECT_EQ(IsAbsolutePath(path), absolute) << path;
}

// The parts keep the separators they came with: "C:/cfg" is not rewritten. A file at a root yields
// the root with its backslash, since a bare "C:" would mean the drive's current directory.
TEST(WindowsPaths, DirectoryAndBaseSplitAtEitherSeparator) {
  struct Case {
    std::string path, directory, base;
  } cases[] = {
      {"C:\\cfg\\config.json", "C:\\cfg", "config.json"},
      {"C:/cfg/config.json", "C:/cfg", "config.json"},
      {"C:\\config.json", "C:\\", "config.json"},
      {"config.json", ".", "config.json"},
      {"\\\\server\\share\\f", "\\\\server\\share\\", "f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(BaseOf(c.path), c.base) << c.path;
  }
}

}  // namespace
}  // namespace lumetra::util
