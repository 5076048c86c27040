/*
 * Checks how a pipeline is requested, decoded and shown. DecodeLatest turns JSON text into the
 * Latest record from which both views are built: the document with all specifications and the
 * summary row. The raw member lookup works on the body text without that record. An answer can
 * carry both "_id" and "id", and the views must show only the second.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "json/decode.h"
#include "output/json_writer.h"
#include "pipelines/detail.h"

namespace lumetra::pipelines {
namespace {

TEST(PipelineRequest, IdentifierIsOnePathSegment) {
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx{out, err, in};
  ctx.account = Credentials{};
  ctx.account->url = "http://127.0.0.1:1";
  ctx.account->realm = "r";
  // These ids hold characters with a meaning in a URL, and ".." could name a parent path. Each
  // must stay one raw element of the path list, neither split nor changed.
  for (const char* id : {"abc-123", "a/b?c#d e", ".."}) {
    EXPECT_EQ(PipelineRequest(ctx, id),
              (platform::ApiRequest{"GET", {"design", "realms", "r", "pipelines", id}}));
  }
}

TEST(TopLevelMemberText, SelectsOnlyATopLevelMember) {
  struct Case {
    const char* body;
    const char* text;
  };
  // The member is printed again in compact form with sorted keys. A member that is null gives
  // "null", while a missing one, a name in another case, an array at the top and unreadable text
  // all give an empty string.
  const Case cases[] = {
      {R"({"flowSpec": {"b": 1, "a": [true, null]}})", R"({"a":[true,null],"b":1})"},
      {R"({"flowSpec": null})", "null"},
      {R"({"flowSpec": "text"})", R"("text")"},
      {R"({"other": {"flowSpec": {}}})", ""},
      {R"({"flowspec": {}})", ""},
      {R"([{"flowSpec": {}}])", ""},
      {"not json", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TopLevelMemberText(c.body, "flowSpec"), c.text) << c.body;
  }
}

// A failed decode marks the test as failed but does not stop it; the empty record returned then
// keeps the caller from reading a missing value.
Latest DecodeLatest(const std::string& text) {
  Result<Latest> decoded = json::DecodeRecord<Latest>(text, Latest::kTypeName);
  EXPECT_TRUE(decoded.ok()) << decoded.error().message();
  return decoded.ok() ? *decoded : Latest{};
}

TEST(AllSpecsDocument, NineMembersInOrderWithNullForMissingSpecifications) {
  // Version joins the two numbers as "2.7", and "disabled" is shown as "archived". The outer
  // members have a fixed order while those inside a specification are sorted. An empty
  // specification stays {}, which is different from a missing one, shown as null.
  Latest pipeline = DecodeLatest(R"({
    "_id": "internal", "id": "old-1", "name": "orders", "versionMajor": 2, "versionMinor": 7,
    "disabled": true, "projectName": "sales",
    "flowSpec": {"start": [], "z": 12345678901234567890, "a": {"y": 1, "b": 0.5}},
    "inSpec": {}})");
  EXPECT_EQ(output::WriteJson(AllSpecsDocument(pipeline), output::JsonLayout::kCompact),
            R"({"name":"orders","id":"old-1","version":"2.7","archived":true,)"
            R"("flowSpec":{"a":{"b":0.5,"y":1},"start":[],"z":12345678901234567000},)"
            R"("triggerSpec":null,"inSpec":{},"outSpec":null,"projectName":"sales"})");

  EXPECT_EQ(output::WriteJson(AllSpecsDocument(DecodeLatest("{}")), output::JsonLayout::kCompact),
            R"({"name":"","id":"","version":"0.0","archived":false,"flowSpec":null,)"
            R"("triggerSpec":null,"inSpec":null,"outSpec":null,"projectName":""})");
}

TEST(LatestDecoding, ASpecificationThatIsNotAnObjectIsAMismatch) {
  Result<Latest> strict =
      json::DecodeRecord<Latest>(R"({"name": "x", "triggerSpec": [1]})", Latest::kTypeName);
  ASSERT_FALSE(strict.ok());
  EXPECT_NE(strict.error().message().find("triggerSpec"), std::string::npos)
      << strict.error().message();

  Latest partial;
  // The mismatch is reported but does not end the decoding: the bad specification stays null, and
  // the id and project name are still filled in.
  MaybeError error = json::DecodeRecordPartial(
      R"({"name": "x", "flowSpec": "text", "id": "old", "projectName": "p"})", Latest::kTypeName,
      partial);
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(partial.name, "x");
  EXPECT_TRUE(partial.flow_spec.is_null());
  EXPECT_EQ(partial.old_id, "old");
  EXPECT_EQ(partial.project_name, "p");
}

TEST(SummaryRow, ShowsTheAnswersIdNotItsInternalId) {
  output::Value row = SummaryRow(DecodeLatest(
      R"({"_id": "internal", "name": "orders", "versionMajor": 3, "versionMinor": 12,
          "projectName": "sales", "disabled": false})"));
  EXPECT_EQ(row.at("Name"), "orders");
  // The answer has no "id" here, so the cell is empty instead of falling back to "_id".
  EXPECT_EQ(row.at("OldId"), "");
  EXPECT_EQ(row.at("Version"), "3.12");
  EXPECT_EQ(row.at("ProjectName"), "sales");
  EXPECT_EQ(row.at("Disabled"), false);

  EXPECT_EQ(SummaryRow(DecodeLatest(R"({"id": "old-9", "_id": "x"})")).at("OldId"), "old-9");
  // Must stop the test on failure, because the next line reads the second header by index.
  ASSERT_EQ(SummaryHeaders().size(), 5u);
  EXPECT_EQ(SummaryHeaders()[1].at("OldId"), "PIPELINE-ID");
}

}  // namespace
}  // namespace lumetra::pipelines
