#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra::output {

// Aligns tab-separated cells into columns (elastic tab stops, minimum width 1, pad character
// space). Every cell followed by a tab is padded to its column's width: the widest such cell of
// the column, counted in code points, plus `padding`. The last cell of a line is written
// unchanged. The whole text is one block.
std::string AlignColumns(std::string_view text, std::size_t padding);

}  // namespace lumetra::output
