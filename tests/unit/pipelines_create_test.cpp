/*
 * Checks the two parts of creating a pipeline: the JSON document, compared as compact text, and
 * the request that carries a body, compared as a value.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "output/json_writer.h"
#include "pipelines/create.h"

namespace lumetra::pipelines {
namespace {

TEST(PipelineDocument, CompactWithMembersInSortedOrder) {
  // An empty description is written as "" and not left out, and the third argument comes out
  // unchanged as createdAt.
  EXPECT_EQ(output::WriteJson(PipelineDocument("orders", "", 1700000000123),
                              output::JsonLayout::kCompact),
            R"({"canvasVersion":2,"description":"","flowSpec":{"start":[]},"inSpec":{},)"
            R"("metadata":{"createdAt":1700000000123,"disconnectedFlowSpecs":[]},"name":"orders",)"
            R"("outSpec":{},"thumbnailName":"e11c3d9f-d744-4c27-94d1-6f1ce92cd4dc.jpg",)"
            R"("triggerSpec":{},"versionMajor":1,"versionMinor":0})");
}

TEST(PipelineDocument, TextsAreEncodedJsonStrings) {
  std::string text =
      output::WriteJson(PipelineDocument("a\"b", "say \"hi\"\\\nnext <tag> & caf\xC3\xA9", 5),
                        output::JsonLayout::kCompact);
  EXPECT_NE(text.find(R"("name":"a\"b")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("description":"say \"hi\"\\\nnext \u003ctag\u003e \u0026 café")"),
            std::string::npos)
      << text;
}

TEST(CreatePipelineRequest, BothValuesAreQueryPairs) {
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx{out, err, in};
  // The realm becomes a path segment, so the account is filled in before the request is built.
  ctx.account = Credentials{};
  ctx.account->url = "http://127.0.0.1:9";
  ctx.account->realm = "realm-a";
  // The braces around the project id stay as given in the query pair, and the body is passed on
  // unchanged.
  EXPECT_EQ(CreatePipelineRequest(ctx, "0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c",
                                  "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", "{}"),
            (platform::ApiRequest{"POST",
                                  {"design", "realms", "realm-a", "pipelines"},
                                  {{"trackingId", "0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c"},
                                   {"projectId", "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"}},
                                  "{}"}));
}

}  // namespace
}  // namespace lumetra::pipelines
