/*
 * Pins the exact text of the table and JSON printers, and the rules for turning a JSON value into
 * cell text and for calling a cell empty. Most table tests go through Print, which runs
 * PrintValues into a string stream and returns the error along with the text. Several tests print
 * the same value in both forms, because doubles, escapes and empty input come out differently in
 * each. The list printer is compared with PrintJson instead of with literal text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "output/printer.h"
#include "util/strings.h"

namespace lumetra::output {
namespace {

using json::Json;

struct Printed {
  MaybeError error;
  std::string text;
};

// Each header is a map from a row key to a column title, and the order of the list sets the order
// of the columns. Rows are maps too, so the order of their members has no effect on a table.
Printed Print(const Headers& headers, const Values& values, const Headers& placeholders = {},
              bool as_json = false) {
  std::ostringstream out;
  Printed printed;
  printed.error = PrintValues(out, headers, values, placeholders, as_json);
  printed.text = out.str();
  return printed;
}

// The widest cell "alpha" has 5 characters, so its column is 5 + 3 = 8 wide and "NAME" gets 4
// spaces. The last column is not padded. In the second table seven "é" give 7 + 3 = 10, where
// counting bytes would give 17. A row without a key shows "-".
TEST(Printer, TableWidthsCountCodePointsPlusThree) {
  Printed printed = Print({{{"name", "NAME"}}, {{"status", "STATUS"}}}, {{{"name", "alpha"}}});
  EXPECT_FALSE(printed.error);
  EXPECT_EQ(printed.text,
            "NAME    STATUS\n"
            "---     ---\n"
            "alpha   -\n");

  // "é" is one character wide; the widest cell of each column sets its width for every row.
  printed = Print({{{"a", "A"}}, {{"b", "B"}}, {{"c", "C"}}},
                  {{{"a", "é"}, {"b", "long value"}, {"c", "x"}}, {{"a", "ééééééé"}, {"c", "y"}}});
  EXPECT_EQ(printed.text,
            "A         B            C\n"
            "---       ---          ---\n"
            "é         long value   x\n"
            "ééééééé   -            y\n");
}

TEST(Printer, EmptyCellsTakeThePlaceholder) {
  struct Case {
    Json value;
    std::string cell;
  };
  // Null, empty text and any kind of zero are empty, negative zero included. False, empty arrays
  // and empty objects are values and keep their own text.
  const Case cases[] = {
      {Json(""), "none"},    {Json(nullptr), "none"},
      {Json(0), "none"},     {Json(std::uint64_t{0}), "none"},
      {Json(0.0), "none"},   {Json(-0.0), "none"},
      {Json("0"), "0"},      {Json(false), "false"},
      {Json::array(), "[]"}, {Json::object(), "map[]"},
      {Json(" "), " "},
  };
  for (const Case& c : cases) {
    // The same value fills two columns: "k" has a placeholder, "p" has none and falls back to "-".
    Printed with =
        Print({{{"k", "K"}}, {{"p", "P"}}}, {{{"k", c.value}, {"p", c.value}}}, {{{"k", "none"}}});
    const std::string other = c.cell == "none" ? "-" : c.cell;
    std::string expected_row = c.cell;
    // The dashes make a column at least 3 wide before the gap of 3: "0" gets 3 + 3 - 1 = 5 spaces,
    // "none" gets 4 + 3 - 4 = 3. Byte sizes are enough here because the cells are ASCII.
    expected_row.append(std::max<std::size_t>(3, c.cell.size()) + 3 - c.cell.size(), ' ');
    // Only the last column's dashes are directly followed by a line break, so the search lands
    // there and the 4 skips to the data row.
    EXPECT_EQ(with.text.substr(with.text.rfind("---\n") + 4), expected_row + other + "\n")
        << c.value.dump();
  }
  // A missing key is empty too; placeholders merge, later ones winning.
  Printed missing = Print({{{"k", "K"}}}, {{{"other", 1}}}, {{{"k", "first"}}, {{"k", "second"}}});
  EXPECT_EQ(missing.text, "K\n---\nsecond\n");
}

TEST(Printer, CellTexts) {
  struct Case {
    Json value;
    std::string text;
  };
  // Doubles turn to exponent form at one million: 999999 stays plain, 1000000 becomes 1e+06.
  // Integers keep all their digits up to the largest unsigned value. Inside arrays and objects
  // null reads <nil>, strings have no quotes and object keys come sorted, so z, a, n prints as a,
  // n, z.
  const Case cases[] = {
      {Json("text <&> \"as is\""), "text <&> \"as is\""},
      {Json(-17), "-17"},
      {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {Json(1000000.0), "1e+06"},
      {Json(999999.0), "999999"},
      {Json(123456789.5), "1.234567895e+08"},
      {Json(1e-7), "1e-07"},
      {Json(2.5), "2.5"},
      {Json(true), "true"},
      {Json::parse(R"([1, "x", true, null])"), "[1 x true <nil>]"},
      {Json::parse(R"({"z": 1, "a": {"k": "v"}, "n": null})"), "map[a:map[k:v] n:<nil> z:1]"},
      {Json::parse(R"([[1, 2], [], {"b": [3]}])"), "[[1 2] [] map[b:[3]]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(CellText(c.value), c.text) << c.value.dump();
}

TEST(Printer, DoublesDifferBetweenTableAndJson) {
  const Headers headers = {{{"n", "N"}}};
  const Values values = {{{"n", 1000000.0}}};
  EXPECT_EQ(Print(headers, values).text, "N\n---\n1e+06\n");
  EXPECT_EQ(Print(headers, values, {}, true).text, "[\n  {\n    \"n\": 1000000\n  }\n]\n");
}

TEST(Printer, GenericPlatformNumbersAreDoubles) {
  // The big integer has more digits than a double can hold, so the table shows
  // 1.2345678901234567e+19 and JSON fills the lost digits with zeros. The zero is an empty cell in
  // the table but stays 0 in JSON.
  Result<Json> parsed = json::ParseGeneric(R"({"big": 12345678901234567890, "n": 7, "z": 0})");
  ASSERT_TRUE(parsed);
  Value row;
  for (auto it = parsed->begin(); it != parsed->end(); ++it) row[it.key()] = it.value();
  const Headers headers = {{{"big", "BIG"}}, {{"n", "N"}}, {{"z", "Z"}}};
  EXPECT_EQ(Print(headers, {row}).text,
            "BIG                      N     Z\n"
            "---                      ---   ---\n"
            "1.2345678901234567e+19   7     -\n");
  std::ostringstream out;
  EXPECT_FALSE(PrintJson(out, *parsed));
  EXPECT_EQ(out.str(), "{\n  \"big\": 12345678901234567000,\n  \"n\": 7,\n  \"z\": 0\n}\n");
}

TEST(Printer, EmptyInputs) {
  Printed no_rows = Print({{{"k", "K"}}}, {});
  ASSERT_TRUE(no_rows.error);
  EXPECT_EQ(no_rows.error->message(), "headers or values are empty");
  EXPECT_EQ(no_rows.text, "");

  Printed no_headers = Print({}, {{{"k", 1}}});
  ASSERT_TRUE(no_headers.error);
  EXPECT_EQ(no_headers.error->message(), "headers or values are empty");
  EXPECT_EQ(no_headers.text, "");

  // Empty input is an error only for a table; JSON mode needs neither headers nor rows and prints
  // an empty array.
  Printed json_empty = Print({}, {}, {}, true);
  EXPECT_FALSE(json_empty.error);
  EXPECT_EQ(json_empty.text, "[]\n");

  std::ostringstream out;
  EXPECT_FALSE(PrintJson(out, Json(nullptr)));
  EXPECT_EQ(out.str(), "null\n");
}

// Titles are looked up by key after the headers are merged, so the later title replaces the
// earlier one, yet each header still makes its own column.
TEST(Printer, DuplicateHeaderKeysMakeTwoColumnsWithTheLaterTitle) {
  Printed printed = Print({{{"k", "FIRST"}}, {{"k", "SECOND"}}}, {{{"k", "v"}}});
  EXPECT_EQ(printed.text,
            "SECOND   SECOND\n"
            "---      ---\n"
            "v        v\n");
}

// Text from the platform cannot drive the terminal (clear the screen, set the title, write the
// clipboard, forge a line with CR) nor split the table: control characters show as escapes.
TEST(Printer, ControlCharactersInCellsShowAsEscapes) {
  struct Case {
    Json cell;
    // The NUL case passes its length of 5, or the text would end at the NUL. The C1 case is split
    // before "2J" because a hex escape takes every hex digit after it, and the 2 would join \x9b.
    std::string shown;
  } cases[] = {
      {"x\ty", "x\\ty"},
      {"one\ntwo", "one\\ntwo"},
      {"ok\rFAKE", "ok\\rFAKE"},
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"\x1b]52;c;ZXZpbA==\x07", "\\x1b]52;c;ZXZpbA==\\a"},
      {"\x1b]0;title\x1b\\", "\\x1b]0;title\\x1b\\"},  // a backslash stays as it is
      {std::string("nul\0!", 5), "nul\\x00!"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\u009b2J"},  // C1 control U+009B
      {"\xc2\x85next", "\\u0085next"},
      {"caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},  // printable text untouched
      // Past the first eight bytes, where cells are checked eight bytes at a time.
      {"01234567\x7f", "01234567\\x7f"},
      {"0123456789abcdef\x1f.", "0123456789abcdef\\x1f."},
      {"0123456789 caf\xc3\xa9", "0123456789 caf\xc3\xa9"},
      {"01234567~ \t", "01234567~ \\t"},
      {Json::array({"a\tb", Json::object({{"k\n", "v\x1b"}})}), "[a\\tb map[k\\n:v\\x1b]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Printed printed = Print({{{"a", "A"}}, {{"b", "B"}}}, {{{"a", c.cell}, {"b", "z"}}});
    EXPECT_FALSE(printed.error);
    // The width comes from the escaped text, not the raw cell: a tab between "x" and "y" shows as
    // 4 characters, so the column is 4 + 3 = 7 wide.
    const std::size_t width = std::max<std::size_t>(util::CodePointCount(c.shown), 3) + 3;
    EXPECT_EQ(printed.text, "A" + std::string(width - 1, ' ') + "B\n" + "---" +
                                std::string(width - 3, ' ') + "---\n" + c.shown +
                                std::string(width - util::CodePointCount(c.shown), ' ') + "z\n");

    // JSON output keeps its own escapes: it reads back as the very same text.
    Printed as_json = Print({}, {{{"a", c.cell}}}, {}, true);
    EXPECT_EQ(Json::parse(as_json.text)[0]["a"], c.cell);
  }
}

TEST(Printer, OneValueAndJsonMode) {
  const Value row = {{"name", "r<1>"}, {"count", 2}, {"ratio", 0.5}, {"tags", Json::array()}};
  std::ostringstream table;
  // A single Value instead of a list: the table has one row, and JSON mode below prints a bare
  // object without an array around it. Members without a header are left out of the table but stay
  // in the JSON.
  EXPECT_FALSE(PrintValues(table, {{{"name", "NAME"}}, {{"count", "COUNT"}}}, row, {}, false));
  EXPECT_EQ(table.str(), "NAME   COUNT\n---    ---\nr<1>   2\n");

  std::ostringstream json_out;
  EXPECT_FALSE(PrintValues(json_out, {}, row, {}, true));
  EXPECT_EQ(json_out.str(),
            "{\n"
            "  \"count\": 2,\n"
            "  \"name\": \"r\\u003c1\\u003e\",\n"
            "  \"ratio\": 0.5,\n"
            "  \"tags\": []\n"
            "}\n");

  // Ordered records keep the order of insertion, so "zeta" stays ahead of "alpha", unlike the
  // sorted members of the row above.
  json::OrderedJson record = json::OrderedJson::object();
  record["zeta"] = 1;
  record["alpha"] = json::OrderedJson::object();
  std::ostringstream ordered;
  EXPECT_FALSE(PrintJson(ordered, record));
  EXPECT_EQ(ordered.str(), "{\n  \"zeta\": 1,\n  \"alpha\": {}\n}\n");
}

struct Item {
  std::string name;
  std::int64_t index = 0;
  // The order of the fields must match the records built in the list test below, because the two
  // texts are compared byte for byte.
  void WriteJson(JsonObjectWriter& writer) const {
    writer.Field("name", name).Field("index", index);
  }
};

TEST(Printer, JsonListPrintsWhatPrintJsonPrintsForTheList) {
  // 20 000 items of about 150 bytes fill several pieces of the list's text.
  for (std::int64_t count : {0, 1, 2, 20000}) {
    SCOPED_TRACE(count);
    JsonListPrinter printer;
    // Records added before a restart are forgotten.
    printer.Add(Item{"dropped", -1});
    printer.Clear();
    json::OrderedJson list = json::OrderedJson::array();
    for (std::int64_t i = 0; i < count; ++i) {
      // The "<" makes each name need an escape, and the letter and number make neighbouring items
      // differ, so a lost or swapped item shows.
      const Item item{std::string(100, static_cast<char>('a' + i % 26)) + "<" + std::to_string(i),
                      i};
      printer.Add(item);
      list.push_back(json::OrderedJson{{"name", item.name}, {"index", item.index}});
    }
    std::ostringstream listed;
    printer.Print(listed);
    std::ostringstream whole;
    ASSERT_FALSE(PrintJson(whole, list));
    // Big texts: the first difference, not a diff of the whole.
    const std::string ours = listed.str();
    const std::string expected = whole.str();
    // Stops at the first difference or at the end of the shorter text. Equal texts give an offset
    // equal to their size, where substr still returns an empty string. If one text is only the
    // start of the other, the size check below fails as well.
    const auto [at, _] = std::mismatch(ours.begin(), ours.end(), expected.begin(), expected.end());
    const std::size_t offset = static_cast<std::size_t>(at - ours.begin());
    EXPECT_EQ(ours.substr(offset, 40), expected.substr(offset, 40)) << "at byte " << offset;
    EXPECT_EQ(ours.size(), expected.size());
  }
}

TEST(Printer, JsonEncodingFailurePrintsNothing) {
  std::ostringstream out;
  MaybeError error = PrintJson(out, Json{{"x", std::nan("")}});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "error marshaling JSON: unsupported value: NaN");
  // The value is rejected before anything is written, so a failure leaves no half-printed JSON on
  // the stream.
  EXPECT_EQ(out.str(), "");
}

TEST(Printer, IsEmptyCell) {
  for (const char* text : {"null", "\"\"", "0", "0.0", "-0.0"}) {
    EXPECT_TRUE(IsEmptyCell(Json::parse(text))) << text;
  }
  // Only an exact zero counts as empty: 1e-300 is tiny but still a value, and so are a lone space
  // and the text "0".
  for (const char* text : {"false", "[]", "{}", "\"0\"", "1e-300", "-1", "\" \""}) {
    EXPECT_FALSE(IsEmptyCell(Json::parse(text))) << text;
  }
}

}  // namespace
}  // namespace lumetra::output
