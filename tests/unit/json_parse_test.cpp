/*
 * Feeds literal JSON texts to Parse and ParseGeneric and checks the value or the error message
 * held in the Result that comes back. Most tests walk a table of cases, and where both parsers
 * must behave alike they loop over pointers to the two functions. The exact kind of a number is
 * checked on Parse, while ParseGeneric is expected to give doubles. Each test builds its own texts
 * and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json/parse.h"

namespace lumetra::json {
namespace {

// The innermost pair stays empty, so the nesting equals depth: Nested(3, '[', ']') gives "[[[]]]".
// Objects need a key at each level and have their own builder further down.
std::string Nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

// 12345678901234567890 lies above the largest signed 64-bit integer but below the largest unsigned
// one, so it stays exact only if the unsigned range is used too.
TEST(JsonParse, KeepsIntegersAndGenericTurnsEveryNumberIntoADouble) {
  Result<Json> exact = Parse(R"({"n": 42, "big": 12345678901234567890, "f": 1.5})");
  ASSERT_TRUE(exact) << exact.error().message();
  EXPECT_TRUE((*exact)["n"].is_number_integer());
  EXPECT_EQ((*exact)["big"].get<std::uint64_t>(), 12345678901234567890ULL);

  Result<Json> generic = ParseGeneric(R"({"n": 42, "neg": -7, "big": 12345678901234567890,
                                          "list": [1, {"deep": 2}], "f": 1.5})");
  ASSERT_TRUE(generic) << generic.error().message();
  // The last two pointers reach into an array and into an object inside it, which shows that the
  // conversion to double covers nested values and not just top-level members.
  for (const Json* number : {&(*generic)["n"], &(*generic)["neg"], &(*generic)["big"],
                             &(*generic)["list"][0], &(*generic)["list"][1]["deep"]}) {
    EXPECT_TRUE(number->is_number_float()) << number->dump();
  }
  // Comparing doubles with == is sound here: the text and the literal have the same digits, and
  // both stand for the nearest double.
  EXPECT_EQ((*generic)["big"].get<double>(), 12345678901234567890.0);
  EXPECT_EQ((*generic)["neg"].get<double>(), -7.0);
}

// Each number keeps the kind its text gives it: integers in range stay exact, everything else is
// the nearest double, a value too small for a double is zero and one too large is an error.
TEST(JsonParse, NumbersReadAsTheirTextSays) {
  struct Case {
    std::string text;
    // Null is free to mark a refusal because no text in the table reads as null.
    Json expected;  // null: refused
  };
  // The integer rows sit on both sides of each limit: 18446744073709551615 is the last unsigned
  // 64-bit value and one more becomes a double, as does one less than -9223372036854775808. At the
  // other end, 9.9e308 is above the largest double, about 1.8e308, and is refused, while 0e400 is
  // zero whatever its exponent.
  const Case cases[] = {
      {"-0", Json(std::int64_t{0})},
      {"4294967296", Json(std::uint64_t{4294967296})},
      {"18446744073709551615", Json(std::uint64_t{18446744073709551615ULL})},
      {"-9223372036854775808", Json(std::int64_t{INT64_MIN})},
      {"18446744073709551616", Json(18446744073709551616.0)},
      {"-9223372036854775809", Json(-9223372036854775809.0)},
      {"0.30000000000000004", Json(0.30000000000000004)},
      {"1E2", Json(100.0)},
      {"-2.5e-3", Json(-0.0025)},
      {"1.7976931348623157e308", Json(1.7976931348623157e308)},
      {"4.9e-324", Json(4.9e-324)},
      {"1e-400", Json(0.0)},
      {"0e400", Json(0.0)},
      {"9.9e308", Json(nullptr)},
      {"-1e309", Json(nullptr)},
  };
  for (const Case& c : cases) {
    Result<Json> parsed = Parse("[" + c.text + "]");
    if (c.expected.is_null()) {
      ASSERT_FALSE(parsed) << c.text;
      EXPECT_EQ(parsed.error().message(), "number out of range") << c.text;
      continue;
    }
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message();
    const Json& number = (*parsed)[0];
    // The type is compared on its own because equality of Json numbers goes by value across kinds:
    // the integer 100 equals the double 100.0, so the next check alone would miss a wrong kind.
    EXPECT_EQ(number.type(), c.expected.type()) << c.text;
    EXPECT_EQ(number, c.expected) << c.text << " -> " << number.dump();
  }
}

TEST(JsonParse, FaultsAreErrorValuesDescribingThem) {
  struct Case {
    std::string text;
    std::string message;  // the whole message, or a part of it
  };
  // An empty or blank text and a text cut off inside a value share one message. A second value
  // after a complete first one is a fault too, so the parsers take exactly one value per text.
  const Case cases[] = {
      {"<html><body>502</body></html>",
       "parse error at line 1, column 1: syntax error while parsing value - invalid literal"},
      {"", "unexpected end of JSON input"},
      {"   ", "unexpected end of JSON input"},
      {R"({"a": [1, 2)", "unexpected end of JSON input"},
      {R"({"a": tru})", "syntax error"},
      {R"({"a": 1} {"b": 2})", "expected end of input"},
      {R"({a: 1})", "syntax error"},
      {R"([1e400])", "number out of range"},
      {"\"a\nb\"", "syntax error"},
  };
  for (const Case& c : cases) {
    // Both functions must keep the same signature, or the list of pointers has no common type and
    // the loop does not compile.
    for (auto parse : {&Parse, &ParseGeneric}) {
      Result<Json> parsed = parse(c.text);
      ASSERT_FALSE(parsed) << c.text;
      EXPECT_NE(parsed.error().message().find(c.message), std::string::npos)
          << c.text << " -> " << parsed.error().message();
      // The JSON library starts its exception texts with this prefix, which must be gone from the
      // messages handed to callers.
      EXPECT_EQ(parsed.error().message().find("[json.exception"), std::string::npos);
    }
  }
}

// The parsed text may be an account file or a decrypted payload: a message gives the position
// and the kind of the fault and never repeats the text read.
TEST(JsonParse, FaultsNeverRepeatTheTextRead) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {R"([{"jwt": "eyJSECRET)",
       "parse error at line 1, column 20: syntax error while parsing value - invalid string: "
       "missing closing quote"},
      {R"([{"apikey": "SECRET\q"}])",
       "parse error at line 1, column 21: syntax error while parsing value - invalid string: "
       "forbidden character after backslash"},
      {"[{\"jwt\": \"SECRET\nX\"}]",
       "parse error at line 2, column 0: syntax error while parsing value - invalid string: "
       "control character U+000A (LF) must be escaped to \\u000A or \\n"},
      {R"([{"jwt": SECRET}])",
       "parse error at line 1, column 10: syntax error while parsing value - invalid literal"},
      {R"([{"jwt": "x"} SECRET])",
       "parse error at line 1, column 15: syntax error while parsing array - invalid literal; "
       "expected ']'"},
      {R"({"timestamp": 9e999999})", "number out of range"},
  };
  for (const Case& c : cases) {
    for (auto parse : {&Parse, &ParseGeneric}) {
      Result<Json> parsed = parse(c.text);
      ASSERT_FALSE(parsed) << c.text;
      EXPECT_EQ(parsed.error().message(), c.message) << c.text;
      // These two searches do not depend on the table: they fail even if an expected message above
      // is changed to include the text read.
      EXPECT_EQ(parsed.error().message().find("SECRET"), std::string::npos);
      EXPECT_EQ(parsed.error().message().find("999"), std::string::npos);
    }
  }
}

// NestedObjects(2) gives {"a":{"a":1}}. The 1 is needed because a key must have a value, and it
// adds no level of its own.
std::string NestedObjects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  return text + "1" + std::string(depth, '}');
}

// The limit is tested from both sides: 512 levels pass and 513 fail, for arrays and objects alike.
// The million open brackets are never closed, so getting the depth message for them shows that the
// limit is applied before the end of the text is reached.
TEST(JsonParse, NestingBeyond512LevelsIsAnErrorNotACrash) {
  for (auto parse : {&Parse, &ParseGeneric}) {
    for (const std::string& text : {Nested(512, '[', ']'), NestedObjects(512)}) {
      Result<Json> parsed = parse(text);
      EXPECT_TRUE(parsed) << parsed.error().message();
    }
    for (const std::string& text : {Nested(513, '[', ']'), NestedObjects(513),
                                    Nested(9999, '[', ']'), std::string(1000000, '[')}) {
      Result<Json> parsed = parse(text);
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().message(), "exceeded max depth");
    }
  }
}

TEST(JsonParse, InvalidUtf8InTextsReadsAsReplacementCharacter) {
  // The literal is split after \xff because a hex escape takes every hex digit that follows, and
  // the b would become part of it. The byte C3 opens a two-byte character but is followed by the
  // closing quote, which must still end the string.
  Result<Json> parsed = Parse(
      "{\"name\": \"a\xff"
      "b\xc3\"}");
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_EQ((*parsed)["name"].get<std::string>(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(JsonParse, EscapedSurrogateWithoutItsPartnerReadsAsReplacementCharacter) {
  struct Case {
    std::string text;
    std::string value;
  };
  const Case cases[] = {
      {R"("cut \ud83d")", "cut \xEF\xBF\xBD"},
      {R"("\ud83dA")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\ude00x")",
       "\xEF\xBF\xBD"
       "x"},
      {R"("\ud83d\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\\ud83d")", "\\ud83d"},  // an escaped backslash, then plain text
  };
  for (const Case& c : cases) {
    for (auto parse : {&Parse, &ParseGeneric}) {
      // The second key ends in a lone half as well, so each round also checks the replacement in
      // keys.
      Result<Json> parsed = parse(R"({"name": )" + c.text + R"(, "k\ud800": 1})");
      ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message();
      EXPECT_EQ((*parsed)["name"].get<std::string>(), c.value) << c.text;
      EXPECT_TRUE(parsed->contains("k\xEF\xBF\xBD")) << c.text;
    }
  }
}

// Strings are scanned eight bytes at a time: a character that ends the plain run is found at any
// offset, in keys as in values.
TEST(JsonParse, StringsKeepEveryCharacterWhereverItFalls) {
  struct Special {
    std::string written;  // as it stands in the text
    std::string read;
  };
  // The row with two empty texts is the control: a plain run with nothing special in it.
  const Special specials[] = {
      {R"(\n)", "\n"},           {R"(\")", "\""},          {R"(\\)", "\\"},
      {R"(\u00e9)", "\xC3\xA9"}, {"\xC3\xA9", "\xC3\xA9"}, {"\xE6\x97\xA5", "\xE6\x97\xA5"},
      {"\xFF", "\xEF\xBF\xBD"},  {"\x7F", "\x7F"},         {"", ""},
  };
  for (const Special& special : specials) {
    // Lengths 0 to 17 put the special character at every offset of an eight-byte step at least
    // twice, and the ten letters after it leave more than a full step to scan once it has been
    // handled.
    for (std::size_t before = 0; before < 18; ++before) {
      const std::string value = std::string(before, 'a') + special.read + "bcdefghijk";
      const std::string written = std::string(before, 'a') + special.written + "bcdefghijk";
      Result<Json> parsed = Parse("{\"" + written + "\": \"" + written + "\"}");
      ASSERT_TRUE(parsed) << written << ": " << parsed.error().message();
      ASSERT_TRUE(parsed->contains(value)) << written;
      EXPECT_EQ((*parsed)[value].get<std::string>(), value) << written;
    }
  }
}

// A NUL byte after the value ends the text (answers padded with NULs read as before); inside the
// value it is a fault.
TEST(JsonParse, NulAfterTheValueEndsTheText) {
  // The explicit length of 7 keeps the NULs and the x in the string; without it the constructor
  // would stop at the first NUL. The x would be a fault if reading went on past the NUL.
  Result<Json> padded = Parse(std::string("[1] \0\0x", 7));
  ASSERT_TRUE(padded) << padded.error().message();
  EXPECT_EQ(*padded, Json::parse("[1]"));
  for (const std::string& text : {std::string("[1\0]", 4), std::string("\"a\0b\"", 5)}) {
    EXPECT_FALSE(Parse(text)) << text;
  }
}

}  // namespace
}  // namespace lumetra::json
