#pragma once

#include <cstdint>
#include <string>

#include "app/context.h"
#include "json/parse.h"
#include "platform/request.h"

namespace lumetra::pipelines {

// The new, empty pipeline (version 1.0) as sent to the platform; its members are written in
// sorted order.
json::Json PipelineDocument(const std::string& name, const std::string& description,
                            std::int64_t created_at_millis);

// POST ".../pipelines" of the current realm with the trackingId and projectId pairs and `body`.
platform::ApiRequest CreatePipelineRequest(const Context& ctx, const std::string& tracking_id,
                                           const std::string& project_id, std::string body);

// Creates a pipeline in the project named by `project` (a textual UUID is taken as the
// identifier as typed; anything else is looked up as a project name). Prints "Pipeline created
// successfully"; a failed creation prints its message and ends the run with status 1, an unknown
// project prints "Project not found" and ends it with status 0.
void CreatePipeline(Context& ctx, const std::string& name, const std::string& description,
                    const std::string& project);

}  // namespace lumetra::pipelines
