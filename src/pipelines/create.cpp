/*
 * Creates an empty pipeline with a single POST. CreatePipeline settles the project identifier
 * first, then draws a tracking identifier, serialises PipelineDocument and sends the result
 * through CreatePipelineRequest. Each step needs the value of the one before, and a failed step
 * ends the run there, so nothing is posted unless all of them succeed.
 */
#include "pipelines/create.h"

#include <chrono>
#include <exception>
#include <ostream>

#include "app/run_ended.h"
#include "output/json_writer.h"
#include "platform/request.h"
#include "projects/projects.h"
#include "util/uuid.h"

namespace lumetra::pipelines {

json::Json PipelineDocument(const std::string& name, const std::string& description,
                            std::int64_t created_at_millis) {
  json::Json document = json::Json::object();
  document["canvasVersion"] = 2;
  document["description"] = description;
  // The nested braces make an object with one member, {"start": []}, not an array of pairs.
  document["flowSpec"] = {{"start", json::Json::array()}};
  document["inSpec"] = json::Json::object();
  document["metadata"] = {{"createdAt", created_at_millis},
                          {"disconnectedFlowSpecs", json::Json::array()}};
  document["name"] = name;
  document["outSpec"] = json::Json::object();
  document["thumbnailName"] = "e11c3d9f-d744-4c27-94d1-6f1ce92cd4dc.jpg";
  document["triggerSpec"] = json::Json::object();
  document["versionMajor"] = 1;
  document["versionMinor"] = 0;
  return document;
}

platform::ApiRequest CreatePipelineRequest(const Context& ctx, const std::string& tracking_id,
                                           const std::string& project_id, std::string body) {
  return {"POST",
          platform::DesignPath(ctx.credentials().realm, {"pipelines"}),
          {{"trackingId", tracking_id}, {"projectId", project_id}},
          std::move(body)};
}

void CreatePipeline(Context& ctx, const std::string& name, const std::string& description,
                    const std::string& project) {
  // A UUID skips the name lookup, so its existence is not checked here; an empty result from the
  // lookup means that no project was found.
  std::string project_id =
      util::IsValidUuid(project) ? project : projects::GetProjectByName(ctx, project, false, false);
  if (project_id.empty()) EndWith(ctx, "Project not found", 0);

  Result<std::string> tracking_id = util::NewRandomUuid();
  OrEnd(ctx, tracking_id, 1);

  // The document carries its creation time as whole milliseconds since the epoch, taken from the
  // context's clock.
  auto created_at =
      std::chrono::duration_cast<std::chrono::milliseconds>(ctx.now().time_since_epoch()).count();
  std::string payload;
  // The payload is declared outside the try block because it is sent later; an exception while
  // building or writing the document becomes a message and status 1.
  try {
    payload = output::WriteJson(PipelineDocument(name, description, created_at),
                                output::JsonLayout::kCompact);
  } catch (const std::exception& failure) {
    EndWith(ctx, std::string("Error creating JSON payload: ") + failure.what(), 1);
  }

  Result<std::string> answer =
      platform::Send(ctx, CreatePipelineRequest(ctx, *tracking_id, project_id, std::move(payload)));
  OrEnd(ctx, answer, 1);
  ctx.out << "Pipeline created successfully\n";
}

}  // namespace lumetra::pipelines
