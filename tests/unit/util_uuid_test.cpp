#include <gtest/gtest.h>

#include <set>
#include <string>

#include "util/uuid.h"

namespace lumetra::util {
namespace {

struct UuidCase {
  std::string text;
  bool valid;
};

TEST(IsValidUuid, RecognisesTheAcceptedForms) {
  const UuidCase cases[] = {
      {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
      {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", true},
      {"{3f2504e0-4f89-11d3-9a0c-0305e82c3301}", true},
      {"urn:uuid:3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
      {"URN:UUID:3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
      {"Urn:Uuid:3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
      {"3f2504e04f8911d39a0c0305e82c3301", true},
      // Version and variant digits are not checked.
      {"00000000-0000-0000-0000-000000000000", true},
      {"ffffffff-ffff-ffff-ffff-ffffffffffff", true},
      // Wrong lengths, places or characters.
      {"", false},
      {"my-project", false},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c330", false},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c33011", false},
      {"3f2504e0f4f89-11d3-9a0c-0305e82c3301", false},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c330g", false},
      {"3f2504e0-4f89-11d3-9a0c+0305e82c3301", false},
      {"(3f2504e0-4f89-11d3-9a0c-0305e82c3301)", false},
      {"{3f2504e0-4f89-11d3-9a0c-0305e82c3301", false},
      {"x3f2504e0-4f89-11d3-9a0c-0305e82c3301}", false},
      {"urn:uuix:3f2504e0-4f89-11d3-9a0c-0305e82c3301", false},
      {"urn:uuid:3f2504e04f8911d39a0c0305e82c3301", false},
      {"3f2504e04f8911d39a0c0305e82c330z", false},
      {"3f2504e0-4f89-11d3-9a0c-0305e82c", false},
      {" 3f2504e0-4f89-11d3-9a0c-0305e82c3301", false},
  };
  for (const UuidCase& c : cases) {
    EXPECT_EQ(IsValidUuid(c.text), c.valid) << c.text;
  }
}

TEST(NewRandomUuid, IsCanonicalVersionFourAndDiffersEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    Result<std::string> uuid = NewRandomUuid();
    ASSERT_TRUE(uuid.ok()) << uuid.error().message();
    const std::string& text = *uuid;
    ASSERT_EQ(text.size(), 36u) << text;
    EXPECT_TRUE(IsValidUuid(text)) << text;
    for (char c : text) {
      EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << text;
    }
    EXPECT_EQ(text[14], '4') << text;
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace lumetra::util
