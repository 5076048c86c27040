/*
 * Validates a pipeline, writes its settings for an environment and deploys it, then waits for the
 * outcome if asked to. CreateDeployment drives the sequence; the other functions are helpers that
 * send nothing and just read answers, pick defaults or build text and request bodies. Validation
 * comes before the first PUT, and the replica and consumer settings are written before the POST
 * that deploys. Nothing here undoes those settings when a later step fails. A failed size lookup
 * or consumer update ends the run with status 0, a failed validation, replica update or deployment
 * with 1.
 */
#include "deployments/create.h"

#include <ostream>

#include "app/run_ended.h"
#include "deployments/records.h"
#include "deployments/replicas.h"
#include "deployments/wait.h"
#include "output/json_writer.h"
#include "platform/request.h"
#include "util/strings.h"

namespace lumetra::deployments {
std::string ValidationFindingsText(const ValidationResponse& response) {
  std::string text = "Pipeline Validation Failed:\n";
  for (const Analysis& finding : response.analysis) {
    // Platform text: its control characters are shown as escapes, never sent to the terminal.
    text += "• " + util::EscapeControls(finding.code) + ": " +
            util::EscapeControls(finding.message) + "\n";
    for (const ErrorDetail& detail : finding.details) {
      // Details of other levels are left out, but the finding they belong to still has its line.
      if (detail.level != "ERROR") continue;
      text += "  - " + util::EscapeControls(detail.code) + ": " +
              util::EscapeControls(detail.message) + "\n";
    }
  }
  return text;
}

// Malformed input is not an error here: an answer that is not a JSON array gives an empty list,
// and items that are not objects are skipped.
ConfigurationSize DecodeConfigurationSizes(const std::string& body) {
  ConfigurationSize sizes;
  Result<json::Json> parsed = json::Parse(body);
  if (!parsed || !parsed->is_array()) return sizes;
  for (const json::Json& item : *parsed) {
    if (!item.is_object()) continue;
    json::RecordReader reader(item, "ConfigurationSizeElement");
    ConfigurationSizeElement element;
    ConfigurationSizeElement::Members(reader, element);  // a member of the wrong type stays empty
    sizes.push_back(std::move(element));
  }
  return sizes;
}

std::string RuntimeConfigurationId(const ConfigurationSize& sizes, const std::string& size) {
  std::string id;
  for (const ConfigurationSizeElement& element : sizes) {
    // The loop does not stop at a match, so the last of several elements with the same size word
    // wins. Without a match the ID stays empty.
    if (SizeWord(element.name) == size) id = element.id;
  }
  return id;
}

// The size words match exactly and in upper case; "small" or an empty size falls through to "0".
std::string DefaultConsumers(const std::string& size) {
  if (size == "SMALL") return "10";
  if (size == "MEDIUM") return "20";
  if (size == "LARGE") return "40";
  return "0";
}

// A fixed count overrides the range: replicas "3" sets both members to "3". Otherwise a minimum of
// "1" and a maximum of "5" give minReplicaCount "1" and replicaCount "5", so replicaCount carries
// the maximum. The counts are written as JSON strings.
std::string ReplicaSettingsBody(const std::string& replicas, const std::string& min_replicas,
                                const std::string& max_replicas) {
  json::OrderedJson body = json::OrderedJson::object();
  body["minReplicaCount"] = replicas.empty() ? min_replicas : replicas;
  body["replicaCount"] = replicas.empty() ? max_replicas : replicas;
  return output::WriteJson(body, output::JsonLayout::kCompact);
}

std::string DeployBody(const std::string& pipeline_id, const std::string& runtime_configuration_id,
                       const std::string& instance_name) {
  json::OrderedJson body = json::OrderedJson::object();
  body["pipelineId"] = pipeline_id;
  body["runtimeConfigurationId"] = runtime_configuration_id;
  // Without an instance name the member is left out, not sent empty.
  if (!instance_name.empty()) body["replicaInstanceName"] = instance_name;
  return output::WriteJson(body, output::JsonLayout::kCompact);
}

void CreateDeployment(Context& ctx, CreateDeploymentOptions options) {
  checkIfReplicasConfigsAreValid(ctx, options.replicas, options.min_replicas, options.max_replicas);

  const std::string realm = options.realm.empty() ? ctx.credentials().realm : options.realm;
  // These references point into `options`, which is taken by value and lives until the function
  // returns.
  const std::string& pipeline = options.pipeline_id;
  const std::string& environment = options.environment;

  Result<ValidationResponse> validation = platform::FetchAndParseResponse<ValidationResponse>(
      ctx, {"GET",
            platform::DesignPath(realm, {"pipelines", pipeline, "check"}),
            {{"environment", environment}, {"context", "deploy"}}});
  OrEnd(ctx, validation, 1);
  // Findings come in an answer that itself succeeded, so OrEnd does not catch them. Ending here
  // leaves the replica and consumer settings as they were.
  if (validation->has_analysis) {
    ctx.out << ValidationFindingsText(*validation);
    EndRun(1);
  }

  Result<std::string> sizes = platform::Send(
      ctx, {"GET",
            platform::DesignPath(realm, {"pipelines", pipeline, "configurations", "environment"}),
            {{"environment", environment}}});
  OrEnd(ctx, sizes, 0);
  const std::string runtime_configuration_id =
      RuntimeConfigurationId(DecodeConfigurationSizes(*sizes), options.size);

  // An explicit count wins over the default for the size. The value becomes a path segment below,
  // and DefaultConsumers keeps it from being empty.
  const std::string consumers =
      options.consumers.empty() ? DefaultConsumers(options.size) : options.consumers;

  Result<std::string> replicas = platform::Send(
      ctx, {"PUT",
            platform::DesignPath(realm, {"pipelines", pipeline, "configurations", "replicas"}),
            {{"environment", environment}},
            ReplicaSettingsBody(options.replicas, options.min_replicas, options.max_replicas)});
  OrEnd(ctx, replicas, 1);

  Result<std::string> consumers_answer = platform::Send(
      ctx, {"PUT",
            platform::DesignPath(
                realm, {"pipelines", pipeline, "configurations", "actualConsumers", consumers}),
            {{"environment", environment}}});
  OrEnd(ctx, consumers_answer, 0);

  Result<std::string> deployed = platform::Send(
      ctx, {"POST",
            platform::RuntimePath(realm, {"deployments"}),
            {{"environment", environment}, {"forceDeploy", options.redeploy ? "true" : "false"}},
            DeployBody(options.pipeline_id, runtime_configuration_id, options.instance_name)});
  // Handled without OrEnd because one kind of error gets a hint about `--redeploy`, the option
  // that sets forceDeploy to "true". Both paths end the run, so `*deployed` holds an answer
  // afterwards.
  if (!deployed) {
    if (deployed.error().Is(ErrorKind::kDeployingToController)) {
      EndWith(ctx, deployed.error().message() + ":\n- Retry using the `--redeploy` flag", 1);
    }
    EndWith(ctx, deployed.error().message(), 1);
  }

  // The decoding result is ignored: the platform has accepted the deployment by now, and its
  // fields matter only for waiting, where an empty ID is caught.
  DeploymentElement deployment;
  (void)json::DecodeRecordPartial(*deployed, DeploymentElement::kTypeName, deployment);

  if (!options.wait) {
    ctx.out << "Deployment created\n";
    return;
  }
  if (deployment.id.empty()) {
    // Polling without an ID would list the whole environment and judge its last deployment,
    // which may be another one: never report that as this deployment's outcome.
    EndWith(
        ctx,
        "Deployment created, but the platform's answer does not name its ID: cannot wait for it",
        1);
  }
  WaitForDeployment(ctx, options.realm, options.environment, deployment.id);
}

}  // namespace lumetra::deployments
