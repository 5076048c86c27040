/*
 * Checks the two ends of a pipeline search: the request built from a SearchQuery, and the table
 * rows made from the page that comes back. The request tests compare the whole ApiRequest, query
 * order included, without sending anything. The row tests pass JSON text through DecodePage into a
 * Pipeline and hand that to SearchRows. Decoding is partial, so a page with wrongly typed members
 * still yields rows from what could be read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "json/decode.h"
#include "pipelines/search.h"

namespace lumetra::pipelines {
namespace {

class SearchTest : public ::testing::Test {
 protected:
  // The realm set here becomes the third path segment of the expected request; the URL takes no
  // part in the comparison.
  SearchTest() {
    ctx_.account = Credentials{};
    ctx_.account->url = "https://platform.test";
    ctx_.account->realm = "realm-a";
  }
  std::ostringstream out_, err_;
  std::istringstream in_;
  Context ctx_{out_, err_, in_};
};

TEST_F(SearchTest, RequestHoldsEveryPairInOrder) {
  using platform::QueryPairs;
  // The page counts from 0 in the request and from 1 in SearchQuery, so an untouched query asks
  // for page "0". Empty filters are still sent, as empty values.
  const QueryPairs defaults = {{"page", "0"},         {"name", ""},
                               {"versionMajor", ""},  {"versionMinor", ""},
                               {"disabled", "false"}, {"includeHistory", "false"}};
  // Builds an expected query from the defaults: `changes` overwrite values in place, which keeps
  // the order, and `added` pairs go at the end. A changed name that the defaults lack is silently
  // ignored, so check its spelling.
  const auto with = [&defaults](std::initializer_list<std::pair<const char*, const char*>> changes,
                                std::initializer_list<std::pair<const char*, const char*>> added) {
    QueryPairs pairs = defaults;
    for (const auto& [name, value] : changes) {
      for (auto& pair : pairs) {
        if (pair.first == name) pair.second = value;
      }
    }
    for (const auto& [name, value] : added) pairs.emplace_back(name, value);
    return pairs;
  };
  struct Case {
    std::function<void(SearchQuery&)> set;
    QueryPairs query;
  };
  // The page is sent less one and is not clamped: 3 gives "2" and 0 gives "-1". The smallest
  // 64-bit value wraps round to 9223372036854775807. Names and versions stay unescaped here, and a
  // project id and a project name both travel as projectIdOrName.
  const Case cases[] = {
      {[](SearchQuery&) {}, defaults},
      {[](SearchQuery& q) { q.page = 3, q.archived = true, q.show_versions = true; },
       with({{"page", "2"}, {"disabled", "true"}, {"includeHistory", "true"}}, {})},
      {[](SearchQuery& q) { q.page = 0; }, with({{"page", "-1"}}, {})},
      {[](SearchQuery& q) { q.page = std::numeric_limits<std::int64_t>::min(); },
       with({{"page", "9223372036854775807"}}, {})},
      {[](SearchQuery& q) {
         q.name = "a&b=c#d+e f", q.version_major = "2", q.version_minor = "x y";
       },
       with({{"name", "a&b=c#d+e f"}, {"versionMajor", "2"}, {"versionMinor", "x y"}}, {})},
      {[](SearchQuery& q) { q.project_id = "p-1"; }, with({}, {{"projectIdOrName", "p-1"}})},
      {[](SearchQuery& q) { q.project_name = "My Project&x=1"; },
       with({}, {{"projectIdOrName", "My Project&x=1"}})},
  };
  for (const Case& c : cases) {
    SearchQuery query;
    c.set(query);
    EXPECT_EQ(SearchRequest(ctx_, query),
              (platform::ApiRequest{
                  "GET", {"design", "realms", "realm-a", "pipelines", "search"}, c.query}));
  }
}

// Returns whatever could be decoded, even when decoding failed. The failure is handed over only if
// the caller passes `error`; otherwise it is dropped.
Pipeline DecodePage(const std::string& text, MaybeError* error = nullptr) {
  Pipeline page;
  MaybeError failure = json::DecodeRecordPartial(text, Pipeline::kTypeName, page);
  if (error != nullptr) *error = failure;
  return page;
}

// The major version comes from the entry's _id (3), not from its history (7) or latest (9), while
// the minor version comes from each history entry. So h2 reads "3.12", and h3, which has no major
// version of its own, still reads "3.5".
TEST(SearchRows, OneRowPerHistoryEntryWithTheMajorVersionOfTheId) {
  Pipeline page = DecodePage(R"({
    "content": [
      {"_id": {"name": "orders", "versionMajor": 3},
       "latest": {"_id": "latest-id", "versionMajor": 9, "versionMinor": 9},
       "projectName": "outer",
       "history": [
         {"_id": "h1", "versionMajor": 7, "versionMinor": 0, "projectName": "p1", "disabled": false},
         {"_id": "h2", "versionMajor": 7, "versionMinor": 12, "projectName": "", "disabled": true},
         {"_id": "h3", "versionMinor": 5, "projectName": "p3", "disabled": false}
       ]},
      {"_id": {"name": "billing", "versionMajor": 2},
       "latest": {"_id": "b-latest", "versionMajor": 8, "versionMinor": 4, "disabled": true,
                  "projectName": "ignored"},
       "projectName": "finance"}
    ],
    "last": true})");
  output::Values rows = SearchRows(page);
  ASSERT_EQ(rows.size(), 4u);
  // Compares one row cell by cell. Archived is held as a boolean and the other four as text; the
  // index is printed on failure to tell the rows apart.
  const auto expect_row = [&](std::size_t i, const char* id, const char* version,
                              const char* project, bool archived, const char* name) {
    EXPECT_EQ(rows[i].at("Name"), name) << i;
    EXPECT_EQ(rows[i].at("PipelineId"), id) << i;
    EXPECT_EQ(rows[i].at("Version"), version) << i;
    EXPECT_EQ(rows[i].at("ProjectName"), project) << i;
    EXPECT_EQ(rows[i].at("Archived"), archived) << i;
  };
  expect_row(0, "h1", "3.0", "p1", false, "orders");
  expect_row(1, "h2", "3.12", "", true, "orders");
  expect_row(2, "h3", "3.5", "p3", false, "orders");
  // Without history: the latest version, and the pipeline's own project name.
  expect_row(3, "b-latest", "2.4", "finance", true, "billing");
  // One header for each of the five cells that expect_row reads.
  EXPECT_EQ(SearchHeaders().size(), 5u);
}

// A wrongly typed member keeps its empty value without stopping the members after it. The major
// version "three" becomes 0, hence "0.2"; the project name 7 becomes empty text, and the "yes" in
// disabled reads as false.
TEST(SearchRows, MembersOfTheWrongTypeStayEmptyAndTheRestIsUsed) {
  MaybeError error;
  Pipeline page = DecodePage(R"({
    "totalPages": "many", "last": false, "totalElements": 41, "number": 1,
    "content": [
      {"_id": {"name": "orders", "versionMajor": "three"},
       "latest": {"_id": "x1", "versionMinor": 2, "disabled": "yes", "flowSpec": "text"},
       "projectName": 7}
    ]})",
                             &error);
  // The failure is reported even though the page below is usable.
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(page.last);
  EXPECT_EQ(page.total_pages, 0);
  EXPECT_EQ(page.total_elements, 41);
  EXPECT_EQ(page.number, 1);
  output::Values rows = SearchRows(page);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("Name"), "orders");
  EXPECT_EQ(rows[0].at("PipelineId"), "x1");
  EXPECT_EQ(rows[0].at("Version"), "0.2");
  EXPECT_EQ(rows[0].at("ProjectName"), "");
  EXPECT_EQ(rows[0].at("Archived"), false);
}

TEST(SearchRows, UndecodableBodyGivesNoRows) {
  // Covers empty text, text that is not JSON, valid JSON of the wrong shape, a content member that
  // is no list, and null. The decode failure is dropped, so only the absence of rows is checked.
  for (const char* body : {"", "not json", "[1,2]", R"({"content": "none"})", "null"}) {
    EXPECT_TRUE(SearchRows(DecodePage(body)).empty()) << body;
  }
}

}  // namespace
}  // namespace lumetra::pipelines
