/*
 * Sends the requests that delete, roll back and restore a deployment, and reports the outcome.
 * Each command addresses a runtime path in a realm, passes the environment along, and hands the
 * result to OrEnd, which ends the run on failure, so the code after it can read the answer. A
 * failed deletion or restore ends with status 0, a failed rollback with 1.
 */
#include "deployments/changes.h"

#include <ostream>

#include "app/run_ended.h"
#include "deployments/records.h"
#include "output/json_writer.h"
#include "platform/request.h"

namespace lumetra::deployments {
void DeleteDeployment(Context& ctx, const std::string& realm, const std::string& environment,
                      const std::string& deployment_id) {
  const std::string& chosen = realm.empty() ? ctx.credentials().realm : realm;
  Result<std::string> body =
      platform::Send(ctx, {"DELETE",
                           platform::RuntimePath(chosen, {"deployments", deployment_id}),
                           {{"environment", environment}}});
  OrEnd(ctx, body, 0);
  // The answer lists deployments; nothing of it is shown.
  (void)json::DecodeList<DeploymentElement>(*body, DeploymentElement::kTypeName);
  ctx.out << "Deployment deleted\n";
}

void RollbackDeployment(Context& ctx, const std::string& deployment_id,
                        const std::string& environment) {
  const std::string& realm = ctx.credentials().realm;
  // The record is read first because the rollback request needs the pipeline's name and major
  // version, which the caller does not supply. If reading or decoding fails, the PATCH is not
  // sent.
  Result<std::string> body =
      platform::Send(ctx, {"GET",
                           platform::RuntimePath(realm, {"deployments", deployment_id}),
                           {{"environment", environment}}});
  OrEnd(ctx, body, 1);
  Result<DeploymentElement> deployment =
      json::DecodeRecord<DeploymentElement>(*body, DeploymentElement::kTypeName);
  OrEnd(ctx, deployment, 1);

  Result<std::string> rollback = platform::Send(
      ctx, {"PATCH",
            platform::RuntimePath(realm, {"deployments", "rollback"}),
            {{"pipelineName", deployment->pipeline.name},
             {"pipelineMajorVersion", std::to_string(deployment->pipeline.version_major)},
             {"deploymentId", deployment_id},
             {"environment", environment}}});
  OrEnd(ctx, rollback, 1);
  // An empty answer is reported as a deleted deployment; the content of any other answer is not
  // examined.
  ctx.out << (rollback->empty() ? "Rollback successful! Deployment was deleted."
                                : "Rollback successful!")
          << "\n";
}

// Sends nothing itself; RestoreDeployment passes the result as the body of its POST.
std::string RestoreBody(const std::string& history_id) {
  json::OrderedJson body = json::OrderedJson::object();
  body["deployHistoryId"] = history_id;
  return output::WriteJson(body, output::JsonLayout::kCompact);
}

void RestoreDeployment(Context& ctx, const std::string& history_id,
                       const std::string& environment) {
  Result<std::string> body =
      platform::Send(ctx, {"POST",
                           platform::RuntimePath(ctx.credentials().realm, {"revert"}),
                           {{"environment", environment}},
                           RestoreBody(history_id)});
  OrEnd(ctx, body, 0);
  // The message depends on the answer having a body: a request that succeeds with an empty one
  // prints nothing.
  if (!body->empty()) ctx.out << "Restore successful!\n";
}

}  // namespace lumetra::deployments
