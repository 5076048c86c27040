/*
 * Fetches one pipeline and prints it in one of four forms. GetPipelineSearchById sends the request
 * and hands the answer's text to one Print helper, which parses it in its own way: as a generic
 * document, as a strict or lenient Latest record, or as a single member cut out by
 * TopLevelMemberText. The helpers share no state, so a change to one form's parsing leaves the
 * others alone.
 */
#include "pipelines/detail.h"

#include <ostream>

#include "app/run_ended.h"
#include "platform/request.h"

namespace lumetra::pipelines {
namespace {

// Joins the two numbers with a dot, so major 2 and minor 5 give "2.5"; a record without versions
// gives "0.0".
std::string VersionText(const Latest& pipeline) {
  return std::to_string(pipeline.version_major) + "." + std::to_string(pipeline.version_minor);
}

void PrintWholePipeline(Context& ctx, const std::string& body) {
  Result<json::Json> pipeline = json::ParseGeneric(body);
  OrEnd(ctx, pipeline, "Error unmarshaling pipeline: ", 1);
  (void)output::PrintJson(ctx.out, *pipeline);
}

// Decoding is strict here, unlike in PrintSummary: a failure prints its message instead of a
// partly filled document. The function then returns normally, so the run is not ended with an
// error status as in PrintWholePipeline.
void PrintAllSpecs(Context& ctx, const std::string& body) {
  Result<Latest> pipeline = json::DecodeRecord<Latest>(body, Latest::kTypeName);
  if (!pipeline) {
    ctx.out << "Error unmarshalling body: " << pipeline.error().message() << "\n";
    return;
  }
  (void)output::PrintJson(ctx.out, AllSpecsDocument(*pipeline));
}

void PrintFlowSpec(Context& ctx, const std::string& body) {
  Result<json::Json> spec = json::ParseGeneric(TopLevelMemberText(body, "flowSpec"));
  if (!spec) {
    ctx.out << "Error unmarshalling flowSpec: " << spec.error().message() << "\n";
    return;
  }
  // Null passes this check and is printed as it is; an array, string, number or boolean is
  // reported by its kind instead.
  if (!spec->is_object() && !spec->is_null()) {
    ctx.out << "Error unmarshalling flowSpec: cannot decode " << json::KindName(*spec)
            << " into value of type object\n";
    return;
  }
  (void)output::PrintJson(ctx.out, *spec);
}

void PrintSummary(Context& ctx, const std::string& body) {
  // Members of the wrong type stay empty; the rest is shown.
  Latest pipeline;
  (void)json::DecodeRecordPartial(body, Latest::kTypeName, pipeline);
  (void)output::PrintValues(ctx.out, SummaryHeaders(), SummaryRow(pipeline), {}, false);
}

}  // namespace

platform::ApiRequest PipelineRequest(const Context& ctx, std::string_view pipeline_id) {
  return {"GET", platform::DesignPath(ctx.credentials().realm, {"pipelines", pipeline_id})};
}

std::string TopLevelMemberText(std::string_view body, std::string_view key) {
  Result<json::Json> parsed = json::Parse(body);
  if (!parsed || !parsed->is_object()) return "";
  auto member = parsed->find(key);
  if (member == parsed->end()) return "";
  // The member is written anew from the parsed value, so spacing may differ from the body. -1
  // selects the compact form, and the replace handler substitutes invalid UTF-8 where the default
  // handler would throw.
  return member->dump(-1, ' ', false, json::Json::error_handler_t::replace);
}

json::OrderedJson AllSpecsDocument(const Latest& pipeline) {
  // An ordered object keeps insertion order, so the order of these assignments is the order of the
  // output.
  json::OrderedJson document = json::OrderedJson::object();
  document["name"] = pipeline.name;
  // This is the answer's "id"; the identifier of the single version, "_id", lies in pipeline.id
  // and is not shown.
  document["id"] = pipeline.old_id;
  document["version"] = VersionText(pipeline);
  document["archived"] = pipeline.disabled;
  // The specs are generic objects: their keys stay in sorted order.
  document["flowSpec"] = json::OrderedJson(pipeline.flow_spec);
  document["triggerSpec"] = json::OrderedJson(pipeline.trigger_spec);
  document["inSpec"] = json::OrderedJson(pipeline.in_spec);
  document["outSpec"] = json::OrderedJson(pipeline.out_spec);
  document["projectName"] = pipeline.project_name;
  return document;
}

// The keys on the left are the ones SummaryRow fills; rename a key in both places.
output::Headers SummaryHeaders() {
  return {{{"Name", "NAME"}},
          {{"OldId", "PIPELINE-ID"}},
          {{"Version", "VERSION"}},
          {{"ProjectName", "PROJECT-NAME"}},
          {{"Disabled", "ARCHIVED"}}};
}

output::Value SummaryRow(const Latest& pipeline) {
  return {{"Name", pipeline.name},
          {"OldId", pipeline.old_id},
          {"Version", VersionText(pipeline)},
          {"ProjectName", pipeline.project_name},
          {"Disabled", pipeline.disabled}};
}

void GetPipelineSearchById(Context& ctx, const std::string& pipeline_id, bool flowspec,
                           bool allspecs, bool as_json) {
  Result<std::string> body = platform::Send(ctx, PipelineRequest(ctx, pipeline_id));
  OrEnd(ctx, body, 0);
  if (as_json) {
    PrintWholePipeline(ctx, *body);
  } else if (allspecs) {
    PrintAllSpecs(ctx, *body);
  } else if (flowspec) {
    PrintFlowSpec(ctx, *body);
  } else {
    PrintSummary(ctx, *body);
  }
}

}  // namespace lumetra::pipelines
