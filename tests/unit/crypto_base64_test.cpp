/*
 * Checks both results of DecodeBase64: the bytes it decoded and the flag that tells whether the
 * whole text was well formed. The first test walks a table of small inputs around the group
 * boundaries, and the second compares one long text with the 256 possible byte values.
 */
#include <gtest/gtest.h>

#include "crypto/base64.h"

namespace lumetra::crypto {
namespace {

TEST(DecodeBase64, DecodesAndToleratesOnlyWhatTheFilesNeed) {
  struct Case {
    const char* name;
    std::string text;
    std::string bytes;
    bool complete;
  };
  // Four characters carry three bytes, and a group's bytes come out only once the group is whole.
  // In "Zm9vYm*hcg==" the first group gives "foo"; the '*' breaks the second, so the "b" that "Ym"
  // already determines is not output and complete is false.
  const Case cases[] = {
      {"empty", "", "", true},
      {"three whole groups", "Zm9vYmFy", "foobar", true},
      {"one fill", "Zm9vYg==", "foob", true},
      {"two fills", "Zm9vYmE=", "fooba", true},
      {"line breaks anywhere", "Zm\n9v\r\nYm\nE=\n", "fooba", true},
      {"line break between the two fills", "Zm9vYg=\n=", "foob", true},
      {"invalid character keeps whole groups before it", "Zm9vYm*hcg==", "foo", false},
      {"space is invalid", "Zm9v YmFy", "foo", false},
      {"url alphabet is invalid", "Zm9v-_Fy", "foo", false},
      {"missing fill drops the last group", "Zm9vYg", "foo", false},
      {"one fill where two are needed", "Zm9vYg=", "foo", false},
      {"fill too early", "Zm9vY===", "foo", false},
      {"text after the fill keeps the filled group", "Zm9vYg==Zm9v", "foob", false},
      {"fill at the start", "====", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Base64Decoded decoded = DecodeBase64(c.text);
    EXPECT_EQ(decoded.bytes, c.bytes);
    EXPECT_EQ(decoded.complete, c.complete);
  }
}

TEST(DecodeBase64, AllByteValuesRoundTrip) {
  // "AAECAwQF..." is the standard encoding of the bytes 0..255.
  std::string bytes;
  // The counter is an int because an unsigned char could never reach 256.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // 256 bytes are 85 groups of three and one byte left over, hence the two fills at the end.
  const std::string text =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BB"
      "QkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKD"
      "hIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TF"
      "xsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";
  Base64Decoded decoded = DecodeBase64(text);
  EXPECT_TRUE(decoded.complete);
  EXPECT_EQ(decoded.bytes, bytes);
}

}  // namespace
}  // namespace lumetra::crypto
