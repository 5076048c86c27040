#include <gtest/gtest.h>

#include <cstring>

#include "util/shared_library.h"

namespace lumetra::util {
namespace {

TEST(SharedLibraryTest, FindsAFunctionWithItsDeclaredType) {
  Result<SharedLibrary> libc = SharedLibrary::Open("libc.so.6");
  ASSERT_TRUE(libc.ok()) << libc.error().message();
  decltype(&::strlen) length = nullptr;
  ASSERT_TRUE(libc->Find("strlen", length));
  EXPECT_EQ(length("four"), 4u);
}

TEST(SharedLibraryTest, AMissingSymbolIsFalseAndNull) {
  Result<SharedLibrary> libc = SharedLibrary::Open("libc.so.6");
  ASSERT_TRUE(libc.ok()) << libc.error().message();
  decltype(&::strlen) length = &::strlen;
  EXPECT_FALSE(libc->Find("lumetra_no_such_function", length));
  EXPECT_EQ(length, nullptr);
}

TEST(SharedLibraryTest, AMissingLibraryGivesTheLoadersReason) {
  Result<SharedLibrary> missing = SharedLibrary::Open("liblumetra-missing.so.9");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message().find("liblumetra-missing.so.9"), std::string::npos)
      << missing.error().message();
}

}  // namespace
}  // namespace lumetra::util
