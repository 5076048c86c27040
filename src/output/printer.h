#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "json/parse.h"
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

// JSON mode for a list of records handed over one at a time: the list's text grows record by
// record, so the list is never held as one document. Prints what PrintJson prints for the list.
class JsonListPrinter {
 public:
  void Add(const json::OrderedJson& record);
  void Clear();
  bool empty() const { return count_ == 0; }
  // "error marshaling JSON: ..." (and nothing printed) when a record has no JSON form.
  MaybeError Print(std::ostream& out);

 private:
  std::string text_ = "[";
  std::size_t count_ = 0;
  MaybeError error_;
};

// The plain text form (%v) of a cell value: 1e+06, [1 x true <nil>], map[a:1 b:2], ...
std::string CellText(const json::Json& value);
// True for a missing-looking cell: null, "", or a number equal to 0.
bool IsEmptyCell(const json::Json& value);

// Milliseconds since the epoch, in the local time zone, formatted with a strftime layout such as
// "%d/%m/%Y %H:%M".
std::string ConvertEpochToDateFormated(std::int64_t millis, std::string_view layout);

}  // namespace lumetra::output
