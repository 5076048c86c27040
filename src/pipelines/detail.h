#pragma once

#include <string>
#include <string_view>

#include "app/context.h"
#include "output/printer.h"
#include "pipelines/records.h"
#include "platform/request.h"

namespace lumetra::pipelines {

// GET ".../pipelines/<identifier>" of the current realm.
platform::ApiRequest PipelineRequest(const Context& ctx, std::string_view pipeline_id);

// The raw JSON text of the top-level member `key` of a JSON object text, or "" when the text is
// not an object or has no such member.
std::string TopLevelMemberText(std::string_view body, std::string_view key);

// The allspecs document: name, id, version, archived, the four specs (null when
// absent) and projectName, in that order.
json::OrderedJson AllSpecsDocument(const Latest& pipeline);

// The one-row summary: NAME, PIPELINE-ID (the answer's "id"), VERSION, PROJECT-NAME, ARCHIVED.
output::Headers SummaryHeaders();
output::Value SummaryRow(const Latest& pipeline);

// Fetches one pipeline and prints it: the whole answer as JSON, the allspecs document, the flow
// spec, or the summary table (the first switch set wins, in that order). A failed
// request prints its message and ends the run with status 0.
void GetPipelineSearchById(Context& ctx, const std::string& pipeline_id, bool flowspec,
                           bool allspecs, bool as_json);

}  // namespace lumetra::pipelines
