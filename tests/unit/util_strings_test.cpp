#include <gtest/gtest.h>

#include "util/strings.h"

namespace lumetra::util {
namespace {

TEST(EscapeControls, ControlCharactersAndStrayBytesBecomeVisibleEscapes) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text, caf\xc3\xa9 \xe2\x9c\x93", "plain text, caf\xc3\xa9 \xe2\x9c\x93"},
      {"tab\tline\nreturn\rbell\a", "tab\\tline\\nreturn\\rbell\\a"},
      {std::string("\0\x01\x1f", 3), "\\x00\\x01\\x1f"},
      {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
      {"\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0", "\\u0080\\u009b\\u009f\xc2\xa0"},  // C1, then NBSP
      {"stray \xff\x9b byte", "stray \\xff\\x9b byte"},
      {"back\\slash \"quoted\" 'single'", "back\\slash \"quoted\" 'single'"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace lumetra::util
