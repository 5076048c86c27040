#include "deployments/changes.h"

#include <ostream>

#include "deployments/records.h"
#include "output/json_writer.h"
#include "platform/request.h"
#include "util/run_ended.h"

namespace lumetra::deployments {
namespace {

[[noreturn]] void Fail(Context& ctx, const std::string& message, int status) {
  ctx.out << message << "\n";
  EndRun(status);
}

std::string DeploymentsPath(const Context& ctx, const std::string& realm) {
  return ctx.credentials.url + "/runtime/realms/" +
         (realm.empty() ? ctx.credentials.realm : realm) + "/deployments";
}

}  // namespace

void DeleteDeployment(Context& ctx, const std::string& realm, const std::string& environment,
                      const std::string& deployment_id) {
  Result<std::string> body = platform::ClientRequest(
      ctx, "DELETE",
      DeploymentsPath(ctx, realm) + "/" + platform::EscapePathSegment(deployment_id) +
          "?environment=" + platform::EscapeQueryComponent(environment));
  if (!body) Fail(ctx, body.error().message(), 0);
  // The answer lists deployments; nothing of it is shown.
  (void)json::DecodeList<DeploymentElement>(*body, DeploymentElement::kTypeName);
  ctx.out << "Deployment deleted\n";
}

void RollbackDeployment(Context& ctx, const std::string& deployment_id,
                        const std::string& environment) {
  using platform::EscapeQueryComponent;
  const std::string deployments = DeploymentsPath(ctx, "");
  Result<std::string> body =
      platform::ClientRequest(ctx, "GET",
                              deployments + "/" + platform::EscapePathSegment(deployment_id) +
                                  "?environment=" + EscapeQueryComponent(environment));
  if (!body) Fail(ctx, body.error().message(), 1);
  Result<DeploymentElement> deployment =
      json::DecodeRecord<DeploymentElement>(*body, DeploymentElement::kTypeName);
  if (!deployment) Fail(ctx, deployment.error().message(), 1);

  Result<std::string> rollback = platform::ClientRequest(
      ctx, "PATCH",
      deployments + "/rollback?pipelineName=" + EscapeQueryComponent(deployment->pipeline.name) +
          "&pipelineMajorVersion=" + std::to_string(deployment->pipeline.version_major) +
          "&deploymentId=" + EscapeQueryComponent(deployment_id) +
          "&environment=" + EscapeQueryComponent(environment));
  if (!rollback) Fail(ctx, rollback.error().message(), 1);
  ctx.out << (rollback->empty() ? "Rollback successful! Deployment was deleted."
                                : "Rollback successful!")
          << "\n";
}

std::string RestoreBody(const std::string& history_id) {
  json::OrderedJson body = json::OrderedJson::object();
  body["deployHistoryId"] = history_id;
  return output::WriteJson(body, output::JsonLayout::kCompact);
}

void RestoreDeployment(Context& ctx, const std::string& history_id,
                       const std::string& environment) {
  Result<std::string> body = platform::ClientRequestWithPayload(
      ctx, "POST",
      ctx.credentials.url + "/runtime/realms/" + ctx.credentials.realm +
          "/revert?environment=" + platform::EscapeQueryComponent(environment),
      RestoreBody(history_id));
  if (!body) Fail(ctx, body.error().message(), 0);
  if (!body->empty()) ctx.out << "Restore successful!\n";
}

}  // namespace lumetra::deployments
