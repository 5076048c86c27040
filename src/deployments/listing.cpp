#include "deployments/listing.h"

#include <map>
#include <ostream>

#include "deployments/status.h"
#include "platform/request.h"
#include "util/run_ended.h"

namespace lumetra::deployments {

std::optional<std::string> StatusFilterKey(const std::string& label) {
  static const std::map<std::string, std::string, std::less<>> keys = {
      {"Deployed", "SERVICE_ACTIVE"}, {"Error", "SERVICE_ERROR"},
      {"Deleting", "DELETING"},       {"Redeploy", "REDEPLOY"},
      {"Starting", "STARTING"},       {"Degraded", "SERVICE_ACTIVE_BUT_DEGRADED"},
  };
  auto found = keys.find(label);
  if (found == keys.end()) return std::nullopt;
  return found->second;
}

output::Headers DeploymentHeaders() {
  return {
      {{"PipelineId", "PIPELINE-ID"}},
      {{"Name", "NAME"}},
      {{"DeploymentId", "DEPLOYMENT-ID"}},
      {{"Version", "VERSION"}},
      {{"Status", "STATUS"}},
      {{"Replicas", "REPLICAS (RUN/MIN/MAX)"}},
      {{"Consumers", "CONSUMERS"}},
      {{"Size", "SIZE"}},
      {{"Environment", "ENVIRONMENT"}},
      {{"Project", "PROJECT"}},
  };
}

std::string ReplicasCell(const DeploymentElement& deployment) {
  const std::string& available = deployment.deployment_status.available_replicas;
  std::string running = available.substr(0, available.find('/'));
  if (running.empty()) running = "0";
  const ActiveConfiguration& config = deployment.active_configuration;
  const std::int64_t minimum = config.min_replica_count.value_or(config.replica_count);
  return running + "/" + std::to_string(minimum) + "/" + std::to_string(config.replica_count);
}

output::Value DeploymentRow(const DeploymentElement& deployment) {
  const Pipeline& pipeline = deployment.pipeline;
  const ActiveConfiguration& config = deployment.active_configuration;
  return {
      {"PipelineId", pipeline.id},
      {"Name", pipeline.name},
      {"DeploymentId", deployment.id},
      {"Version",
       std::to_string(pipeline.version_major) + "." + std::to_string(pipeline.version_minor)},
      {"Status", StatusLabel(deployment.status)},
      {"Replicas", ReplicasCell(deployment)},
      {"Consumers", std::to_string(config.actual_consumers)},
      {"Size", SizeWord(config.name)},
      {"Environment", config.environment.name},
      {"Project", deployment.project},
  };
}

ListingResult formatAndPrintDeployments(Context& ctx, const Deployment& deployments, bool as_json) {
  if (as_json) {
    json::OrderedJson list = json::OrderedJson::array();
    for (const DeploymentElement& deployment : deployments) list.push_back(deployment.ToJson());
    (void)output::PrintJson(ctx.out, list);
    return {};
  }
  output::Values rows;
  for (const DeploymentElement& deployment : deployments) rows.push_back(DeploymentRow(deployment));
  (void)output::PrintValues(ctx.out, DeploymentHeaders(), rows, {}, false);
  if (deployments.empty()) return {};
  const DeploymentElement& last = deployments.back();
  return {StatusLabel(last.status), last.deployment_status.available_replicas};
}

ListingResult GetDeployment(Context& ctx, const std::string& pipeline_name,
                            const std::string& realm, const std::string& environment,
                            const std::string& deployment_id, const std::string& project_name,
                            const std::string& status_key, bool as_json) {
  const std::string& chosen = realm.empty() ? ctx.credentials.realm : realm;
  platform::QueryPairs pairs;
  if (!environment.empty()) pairs.emplace_back("environment", environment);

  if (!deployment_id.empty()) {
    Result<std::string> body = platform::Send(
        ctx, {"GET", platform::RuntimePath(chosen, {"deployments", deployment_id}), pairs});
    if (!body) {
      ctx.out << "Error fetching deployment: " << body.error().message() << "\n";
      EndRun(1);
    }
    Result<DeploymentElement> deployment =
        json::DecodeRecord<DeploymentElement>(*body, DeploymentElement::kTypeName);
    if (!deployment) {
      ctx.out << "Error parsing response: " << deployment.error().message() << "\n";
      EndRun(1);
    }
    return formatAndPrintDeployments(ctx, Deployment{*deployment}, as_json);
  }

  if (!project_name.empty()) pairs.emplace_back("projectName", project_name);
  if (!pipeline_name.empty()) pairs.emplace_back("pipelineName", pipeline_name);
  if (!status_key.empty()) pairs.emplace_back("status", status_key);
  Result<std::string> body =
      platform::Send(ctx, {"GET", platform::RuntimePath(chosen, {"deployments"}), pairs});
  if (!body) {
    ctx.out << "Error fetching deployments: " << body.error().message() << "\n";
    EndRun(1);
  }
  Result<Deployment> deployments =
      json::DecodeList<DeploymentElement>(*body, DeploymentElement::kTypeName);
  if (!deployments) {
    ctx.out << "Error parsing response: " << deployments.error().message() << "\n";
    EndRun(1);
  }
  if (deployments->empty()) {
    ctx.out << "No resources found.\n";
    EndRun(0);
  }
  return formatAndPrintDeployments(ctx, *deployments, as_json);
}

}  // namespace lumetra::deployments
