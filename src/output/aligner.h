#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lumetra::output {

// Aligns tab-separated cells into columns (elastic tab stops, minimum width 1, pad character
// space). Every cell followed by a tab is padded to its column's width: the widest such cell of
// the column, counted in code points, plus `padding`. The last cell of a line is written
// unchanged. The whole text is one block.
std::string AlignColumns(std::string_view text, std::size_t padding);

// Rows of cells to align into columns `padding` spaces apart (AlignColumns), each cell shown with
// its control characters as escapes (util::EscapeControls): the small tables that are no listing
// of records (no header rule, no placeholders), such as the account table.
class AlignedRows {
 public:
  explicit AlignedRows(std::size_t padding) : padding_(padding) {}
  void Add(std::initializer_list<std::string_view> cells);
  std::string Text() const { return AlignColumns(text_, padding_); }

 private:
  std::size_t padding_;
  std::string text_;
};

}  // namespace lumetra::output
