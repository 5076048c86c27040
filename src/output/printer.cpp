#include "output/printer.h"

#include <ostream>

#include "output/aligner.h"
#include "output/float_format.h"
#include "output/json_writer.h"
#include "util/strings.h"

namespace lumetra::output {
namespace {

constexpr std::size_t kTablePadding = 3;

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

struct Columns {
  std::vector<std::string> keys;
  std::map<std::string, std::string> titles;
};

Columns ColumnsOf(const Headers& headers) {
  Columns columns;
  for (const Header& header : headers) {
    for (const auto& [key, title] : header) {
      columns.keys.push_back(key);
      columns.titles[key] = title;
    }
  }
  return columns;
}

void printHeaderRow(const Columns& columns, std::string& table) {
  for (std::size_t i = 0; i < columns.keys.size(); ++i) {
    if (i > 0) table += '\t';
    table += columns.titles.at(columns.keys[i]);
  }
  table += '\n';
}

void printSeparator(const Columns& columns, std::string& table) {
  for (std::size_t i = 0; i < columns.keys.size(); ++i) {
    if (i > 0) table += '\t';
    table += "---";
  }
  table += '\n';
}

void printDataRow(const Columns& columns, const std::map<std::string, std::string>& placeholders,
                  const Value& row, std::string& table) {
  for (std::size_t i = 0; i < columns.keys.size(); ++i) {
    if (i > 0) table += '\t';
    const std::string& key = columns.keys[i];
    auto cell = row.find(key);
    if (cell == row.end() || IsEmptyCell(cell->second)) {
      auto placeholder = placeholders.find(key);
      table += placeholder != placeholders.end() ? placeholder->second : "-";
    } else {
      // Cells hold platform text: a control character in one is shown as an escape, never sent
      // to the terminal, and a tab or line break cannot split the table (util::EscapeControls).
      table += util::EscapeControls(CellText(cell->second));
    }
  }
  table += '\n';
}

MaybeError printTabulated(std::ostream& out, const Headers& headers, const Values& values,
                          const Headers& placeholder_list) {
  if (headers.empty() || values.empty()) return Error("headers or values are empty");
  const Columns columns = ColumnsOf(headers);
  std::map<std::string, std::string> placeholders;
  for (const Header& header : placeholder_list) {
    for (const auto& [key, text] : header) placeholders[key] = text;
  }
  std::string table;
  printHeaderRow(columns, table);
  printSeparator(columns, table);
  for (const Value& row : values) printDataRow(columns, placeholders, row, table);
  out << AlignColumns(table, kTablePadding);
  out.flush();
  return std::nullopt;
}

template <class J>
MaybeError printJSON(std::ostream& out, const J& value) {
  Result<std::string> text = WriteJsonChecked(value, JsonLayout::kPrinter);
  if (!text) return Error::Wrap("error marshaling JSON: ", text.error());
  out << *text << '\n';
  out.flush();
  return std::nullopt;
}

json::Json RowJson(const Value& row) {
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
  if (as_json) return printJSON(out, RowJson(value));
  return printTabulated(out, headers, Values{value}, placeholders);
}

MaybeError PrintJson(std::ostream& out, const json::OrderedJson& value) {
  return printJSON(out, value);
}

MaybeError PrintJson(std::ostream& out, const json::Json& value) {
  return printJSON(out, value);
}

std::string CellText(const json::Json& value) {
  std::string out;
  AppendCellText(value, out);
  return out;
}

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
