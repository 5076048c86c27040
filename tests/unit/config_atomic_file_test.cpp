/*
 * Checks that a write is skipped when the file already holds the same content, and that other
 * content puts a new file in its place. The inode number of the path tells the two outcomes apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "config/atomic_file.h"
#include "support/temp_dir.h"

namespace lumetra::config {
namespace {

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return info.st_ino;
}

TEST(WriteFileAtomically, SameContentLeavesTheFileAloneOtherContentReplacesIt) {
  testsupport::TempDir dir;
  const std::string path = dir.File("config.json");
  // The call returns an optional error, so no value means success.
  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  const ino_t first = InodeOf(path);

  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  EXPECT_EQ(InodeOf(path), first);

  ASSERT_FALSE(WriteFileAtomically(path, "[\n {}\n]").has_value());
  EXPECT_NE(InodeOf(path), first);
  EXPECT_EQ(testsupport::ReadFile(path), "[\n {}\n]");
}

}  // namespace
}  // namespace lumetra::config
