// Lists handed over element by element (ListSink): the same elements and errors as a list held
// whole, delivered as they are read, and delivered again after a restart when the one-pass read
// falls back to a document.
#include <gtest/gtest.h>

#include <algorithm>

#include "json/decode.h"

namespace lumetra::json {
namespace {

struct Item {
  std::string name;
  std::int64_t count = 0;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.name).Field("count", self.count);
  }
};

// What a sink saw: "restart" and one "name/count" entry per element, in order.
struct Log {
  std::vector<std::string> events;
  ListSink<Item> Sink() {
    ListSink<Item> sink;
    sink.each = [this](Item&& item) {
      events.push_back(item.name + "/" + std::to_string(item.count));
    };
    sink.restart = [this] { events.push_back("restart"); };
    return sink;
  }
  // The elements after the last restart: what the caller keeps.
  std::vector<std::string> Kept() const {
    std::vector<std::string> kept;
    for (const std::string& event : events) {
      if (event == "restart") {
        kept.clear();
      } else {
        kept.push_back(event);
      }
    }
    return kept;
  }
  int Restarts() const {
    return static_cast<int>(std::count(events.begin(), events.end(), "restart"));
  }
};

// The same record twice: its list held whole, and handed over.
struct Held {
  std::string before;
  std::vector<Item> items;
  std::string after;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("before", self.before).List("items", self.items).Field("after", self.after);
  }
};

struct Handed {
  std::string before;
  ListSink<Item> items;
  std::string after;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("before", self.before).List("items", self.items).Field("after", self.after);
  }
};

std::vector<std::string> Names(const std::vector<Item>& items) {
  std::vector<std::string> names;
  for (const Item& item : items) names.push_back(item.name + "/" + std::to_string(item.count));
  return names;
}

TEST(ListSink, HandsOverWhatAListHeldWholeHolds) {
  struct Case {
    std::string name;
    std::string text;
    int restarts;  // 0: no list was read; 2: read again from a document
  };
  const std::vector<Case> cases = {
      {"plain", R"({"before": "b", "items": [{"name": "a", "count": 1}, {"name": "c"}],
                    "after": "z"})",
       1},
      {"empty list", R"({"items": [], "after": "z"})", 1},
      {"member missing", R"({"before": "b"})", 0},
      {"member null", R"({"items": null, "after": "z"})", 0},
      {"member not an array", R"({"items": {"name": "a"}, "after": "z"})", 0},
      {"member a text", R"({"before": "b", "items": "a", "after": "z"})", 0},
      {"key in another case", R"({"ITEMS": [{"NAME": "a"}]})", 1},
      {"mismatch in the middle, the rest still read",
       R"({"items": [{"name": "a"}, {"name": 5, "count": 2}, {"name": "c", "count": "x"},
                     {"name": "d", "count": 4}], "after": "z"})",
       1},
      {"elements that are not records",
       R"({"items": [null, "x", [1, {"name": 2}], 7, {"name": "e"}]})", 1},
      {"mismatch in the list before one in a later field",
       R"({"after": 1, "items": [{"count": true}]})", 1},
      {"repeated key inside an element",
       R"({"items": [{"name": "a"}, {"name": "b", "name": "c"}]})", 2},
      {"repeated list", R"({"items": [{"name": "a"}], "Items": [{"name": "b"}, {"name": "c"}]})",
       2},
      {"repeated key after the list",
       R"({"items": [{"name": "a", "count": 1}, {"count": "x"}], "after": "y", "after": "z"})", 2},
      {"nested names in messages", R"({"items": [{"name": {"deep": 1}}]})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Held held;
    const MaybeError held_error = DecodeRecordPartial(c.text, "Page", held);

    Log log;
    Handed handed;
    handed.items = log.Sink();
    const Decoded decoded = DecodeRecordInto(c.text, "Page", handed);
    EXPECT_FALSE(decoded.fault);
    ASSERT_EQ(held_error.has_value(), decoded.mismatch.has_value());
    if (held_error) {
      EXPECT_EQ(decoded.mismatch->message(), held_error->message());
    }
    EXPECT_EQ(log.Kept(), Names(held.items));
    EXPECT_EQ(log.Restarts(), c.restarts);
    EXPECT_EQ(handed.before, held.before);
    EXPECT_EQ(handed.after, held.after);
  }
}

TEST(ListSink, MessagesOfMismatchesInsideTheList) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {R"({"items": [{"name": "a"}, {"name": 5}, {"count": "x"}]})",
       "cannot decode number into field Page.items.name of type string"},
      {R"({"items": [{"name": "a"}, 7, {"name": 5}]})",
       "cannot decode number into field Page.items of type object"},
      {R"({"items": "a"})", "cannot decode string into field Page.items of type array"},
      // The first error in the order of the record's fields, not of the text.
      {R"({"after": 1, "items": [{"count": true}]})",
       "cannot decode bool into field Page.items.count of type int64"},
      // The same after a fall-back to a document.
      {R"({"after": 1, "after": 2, "items": [{"count": true}]})",
       "cannot decode bool into field Page.items.count of type int64"},
  };
  for (const Case& c : cases) {
    Log log;
    Handed handed;
    handed.items = log.Sink();
    const Decoded decoded = DecodeRecordInto(c.text, "Page", handed);
    ASSERT_TRUE(decoded.mismatch) << c.text;
    EXPECT_EQ(decoded.mismatch->message(), c.message) << c.text;
  }
}

// Two lists in one record.
struct Two {
  ListSink<Item> first;
  ListSink<Item> second;
  std::string tail;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.List("first", self.first).List("second", self.second).Field("tail", self.tail);
  }
};

TEST(ListSink, ElementsArriveAsTheyAreRead) {
  // Two lists in one record: one pass hands the elements over in the order of the text; the
  // document read after a repeated key goes by the record's fields, after a restart of each.
  std::vector<std::string> order;
  auto sink = [&order](const std::string& list) {
    ListSink<Item> out;
    out.each = [&order, list](Item&& item) { order.push_back(list + ":" + item.name); };
    out.restart = [&order, list] { order.push_back(list + ":restart"); };
    return out;
  };
  Two two;
  two.first = sink("first");
  two.second = sink("second");
  const std::string text =
      R"({"second": [{"name": "s1"}], "first": [{"name": "f1"}, {"name": "f2"}]})";
  EXPECT_FALSE(DecodeRecordPartial(text, "Two", two));
  EXPECT_EQ(order, (std::vector<std::string>{"second:restart", "second:s1", "first:restart",
                                             "first:f1", "first:f2"}));

  order.clear();
  const std::string repeated = R"({"second": [{"name": "s1"}], "first": [{"name": "f1"}],
                                   "tail": "a", "tail": "b"})";
  EXPECT_FALSE(DecodeRecordPartial(repeated, "Two", two));
  EXPECT_EQ(order,
            (std::vector<std::string>{"second:restart", "second:s1", "first:restart", "first:f1",
                                      "first:restart", "first:f1", "second:restart", "second:s1"}));
  EXPECT_EQ(two.tail, "b");  // of two members with one key, the last counts

  // A syntax error after the first element: it was handed over before the fault was found.
  order.clear();
  const Decoded cut = DecodeRecordInto(R"({"first": [{"name": "f1"}, {"name": )", "Two", two);
  EXPECT_TRUE(cut.fault);
  EXPECT_EQ(order, (std::vector<std::string>{"first:restart", "first:f1"}));
}

}  // namespace
}  // namespace lumetra::json
