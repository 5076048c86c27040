#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
  for (const Case& c : cases) {
    EXPECT_EQ(WriteJson(Json(c.text), JsonLayout::kCompact), c.written) << c.text;
    EXPECT_EQ(WriteJson(OrderedJson(c.text), JsonLayout::kPrinter), c.written) << c.text;
  }
  // Keys are escaped the same way.
  EXPECT_EQ(WriteJson(Json{{"<k>", 1}}, JsonLayout::kCompact), R"({"\u003ck\u003e":1})");
}

TEST(JsonWriter, Numbers) {
  struct Case {
    Json value;
    std::string written;
  };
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
      EXPECT_EQ(Json::parse(c.written).get<double>(), c.value.get<double>()) << c.written;
    }
  }
}

TEST(JsonWriter, PlainDoubleForms) {
  struct Case {
    double value;
    std::string text;
  };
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
  EXPECT_EQ(WriteJson(sorted, JsonLayout::kCompact), R"({"B":2,"a":{"x":2,"y":1},"b":1})");
  for (JsonLayout layout : {JsonLayout::kCompact, JsonLayout::kPrinter, JsonLayout::kAccountFile}) {
    EXPECT_EQ(WriteJson(Json::array(), layout), "[]");
    EXPECT_EQ(WriteJson(Json::object(), layout), "{}");
    EXPECT_EQ(WriteJson(Json(nullptr), layout), "null");
    EXPECT_EQ(WriteJson(Json(false), layout), "false");
  }
}

TEST(JsonWriter, DeepNestingIsWritten) {
  Json value = 1;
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
