/*
 * Checks the JSON text the program writes: escaping, number forms, layouts and errors. There are
 * two ways to produce it: WriteJson takes a finished value, while JsonObjectWriter and
 * JsonArrayWriter append a record member by member to a string. The tests hold the two against
 * each other, so a change to one must be matched in the other. FormatPlainDouble is a separate
 * number format with its own rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "output/float_format.h"
#include "output/json_writer.h"

namespace lumetra::output {
namespace {

using json::Json;
using json::OrderedJson;

TEST(JsonWriter, Escapes) {
  struct Case {
    std::string text;
    std::string written;
  };
  // Invalid input is replaced and not refused: one U+FFFD, the bytes EF BF BD, stands for each
  // invalid byte, so the cut two-byte sequence gives two and the surrogate three. The control
  // characters are built with an explicit length because a zero byte would otherwise end the text.
  // 0x7F is written unchanged.
  const Case cases[] = {
      {"plain é 日本", "\"plain é 日本\""},
      {"<a href=\"x\">&</a>", R"("\u003ca href=\"x\"\u003e\u0026\u003c/a\u003e")"},
      {"back\\slash", R"("back\\slash")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")"},
      // Invalid UTF-8: a stray continuation byte, a cut sequence, an overlong form, a surrogate.
      {"a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"a\xE6\x97z", "\"a\xEF\xBF\xBD\xEF\xBF\xBDz\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
  };
  // Both value types and two layouts must agree, since escaping depends on neither.
  for (const Case& c : cases) {
    EXPECT_EQ(WriteJson(Json(c.text), JsonLayout::kCompact), c.written) << c.text;
    EXPECT_EQ(WriteJson(OrderedJson(c.text), JsonLayout::kPrinter), c.written) << c.text;
  }
  // Keys are escaped the same way.
  EXPECT_EQ(WriteJson(Json{{"<k>", 1}}, JsonLayout::kCompact), R"({"\u003ck\u003e":1})");
}

TEST(JsonWriter, EscapesDoNotDependOnWhereTheyStand) {
  // Plain bytes are scanned several at a time: every byte value, and a few sequences, must be
  // written as they are written alone, wherever they stand in a longer plain text.
  std::vector<std::string> pieces;
  // The constructor with a count of 1 makes a one-byte string, also for byte 0. Bytes from 0x80 up
  // are invalid UTF-8 when they stand alone.
  for (int c = 0; c < 256; ++c) pieces.emplace_back(1, static_cast<char>(c));
  for (const char* sequence : {"é", "日", "\xE2\x80\xA9", "\xF0\x9F\x98\x80", "\xE6\x97", "<>"}) {
    pieces.emplace_back(sequence);
  }
  // Plain ASCII neighbours cannot complete a cut sequence, so the result for a piece stays the
  // same in any position. With 23 letters the piece is tried at 24 offsets, which include the very
  // start and the very end.
  const std::string plain = "abcdefghijklmnopqrstuvw";
  for (const std::string& piece : pieces) {
    const std::string alone = WriteJson(Json(piece), JsonLayout::kCompact);
    // Drops the opening and closing quote, leaving the escaped form to place between the letters.
    const std::string escaped = alone.substr(1, alone.size() - 2);
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      const std::string before = plain.substr(0, at);
      const std::string after = plain.substr(at);
      ASSERT_EQ(WriteJson(Json(before + piece + after), JsonLayout::kCompact),
                "\"" + before + escaped + after + "\"")
          << "piece " << alone << " at " << at;
    }
  }
}

// A record that writes itself member by member, and the same record as a value.
struct Environment {
  std::string name;
  void WriteJson(JsonObjectWriter& writer) const { writer.Field("name", name); }
};

// Covers a record without members, which must come out as {} in the indented layouts too.
struct NoMembers {
  void WriteJson(JsonObjectWriter&) const {}
};

// Has one member of each kind the object writer is tested with: text, number, optional number and
// nested record. A member added here must also be added to AsValue, at the same place, or the
// comparison fails.
struct Sample {
  std::string text;
  std::int64_t number = 0;
  std::optional<std::int64_t> minimum;
  Environment environment;
  void WriteJson(JsonObjectWriter& writer) const {
    writer.Field("text", text)
        .Field("number", number)
        .Field("minimum", minimum)
        .Record("environment", environment)
        .Record("none", NoMembers{})
        .Field("<key>", "");
  }
};

// Builds the expected value. OrderedJson keeps members in the order they are inserted, so these
// lines must follow the order of Sample::WriteJson.
OrderedJson AsValue(const Sample& sample) {
  OrderedJson value = OrderedJson::object();
  value["text"] = sample.text;
  value["number"] = sample.number;
  // An absent minimum is written as null and not left out. Both branches are wrapped because the
  // conditional needs one common type.
  value["minimum"] = sample.minimum ? OrderedJson(*sample.minimum) : OrderedJson(nullptr);
  value["environment"] = OrderedJson{{"name", sample.environment.name}};
  value["none"] = OrderedJson::object();
  value["<key>"] = "";
  return value;
}

TEST(JsonWriter, RecordsWrittenFieldByFieldMatchTheirValues) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The first sample leaves minimum absent, while the second has a minimum of 0, which must be
  // written as 0 and not as null. The others put the integer limits, escapes and invalid bytes
  // through the member writer.
  const Sample samples[] = {
      {},
      {"plain", 42, 0, {"test"}},
      {"<a href=\"x\">&</a> back\\slash\n\t\x01\x7f", kMin, kMax, {"\xE2\x80\xA8"}},
      {"ação 日本 \xF0\x9F\x98\x80", kMax, kMin, {""}},
      {"bad \x80 \xC0\xAF \xED\xA0\x80 \xE6\x97", -1, std::nullopt, {"\xFF"}},
  };
  for (JsonLayout layout : {JsonLayout::kPrinter, JsonLayout::kAccountFile, JsonLayout::kCompact}) {
    for (const Sample& sample : samples) {
      SCOPED_TRACE(WriteJson(AsValue(sample), JsonLayout::kCompact));
      std::string text;
      // The writer appends to text, starting at depth 0; End writes the closing brace, so the text
      // is complete after that call.
      JsonObjectWriter object(layout, 0, text);
      sample.WriteJson(object);
      object.End();
      EXPECT_EQ(text, WriteJson(AsValue(sample), layout));

      // Deeper: records as items of a list inside a list.
      text.clear();
      JsonArrayWriter outer(layout, 0, text);
      // The depth is passed by hand and must match the nesting, or the indentation is wrong: the
      // inner list stands one level down. It writes to the string returned by Item and has to be
      // ended before the outer list takes its next item.
      JsonArrayWriter inner(layout, 1, outer.Item());
      inner.Record(sample).Record(sample);
      inner.End();
      // A list ended without items gives the empty second element, so the whole is [[record,
      // record], []].
      JsonArrayWriter(layout, 1, outer.Item()).End();
      outer.End();
      const OrderedJson value = AsValue(sample);
      EXPECT_EQ(
          text,
          WriteJson(OrderedJson::array({OrderedJson::array({value, value}), OrderedJson::array()}),
                    layout));
    }
  }
}

TEST(JsonWriter, Numbers) {
  struct Case {
    Json value;
    std::string written;
  };
  // Doubles use the shortest digits that read back the same, so 12345678901234567890.0 keeps 17
  // digits and is filled up with zeros, while integers are written exactly. The exponent form
  // starts at 1e21 for large values and below 1e-6 for small ones, without padding the exponent:
  // 1.5e-7.
  const Case cases[] = {
      {Json(0), "0"},
      {Json(-42), "-42"},
      {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {Json(0.0), "0"},
      {Json(-0.0), "-0"},
      {Json(1.0), "1"},
      {Json(0.1), "0.1"},
      {Json(1.0 / 3), "0.3333333333333333"},
      {Json(-2.5), "-2.5"},
      {Json(1000000.0), "1000000"},
      {Json(1e20), "100000000000000000000"},
      {Json(1e21), "1e+21"},
      {Json(-1.5e300), "-1.5e+300"},
      {Json(12345678901234567890.0), "12345678901234567000"},
      {Json(1e-6), "0.000001"},
      {Json(1.5e-7), "1.5e-7"},
      {Json(1e-7), "1e-7"},
      {Json(-1.25e-10), "-1.25e-10"},
      {Json(5e-324), "5e-324"},
      {Json(1.7976931348623157e308), "1.7976931348623157e+308"},
      {Json(123456.789), "123456.789"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteJson(c.value, JsonLayout::kCompact), c.written) << c.written;
    // Every double form reads back to the same double.
    if (c.value.is_number_float()) {
      // 0 and -0 are equal as doubles, so the sign of -0 is checked by the text comparison above
      // and not here.
      EXPECT_EQ(Json::parse(c.written).get<double>(), c.value.get<double>()) << c.written;
    }
  }
}

TEST(JsonWriter, PlainDoubleForms) {
  struct Case {
    double value;
    std::string text;
  };
  // This form turns to exponents earlier than the JSON one: 999999 is plain but 1000000 is 1e+06,
  // and 0.0001 is plain but 1e-5 is 1e-05. The exponent has at least two digits, and NaN and the
  // infinities have a text instead of being errors.
  const Case cases[] = {
      {0, "0"},
      {999999, "999999"},
      {1000000, "1e+06"},
      {1.5e7, "1.5e+07"},
      {123456789.5, "1.234567895e+08"},
      {1e-5, "1e-05"},
      {0.0001, "0.0001"},
      {1e-7, "1e-07"},
      {-12.25, "-12.25"},
      {1e100, "1e+100"},
      {2.5e-100, "2.5e-100"},
      {0.1, "0.1"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPlainDouble(c.value), c.text) << c.text;
}

TEST(JsonWriter, Layouts) {
  OrderedJson value = OrderedJson::object();
  value["z"] = "last declared first";
  value["a"] = OrderedJson::array({1, OrderedJson::object(), OrderedJson::array(), nullptr});
  value["m"] = OrderedJson{{"k", true}};

  EXPECT_EQ(WriteJson(value, JsonLayout::kCompact),
            R"({"z":"last declared first","a":[1,{},[],null],"m":{"k":true}})");
  // The printer layout indents by two spaces a level and the account file layout by one. Empty
  // lists and objects stay on one line, and no line break follows the last brace.
  EXPECT_EQ(WriteJson(value, JsonLayout::kPrinter),
            "{\n"
            "  \"z\": \"last declared first\",\n"
            "  \"a\": [\n"
            "    1,\n"
            "    {},\n"
            "    [],\n"
            "    null\n"
            "  ],\n"
            "  \"m\": {\n"
            "    \"k\": true\n"
            "  }\n"
            "}");
  EXPECT_EQ(WriteJson(value, JsonLayout::kAccountFile),
            "{\n"
            " \"z\": \"last declared first\",\n"
            " \"a\": [\n"
            "  1,\n"
            "  {},\n"
            "  [],\n"
            "  null\n"
            " ],\n"
            " \"m\": {\n"
            "  \"k\": true\n"
            " }\n"
            "}");
  // A generic map is written with its keys in byte order.
  Json sorted = Json::parse(R"({"b": 1, "B": 2, "a": {"y": 1, "x": 2}})");
  // Upper-case letters have lower byte values than lower-case ones, so "B" comes before "a".
  // Nested objects are sorted as well.
  EXPECT_EQ(WriteJson(sorted, JsonLayout::kCompact), R"({"B":2,"a":{"x":2,"y":1},"b":1})");
  for (JsonLayout layout : {JsonLayout::kCompact, JsonLayout::kPrinter, JsonLayout::kAccountFile}) {
    EXPECT_EQ(WriteJson(Json::array(), layout), "[]");
    EXPECT_EQ(WriteJson(Json::object(), layout), "{}");
    EXPECT_EQ(WriteJson(Json(nullptr), layout), "null");
    EXPECT_EQ(WriteJson(Json(false), layout), "false");
  }
}

TEST(JsonWriter, DeepIndentation) {
  // Each line is indented by its depth, also far past the usual depths.
  constexpr std::size_t kDepth = 40;
  OrderedJson value = OrderedJson{{"k", 1}};
  // Each round wraps the value in one more list. Moving it in avoids copying the tree built so
  // far.
  for (std::size_t i = 0; i < kDepth; ++i) value = OrderedJson::array({std::move(value)});
  for (const auto& [layout, width] :
       {std::pair{JsonLayout::kPrinter, 2}, std::pair{JsonLayout::kAccountFile, 1}}) {
    // The lists open at depths 0 to 39, the object stands at depth 40 and its member at 41, which
    // makes 82 spaces for the printer layout and 41 for the account file.
    std::string expected;
    for (std::size_t i = 0; i < kDepth; ++i) expected += std::string(i * width, ' ') + "[\n";
    expected += std::string(kDepth * width, ' ') + "{\n";
    expected += std::string((kDepth + 1) * width, ' ') + "\"k\": 1\n";
    expected += std::string(kDepth * width, ' ') + "}";
    // Counts from 39 down to 0; testing before the decrement keeps the unsigned index from
    // wrapping below zero.
    for (std::size_t i = kDepth; i-- > 0;) expected += "\n" + std::string(i * width, ' ') + "]";
    EXPECT_EQ(WriteJson(value, layout), expected);
  }
}

TEST(JsonWriter, DeepNestingIsWritten) {
  Json value = 1;
  // Guards against a limit on nesting: 10,000 lists around one number must give all 20,001
  // characters.
  for (int i = 0; i < 10000; ++i) value = Json::array({std::move(value)});
  const std::string text = WriteJson(value, JsonLayout::kCompact);
  EXPECT_EQ(text, std::string(10000, '[') + "1" + std::string(10000, ']'));
}

TEST(JsonWriter, ValuesWithoutJsonFormAreErrors) {
  struct Case {
    double value;
    std::string message;
  };
  const Case cases[] = {
      {std::nan(""), "unsupported value: NaN"},
      {std::numeric_limits<double>::infinity(), "unsupported value: +Inf"},
      {-std::numeric_limits<double>::infinity(), "unsupported value: -Inf"},
  };
  for (const Case& c : cases) {
    Result<std::string> written =
        WriteJsonChecked(Json{{"ok", 1}, {"bad", c.value}}, JsonLayout::kPrinter);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), c.message);
  }
  Result<std::string> fine = WriteJsonChecked(OrderedJson{{"ok", 1.5}}, JsonLayout::kCompact);
  ASSERT_TRUE(fine);
  EXPECT_EQ(*fine, R"({"ok":1.5})");
}

}  // namespace
}  // namespace lumetra::output
