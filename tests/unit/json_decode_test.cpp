/*
 * Checks how JSON text is decoded into C++ records that describe themselves through a static
 * Members function, which pairs each key with the member it fills. DecodeRecord and DecodeList
 * return either a value or an error, while DecodeRecordPartial fills a record the caller owns and
 * returns the first error, if there is one. The sample records cover plain, optional, nested and
 * list fields, and later ones cover records that a single pass over the text cannot settle. Error
 * texts are compared word for word, so the type names passed in and the order of the fields in
 * Members are part of what is tested.
 */
#include <gtest/gtest.h>

#include "json/decode.h"

namespace lumetra::json {
namespace {

struct Inner {
  std::string name;
  std::int64_t count = 0;
  // Being a template, the one field list serves whatever visitor type walks the record. Each call
  // returns something the next call can be chained to.
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.name).Field("count", self.count);
  }
};

struct Configuration {
  // The decoder is given this name as an argument and puts it at the front of the path in its
  // errors, as in Configuration.jwt.
  static constexpr const char* kTypeName = "Configuration";
  std::string jwt;
  std::string email;
  bool active = false;
  double ratio = 0;
  std::int64_t timestamp = 0;
  std::int32_t replicas = 0;
  // An optional keeps "no value" apart from a real 0. In the same way, tags can tell an absent
  // list from an empty one.
  std::optional<std::int64_t> deleted_at;
  std::vector<std::string> realms;
  std::optional<std::vector<std::string>> tags;
  Json extra;
  Inner inner;
  std::vector<Inner> items;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    // The order here decides which error is reported when several fields mismatch, so moving a
    // line can change the expected messages.
    visitor.Field("jwt", self.jwt)
        .Field("email", self.email)
        .Field("active", self.active)
        .Field("ratio", self.ratio)
        .Field("timestamp", self.timestamp)
        .Field("replicas", self.replicas)
        .Field("deletedAt", self.deleted_at)
        .Field("realms", self.realms)
        .Field("tags", self.tags)
        .Field("extra", self.extra)
        .Record("inner", self.inner)
        .List("items", self.items);
  }
};

TEST(JsonDecode, FillsEveryKindOfField) {
  // The text also holds a whole number for the double ratio, a timestamp too large for 32 bits,
  // and a member that no field claims, which must be skipped without an error.
  Result<Configuration> decoded = DecodeRecord<Configuration>(
      R"({"jwt": "t", "email": "e@x", "active": true, "ratio": 2, "timestamp": 1703513100999,
          "replicas": -3, "deletedAt": 5, "realms": ["r1", "r2"], "tags": [],
          "extra": {"k": [1, "v"]}, "inner": {"name": "n", "count": 7},
          "items": [{"name": "a"}, {"count": 2}], "unknown": {"ignored": true}})",
      Configuration::kTypeName);
  // The streamed message is evaluated only when the assertion fails, so error() is not asked of a
  // successful result.
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->jwt, "t");
  EXPECT_EQ(decoded->email, "e@x");
  EXPECT_TRUE(decoded->active);
  EXPECT_EQ(decoded->ratio, 2.0);
  EXPECT_EQ(decoded->timestamp, 1703513100999);
  EXPECT_EQ(decoded->replicas, -3);
  EXPECT_EQ(decoded->deleted_at, 5);
  EXPECT_EQ(decoded->realms, (std::vector<std::string>{"r1", "r2"}));
  // "tags": [] must give a present but empty list, not a missing one. The ASSERT guards the
  // dereference that follows.
  ASSERT_TRUE(decoded->tags.has_value());
  EXPECT_TRUE(decoded->tags->empty());
  EXPECT_EQ(decoded->extra, Json::parse(R"({"k": [1, "v"]})"));
  EXPECT_EQ(decoded->inner.name, "n");
  EXPECT_EQ(decoded->inner.count, 7);
  ASSERT_EQ(decoded->items.size(), 2u);
  EXPECT_EQ(decoded->items[0].name, "a");
  EXPECT_EQ(decoded->items[1].count, 2);
}

TEST(JsonDecode, KeysMatchExactlyFirstThenIgnoringCase) {
  struct Case {
    std::string text;
    std::string jwt;
  };
  // An exact key wins wherever it stands, before or after its upper-case twin. "jwtx" shows that a
  // key which merely begins with the field's name does not match.
  const Case cases[] = {
      {R"({"JWT": "upper"})", "upper"},
      {R"({"Jwt": "mixed"})", "mixed"},
      {R"({"JWT": "upper", "jwt": "exact"})", "exact"},
      {R"({"jwt": "exact", "JWT": "upper"})", "exact"},
      {R"({"jwtx": "other"})", ""},
  };
  for (const Case& c : cases) {
    Result<Configuration> decoded = DecodeRecord<Configuration>(c.text, "Configuration");
    ASSERT_TRUE(decoded) << c.text << ": " << decoded.error().message();
    EXPECT_EQ(decoded->jwt, c.jwt) << c.text;
  }
}

TEST(JsonDecode, MissingAndNullLeaveFieldsAsTheyWere) {
  // The fields are filled beforehand, so that one left alone can be told from one reset to its
  // default. timestamp is the member missing from the text; the others checked here are null.
  Configuration config;
  config.jwt = "kept";
  config.active = true;
  config.timestamp = 9;
  config.realms = {"r"};
  config.deleted_at = 4;
  config.tags = std::vector<std::string>{"t"};
  MaybeError error = DecodeRecordPartial(
      R"({"jwt": null, "active": null, "realms": null, "deletedAt": null, "tags": null})",
      "Configuration", config);
  EXPECT_FALSE(error) << error->message();
  EXPECT_EQ(config.jwt, "kept");
  EXPECT_TRUE(config.active);
  EXPECT_EQ(config.timestamp, 9);
  EXPECT_EQ(config.realms, std::vector<std::string>{"r"});
  // Optional fields read a null as "no value".
  EXPECT_FALSE(config.deleted_at.has_value());
  EXPECT_FALSE(config.tags.has_value());
}

TEST(JsonDecode, MismatchKeepsTheFirstErrorAndFillsTheRest) {
  Configuration config;
  // In the text "active" is the first wrong member, yet the error names jwt. Decoding goes on
  // after a mismatch: email and timestamp are filled, and the lone text "r" is not taken as a
  // one-item list.
  MaybeError error = DecodeRecordPartial(
      R"({"active": "yes", "email": "e@x", "jwt": 5, "timestamp": 12, "realms": "r"})",
      "Configuration", config);
  ASSERT_TRUE(error);
  // Members are visited in declared field order: jwt comes first.
  EXPECT_EQ(error->message(), "cannot decode number into field Configuration.jwt of type string");
  EXPECT_EQ(config.email, "e@x");
  EXPECT_EQ(config.timestamp, 12);
  EXPECT_FALSE(config.active);
  EXPECT_TRUE(config.realms.empty());

  // DecodeRecord gives back only the error here, where the partial form also leaves the caller a
  // half-filled record.
  Result<Configuration> whole =
      DecodeRecord<Configuration>(R"({"active": "yes"})", "Configuration");
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error().message(),
            "cannot decode string into field Configuration.active of type bool");
}

TEST(JsonDecode, IntegerFieldsTakeOnlyIntegralNumbersInRange) {
  struct Case {
    std::string member;
    bool ok;
    std::string message;
  };
  // Both int32 limits pass and 2147483648, one above the upper limit, fails; int64 has the same
  // edge at 9223372036854775807. 3.0 and 1e3 are refused although their values are whole, so the
  // way a number is written counts. An optional field follows the rule of the type it holds.
  const Case cases[] = {
      {R"("replicas": 2147483647)", true, ""},
      {R"("replicas": -2147483648)", true, ""},
      {R"("replicas": 2147483648)", false,
       "cannot decode number into field Configuration.replicas of type int32"},
      {R"("replicas": 3.0)", false,
       "cannot decode number into field Configuration.replicas of type int32"},
      {R"("timestamp": 9223372036854775807)", true, ""},
      {R"("timestamp": 9223372036854775808)", false,
       "cannot decode number into field Configuration.timestamp of type int64"},
      {R"("timestamp": 1.5)", false,
       "cannot decode number into field Configuration.timestamp of type int64"},
      {R"("timestamp": "12")", false,
       "cannot decode string into field Configuration.timestamp of type int64"},
      {R"("deletedAt": 1e3)", false,
       "cannot decode number into field Configuration.deletedAt of type int64"},
  };
  for (const Case& c : cases) {
    Configuration config;
    MaybeError error = DecodeRecordPartial("{" + c.member + "}", "Configuration", config);
    EXPECT_EQ(!error, c.ok) << c.member;
    // A case that should have failed but did not is already caught by the line above, and there is
    // then no message to read.
    if (error) {
      EXPECT_EQ(error->message(), c.message) << c.member;
    }
  }
}

TEST(JsonDecode, NestedMismatchNamesThePathAndListsOfRecords) {
  Configuration config;
  // Two members are wrong, inner.name and the second item. inner is visited first, so its full
  // path is reported.
  MaybeError error = DecodeRecordPartial(
      R"({"inner": {"name": 1, "count": 3}, "items": [{"name": "a"}, "b", {"name": "c"}]})",
      "Configuration", config);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(),
            "cannot decode number into field Configuration.inner.name of type string");
  EXPECT_EQ(config.inner.count, 3);
  // The foreign "b" still takes up a place in the list, which keeps "c" at index 2.
  ASSERT_EQ(config.items.size(), 3u);
  EXPECT_EQ(config.items[2].name, "c");

  Result<std::vector<Inner>> list = DecodeList<Inner>(R"([{"name": "a"}, {"count": 2}])", "Inner");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
  // A null in place of the whole list is read as an empty list, not as an error.
  EXPECT_TRUE(DecodeList<Inner>("null", "Inner")->empty());
  Result<std::vector<Inner>> not_list = DecodeList<Inner>(R"({"name": "a"})", "Inner");
  ASSERT_FALSE(not_list);
  EXPECT_EQ(not_list.error().message(), "cannot decode object into a list of Inner");

  Configuration wrong_shapes;
  // items has the wrong shape too, but inner is visited earlier and gives the error. jwt is still
  // read.
  MaybeError shape_error = DecodeRecordPartial(R"({"inner": "text", "items": {}, "jwt": "kept"})",
                                               "Configuration", wrong_shapes);
  ASSERT_TRUE(shape_error);
  EXPECT_EQ(shape_error->message(),
            "cannot decode string into field Configuration.inner of type object");
  EXPECT_EQ(wrong_shapes.jwt, "kept");

  // One foreign item makes the whole DecodeList fail, and the message names the item type without
  // its position.
  Result<std::vector<Inner>> bad_item = DecodeList<Inner>(R"([{"name": "a"}, 7])", "Inner");
  ASSERT_FALSE(bad_item);
  EXPECT_EQ(bad_item.error().message(), "cannot decode number into value of type Inner");

  Result<Configuration> not_object = DecodeRecord<Configuration>("[1]", "Configuration");
  ASSERT_FALSE(not_object);
  EXPECT_EQ(not_object.error().message(), "cannot decode array into value of type Configuration");
}

TEST(JsonDecode, ListOfTextsReportsAForeignItem) {
  Configuration config;
  // The number and the null both leave an empty text in their place, so the list keeps its four
  // entries. The error names the list's field and the item type, but no index.
  MaybeError error =
      DecodeRecordPartial(R"({"realms": ["a", 2, null, "d"]})", "Configuration", config);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(),
            "cannot decode number into field Configuration.realms of type string");
  EXPECT_EQ(config.realms, (std::vector<std::string>{"a", "", "", "d"}));
}

// Two fields whose keys differ only in letter case: a member that matches them only ignoring case
// fills both, which one pass cannot settle.
struct CaseTwins {
  // For the key "Name" neither field matches exactly and both match when case is ignored, so both
  // receive the value.
  std::string lower;
  std::string upper;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.lower).Field("NAME", self.upper);
  }
};

// A record that looks its member up itself, so that it can only be read from a document.
struct LookedUp {
  std::string name;
  // Takes a RecordReader instead of a template visitor, because Find needs members that can be
  // looked up by key. A missing member or one that is not a string leaves the name as it was, and
  // no error is raised here.
  static void Members(RecordReader& reader, LookedUp& self) {
    if (const Json* member = reader.Find("name"); member != nullptr && member->is_string()) {
      self.name = member->get<std::string>();
    }
  }
};

// Places each kind of unsettled record both directly and inside a list, and adds a sink, which
// passes its items to a callback instead of storing them.
struct Unsettled {
  CaseTwins twins;
  std::vector<CaseTwins> twin_list;
  LookedUp looked_up;
  std::vector<LookedUp> looked_up_list;
  ListSink<LookedUp> looked_up_sink;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Record("twins", self.twins)
        .List("twinList", self.twin_list)
        .Record("lookedUp", self.looked_up)
        .List("lookedUpList", self.looked_up_list)
        .List("lookedUpSink", self.looked_up_sink);
  }
};

TEST(JsonDecode, WhatOnePassCannotSettleIsReadFromADocument) {
  struct Case {
    std::string text;
    std::string read;
  };
  // The expected texts show the two twins, the twin list, the looked-up name, its list and the
  // sink. Each input fills a single part, so "/ [] u=u [] sink[]" also proves that the others
  // stayed empty.
  const Case cases[] = {
      {R"({"twins": {"Name": "t"}})", "t/t [] u= [] sink[]"},
      {R"({"twinList": [{"Name": "l"}]})", "/ [l/l] u= [] sink[]"},
      {R"({"lookedUp": {"name": "u"}})", "/ [] u=u [] sink[]"},
      {R"({"lookedUpList": [{"name": "v"}]})", "/ [] u= [v] sink[]"},
      {R"({"lookedUpSink": [{"name": "w"}]})", "/ [] u= [] sink[w]"},
  };
  for (const Case& c : cases) {
    // Twice: the keys of a record type are compared once, for its first record.
    for (int time = 0; time < 2; ++time) {
      // A fresh record and a fresh list in each round keep the first round's values from hiding a
      // failure in the second.
      Unsettled record;
      std::vector<std::string> handed;
      record.looked_up_sink.each = [&handed](LookedUp&& item) { handed.push_back(item.name); };
      // Items may have been handed over before a reading starts again. Dropping them here keeps
      // them from being listed twice, which would turn sink[w] into sink[ww].
      record.looked_up_sink.restart = [&handed] { handed.clear(); };
      MaybeError error = DecodeRecordPartial(c.text, "Unsettled", record);
      EXPECT_FALSE(error) << error->message();
      std::string read = record.twins.lower + "/" + record.twins.upper + " [";
      for (const CaseTwins& twins : record.twin_list) read += twins.lower + "/" + twins.upper;
      read += "] u=" + record.looked_up.name + " [";
      for (const LookedUp& item : record.looked_up_list) read += item.name;
      read += "] sink[";
      for (const std::string& name : handed) read += name;
      read += "]";
      EXPECT_EQ(read, c.read) << c.text;
    }
  }
}

TEST(JsonDecode, KindNames) {
  // Whole and fractional numbers share one kind name, so an error about an integer field says
  // "number" for 1.5 as well as for a value out of range.
  const std::pair<const char*, const char*> cases[] = {
      {"null", "null"},    {"true", "bool"}, {"1", "number"},  {"1.5", "number"},
      {"\"s\"", "string"}, {"[]", "array"},  {"{}", "object"},
  };
  for (auto [text, kind] : cases) EXPECT_EQ(KindName(Json::parse(text)), kind) << text;
}

}  // namespace
}  // namespace lumetra::json
