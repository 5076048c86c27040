// The result printer, the column aligner and the page browser. Platform text in table cells
// reaches the terminal escaped: a table holds no control character but its line breaks, and one
// line per row. The page browser survives any page numbers and any answers from the platform.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "fuzz_input.h"
#include "json/parse.h"
#include "output/aligner.h"
#include "output/pagination.h"
#include "output/printer.h"

namespace {

using lumetra::fuzz::FuzzInput;
using lumetra::json::Json;
namespace output = lumetra::output;

// True when `text` holds a C0 control character other than a line break, DEL, or a C1 control
// character (U+0080 to U+009F, written C2 80 to C2 9F).
bool HoldsControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

std::size_t LineCount(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void PrintTable(std::uint8_t choice, std::string_view text) {
  lumetra::Result<Json> parsed = lumetra::json::ParseGeneric(text);
  if (!parsed) return;
  output::Values rows;
  auto add_row = [&rows](const Json& object) {
    output::Value row;
    for (auto it = object.begin(); it != object.end(); ++it) row[it.key()] = it.value();
    rows.push_back(std::move(row));
  };
  if (parsed->is_object()) {
    add_row(*parsed);
  } else if (parsed->is_array()) {
    for (const Json& item : *parsed) {
      if (item.is_object()) add_row(item);
    }
  }
  // Every key is a column (titles are the program's own: C0, C1, ...); every other column has a
  // placeholder.
  std::set<std::string> keys;
  for (const output::Value& row : rows) {
    for (const auto& [key, cell] : row) keys.insert(key);
  }
  output::Headers headers, placeholders;
  bool with_placeholder = (choice & 4) != 0;
  for (const std::string& key : keys) {
    headers.push_back({{key, "C" + std::to_string(headers.size())}});
    if (with_placeholder) placeholders.push_back({{key, "n/a"}});
    with_placeholder = !with_placeholder;
  }

  const bool as_json = (choice & 8) != 0;
  std::ostringstream out;
  lumetra::MaybeError error =
      rows.size() == 1 && (choice & 16)
          ? output::PrintValues(out, headers, rows.front(), placeholders, as_json)
          : output::PrintValues(out, headers, rows, placeholders, as_json);
  const std::string printed = out.str();
  if (error) {
    FUZZ_CHECK(printed.empty());
    return;
  }
  if (as_json) {
    lumetra::Result<Json> reread = lumetra::json::Parse(printed);
    FUZZ_CHECK(reread.ok());
    return;
  }
  if (lumetra::fuzz::Checks("escaping")) {
    FUZZ_CHECK(!HoldsControlCharacter(printed));
    FUZZ_CHECK(LineCount(printed) == rows.size() + 2);  // titles, "---", one line per row
  }
}

// Browses pages from typed answers; the platform's flags (first, last) come from the input too,
// as a hostile platform may send any.
void Paginate(FuzzInput& input) {
  const std::int64_t initial_page = input.Int64();
  const std::int64_t size = input.Int64();
  const std::int64_t total_pages = input.Int64();
  const std::uint64_t flags = static_cast<std::uint64_t>(input.Int64());
  std::istringstream in{std::string(input.Rest())};
  std::ostringstream out, err;
  lumetra::Context ctx = lumetra::Context(out, err, in).WithConfigDir("/nonexistent/");
  int call = 0;
  (void)output::PaginatePages(ctx, initial_page, size, [&](std::int64_t, std::int64_t) {
    const int bit = (call++ % 32) * 2;
    return output::PaginationResult{total_pages, ((flags >> bit) & 1) != 0,
                                    ((flags >> (bit + 1)) & 1) != 0};
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  switch (choice % 5) {
    case 0: {
      const std::size_t padding = input.Byte() % 8;
      const std::string_view text = input.Rest();
      const std::string aligned = output::AlignColumns(text, padding);
      // A form feed ends a line too (written as a line break); a vertical tab ends a cell.
      const auto count = [&text](char c) { return std::count(text.begin(), text.end(), c); };
      FUZZ_CHECK(LineCount(aligned) == LineCount(text) + count('\f'));
      FUZZ_CHECK(aligned.size() >= text.size() - count('\t') - count('\v'));
      break;
    }
    case 1:
      PrintTable(choice, input.Rest());
      break;
    case 2: {
      lumetra::Result<Json> parsed = lumetra::json::ParseGeneric(input.Rest());
      if (parsed) {
        (void)output::CellText(*parsed);
        (void)output::IsEmptyCell(*parsed);
      }
      break;
    }
    case 3: {
      const std::int64_t millis = input.Int64();
      (void)output::ConvertEpochToDateFormated(millis, input.Rest());
      break;
    }
    default:
      if (lumetra::fuzz::Checks("paging")) Paginate(input);
      break;
  }
  return 0;
}
