// What util/files does alike on every system; util_files_posix_test.cpp and
// util_files_windows_test.cpp hold what each system does its own way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "util/files.h"

namespace lumetra::util {
namespace {

// Temporary files that a killed run left (each may hold every token) go before the next write,
// also one that finds the content unchanged; files that only look alike stay.
TEST(WriteFileAtomically, RemovesStaleTemporaryFilesOfOurs) {
  testsupport::TempDir dir;
  const std::string path = dir.File("config.json");
  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  const std::vector<std::string> stale = {".config.json.tmp-AbC123", ".config.json.tmp-zzzzzz"};
  const std::vector<std::string> kept = {".config.json.tmp-AbC12",  ".config.json.tmp-AbC1234",
                                         ".config.json.tmp-AbC12_", ".other.json.tmp-AbC123",
                                         "config.json.tmp-AbC123",  ".config.json.bak-AbC123"};
  for (const char* content : {"[]", "[\n {}\n]"}) {
    SCOPED_TRACE(content);
    for (const std::string& name : stale) testsupport::WriteFile(dir.File(name), "token");
    for (const std::string& name : kept) testsupport::WriteFile(dir.File(name), "mine");
    ASSERT_FALSE(WriteFileAtomically(path, content).has_value());
    std::vector<std::string> expected = kept;
    expected.push_back("config.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testsupport::DirectoryEntries(dir.path()), expected);
  }
}

TEST(ReadRegularFileUpTo, ReadsNoMoreThanAsked) {
  testsupport::TempDir dir;
  const std::string content(200000, 'x');  // more than one read
  testsupport::WriteFile(dir.File("file"), content);
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{1}, std::size_t{70000}, content.size(), content.size() + 1}) {
    SCOPED_TRACE(limit);
    Result<std::string> read = ReadRegularFileUpTo(dir.File("file"), limit);
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(*read, content.substr(0, limit));
  }
}

}  // namespace
}  // namespace lumetra::util
