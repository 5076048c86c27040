#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "json/parse.h"
#include "output/json_writer.h"
#include "util/error.h"

namespace lumetra::output {

// One table row: column key to value (text, integer, double, boolean, null, list, object).
using Value = std::map<std::string, json::Json>;
using Values = std::vector<Value>;
// One column: column key to header title, or to the placeholder of an empty cell.
using Header = std::map<std::string, std::string>;
using Headers = std::vector<Header>;

// Prints rows as an aligned table (upper-case titles given by the caller, a "---" row, "-" or the
// column's placeholder in empty cells), or with `as_json` as indented JSON. In a table, control
// characters of a cell (tab and line break included) are shown as escapes such as \t, \n or \x1b
// (util::EscapeControls); JSON escapes them its own way. Returns its errors without printing them.
MaybeError PrintValues(std::ostream& out, const Headers& headers, const Values& values,
                       const Headers& placeholders, bool as_json);
MaybeError PrintValues(std::ostream& out, const Headers& headers, const Value& value,
                       const Headers& placeholders, bool as_json);
// JSON mode for a decoded record or a generic value: two-space indented JSON and a line break.
MaybeError PrintJson(std::ostream& out, const json::OrderedJson& value);
MaybeError PrintJson(std::ostream& out, const json::Json& value);

// JSON mode for a list of records handed over one at a time, each written by its WriteJson (see
// JsonObjectWriter): the list's text grows record by record, in pieces of about 1 MiB that are
// never copied, so neither the list nor its text is held twice. Prints what PrintJson prints for
// the list.
class JsonListPrinter {
 public:
  JsonListPrinter() = default;
  JsonListPrinter(const JsonListPrinter&) = delete;  // list_ writes to text_
  JsonListPrinter& operator=(const JsonListPrinter&) = delete;

  template <class T>
  void Add(const T& record) {
    list_.Record(record);
    if (text_.size() >= kPieceSize) NextPiece();
  }
  // Forgets the records added so far.
  void Clear();
  // Ends the list and writes it: once, after the last Add.
  void Print(std::ostream& out);

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

  void NextPiece();

  std::vector<std::string> pieces_;  // the text written before text_
  std::string text_;
  JsonArrayWriter list_{JsonLayout::kPrinter, 0, text_};
};

// The plain text form (%v) of a cell value: 1e+06, [1 x true <nil>], map[a:1 b:2], ...
std::string CellText(const json::Json& value);
// True for a missing-looking cell: null, "", or a number equal to 0.
bool IsEmptyCell(const json::Json& value);

// Milliseconds since the epoch, in the local time zone, formatted with a strftime layout such as
// "%d/%m/%Y %H:%M".
std::string ConvertEpochToDateFormated(std::int64_t millis, std::string_view layout);

}  // namespace lumetra::output
