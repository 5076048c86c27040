#include <gtest/gtest.h>

#include "output/aligner.h"

namespace lumetra::output {
namespace {

TEST(Aligner, Columns) {
  struct Case {
    std::string text;
    std::size_t padding;
    std::string aligned;
  };
  const Case cases[] = {
      // The last cell of a line is never padded.
      {"a\tbb\tc\nlong\tb\tcc\n", 3, "a      bb   c\nlong   b    cc\n"},
      {"a\tb\n", 6, "a      b\n"},
      // Code points, not bytes.
      {"日本\tx\nab\ty\n", 1, "日本 x\nab y\n"},
      // Empty cells are padded like others.
      {"\tx\nabc\ty\n", 3, "      x\nabc   y\n"},
      // A line with fewer cells ends the column's block: the lines below start a new one.
      {"aaaaaa\tx\nsingle\nb\ty\n", 3, "aaaaaa   x\nsingle\nb   y\n"},
      // A longer line widens only the columns it shares with its neighbours.
      {"a\tb\nc\td\te\n", 3, "a   b\nc   d   e\n"},
      {"a\tbbbbbb\tc\nd\te\tf\n", 1, "a bbbbbb c\nd e      f\n"},
      // Text without a final line break is kept as is.
      {"a\tb\ncc\td", 1, "a  b\ncc d"},
      {"", 3, ""},
      {"\n\n", 3, "\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlignColumns(c.text, c.padding), c.aligned) << c.text;
  }
}

}  // namespace
}  // namespace lumetra::output
