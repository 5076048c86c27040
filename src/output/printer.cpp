/*
 * Prints rows, single records and lists as an aligned table or as indented JSON. PrintValues
 * chooses the path: printTabulated feeds a Table cell by cell, while printJSON serializes a whole
 * value and then writes it. JsonListPrinter is the streaming counterpart, where records are
 * appended as text through one array writer and reach the stream only in Print. CellText and
 * IsEmptyCell give the plain text of a cell and tell whether it counts as empty.
 */
#include "output/printer.h"

#include <ostream>

#include "output/float_format.h"
#include "output/json_writer.h"
#include "output/table.h"

namespace lumetra::output {
namespace {

// Appends to one buffer, so nested lists and objects recurse without building temporary strings.
// Strings go in without quotes or escapes, so a list holding "a b" and a list holding "a" and "b"
// both read [a b].
void AppendCellText(const json::Json& value, std::string& out) {
  switch (value.type()) {
    case json::Json::value_t::null:
      out += "<nil>";
      return;
    case json::Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case json::Json::value_t::number_integer:
      out += std::to_string(value.get<json::Json::number_integer_t>());
      return;
    case json::Json::value_t::number_unsigned:
      out += std::to_string(value.get<json::Json::number_unsigned_t>());
      return;
    case json::Json::value_t::number_float:
      out += FormatPlainDouble(value.get<double>());
      return;
    case json::Json::value_t::string:
      out += value.get_ref<const std::string&>();
      return;
    case json::Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const json::Json& item : value) {
        if (!first) out += ' ';
        first = false;
        AppendCellText(item, out);
      }
      out += ']';
      return;
    }
    case json::Json::value_t::object: {
      out += "map[";
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ' ';
        first = false;
        out += it.key();
        out += ':';
        AppendCellText(it.value(), out);
      }
      out += ']';
      return;
    }
    default:
      return;
  }
}

MaybeError printTabulated(std::ostream& out, const Headers& headers, const Values& values,
                          const Headers& placeholders) {
  // Only the table form rejects an empty list; with as_json the same call prints [].
  if (headers.empty() || values.empty()) return Error("headers or values are empty");
  Table table(headers, placeholders);
  for (const Value& row : values) {
    // Each column gets exactly one call per row, in the order of the table's keys, so a missing
    // cell still takes its place. A row key that no header names is left out here, though JSON
    // output keeps it.
    for (const std::string& key : table.keys()) {
      auto cell = row.find(key);
      if (cell == row.end()) {
        table.AddMissing();
      } else {
        table.AddValue(cell->second);
      }
    }
    table.EndRow();
  }
  return table.Print(out);
}

template <class J>
MaybeError printJSON(std::ostream& out, const J& value) {
  // The text is complete before anything is written, so a value without a JSON form, such as NaN,
  // gives an error and leaves the stream untouched.
  Result<std::string> text = WriteJsonChecked(value, JsonLayout::kPrinter);
  if (!text) return Error::Wrap("error marshaling JSON: ", text.error());
  out << *text << '\n';
  out.flush();
  return std::nullopt;
}

json::Json RowJson(const Value& row) {
  // Starting from an explicit object makes a row without cells print as {} instead of null.
  json::Json object = json::Json::object();
  for (const auto& [key, cell] : row) object[key] = cell;
  return object;
}

}  // namespace

MaybeError PrintValues(std::ostream& out, const Headers& headers, const Values& values,
                       const Headers& placeholders, bool as_json) {
  if (as_json) {
    json::Json list = json::Json::array();
    for (const Value& row : values) list.push_back(RowJson(row));
    return printJSON(out, list);
  }
  return printTabulated(out, headers, values, placeholders);
}

MaybeError PrintValues(std::ostream& out, const Headers& headers, const Value& value,
                       const Headers& placeholders, bool as_json) {
  // A single row prints as a bare object, not as a list of one.
  if (as_json) return printJSON(out, RowJson(value));
  return printTabulated(out, headers, Values{value}, placeholders);
}

MaybeError PrintJson(std::ostream& out, const json::OrderedJson& value) {
  return printJSON(out, value);
}

MaybeError PrintJson(std::ostream& out, const json::Json& value) {
  return printJSON(out, value);
}

// Called between records, when text_ has reached kPieceSize. list_ points to the string object
// text_ and not to its buffer, so it goes on writing there after the move, and it still remembers
// that a comma must precede the next record.
void JsonListPrinter::NextPiece() {
  pieces_.push_back(std::move(text_));
  text_ = std::string();
  // Room for a whole piece and the record that crosses its end, so that it is seldom copied.
  text_.reserve(kPieceSize + kPieceSize / 8);
}

void JsonListPrinter::Clear() {
  pieces_.clear();
  text_.clear();
  // text_ must be emptied before this, because the constructor appends the opening bracket to it.
  // The new writer also starts without members, so the next record gets no comma.
  list_ = JsonArrayWriter(JsonLayout::kPrinter, 0, text_);
}

void JsonListPrinter::Print(std::ostream& out) {
  // The closing bracket goes into text_, so a second call without Clear would add another one.
  list_.End();
  text_ += '\n';
  // Pieces are joined with nothing between them, since the commas and line breaks are already in
  // their text.
  for (const std::string& piece : pieces_) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
  out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  out.flush();
}

std::string CellText(const json::Json& value) {
  std::string out;
  AppendCellText(value, out);
  return out;
}

// Numbers count as empty at zero, so 0 and -0.0 do, while false, [] and {} do not.
bool IsEmptyCell(const json::Json& value) {
  switch (value.type()) {
    case json::Json::value_t::null:
      return true;
    case json::Json::value_t::string:
      return value.get_ref<const std::string&>().empty();
    case json::Json::value_t::number_integer:
      return value.get<json::Json::number_integer_t>() == 0;
    case json::Json::value_t::number_unsigned:
      return value.get<json::Json::number_unsigned_t>() == 0;
    case json::Json::value_t::number_float:
      return value.get<double>() == 0;
    default:
      return false;
  }
}

}  // namespace lumetra::output
