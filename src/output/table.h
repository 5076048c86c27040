#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "output/printer.h"

namespace lumetra::output {

// The rows of one aligned table, turned into cell texts as they are added and kept in one
// buffer: the header row of titles, a "---" row, then one line per row. Column widths are the
// widest cell of each column (code points) plus 3; the last cell of a line is not padded.
class Table {
 public:
  // One column per key of the header list, in order (a key given twice makes two columns, both
  // with the later title); an empty cell prints its key's placeholder, else "-".
  Table(const Headers& headers, const Headers& placeholders);

  // The next cell of the current row, in column order. Control characters of a cell (tab and
  // line break included) are shown as escapes such as \t, \n or \x1b.
  void AddText(std::string_view text);  // "" is empty
  void AddInt(std::int64_t value);      // 0 is empty
  void AddBool(bool value);
  void AddValue(const json::Json& value);  // the cell rules of PrintValues
  void AddMissing();                       // no value at all: empty
  void EndRow();

  // Keeps only the first `count` columns, dropping the cells of the others from every line
  // (header and "---" rows included), as if the table had been built with those columns alone.
  // Call it between rows.
  void KeepColumns(std::size_t count);

  bool has_rows() const { return rows_ > 0; }
  std::size_t column_count() const { return keys_.size(); }
  const std::vector<std::string>& keys() const { return keys_; }

  // Writes the aligned table with one buffered write path and flushes once; "headers or values
  // are empty" when there is no column or no row, and nothing is printed.
  MaybeError Print(std::ostream& out) const;

 private:
  void Add(std::string_view text);
  // `width` in code points; `plain`: no tab, vertical tab, form feed or line break.
  void AddMeasured(std::string_view text, std::size_t width, bool plain);
  void AddCell(std::string_view text);  // platform text, its control characters escaped
  void AddEmpty();

  std::vector<std::string> keys_;
  std::vector<std::string> placeholders_;
  std::string text_;                    // the tab-separated lines
  std::vector<std::size_t> widths_;     // widest cell per column, in code points
  std::vector<bool> widths_are_sizes_;  // per column: every cell as wide as its size in bytes
  std::size_t column_ = 0;              // the next cell's column in the current row
  std::size_t rows_ = 0;
  bool plain_ = true;  // no cell holds a tab, vertical tab, form feed or line break
};

}  // namespace lumetra::output
