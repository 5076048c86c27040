/*
 * Fetches one deployment by ID or a realm's filtered list and prints it as a table or as JSON. A
 * single record is decoded whole and printed as a list of one; a list answer is streamed, each
 * record going straight into the table or the JSON printer. Both ways share the same row builder
 * and print only after decoding has succeeded, so a parse error leaves no partial output. In table
 * mode the label and replicas text of the last row are returned to the caller.
 */
#include "deployments/listing.h"

#include <ostream>

#include "app/run_ended.h"
#include "deployments/status.h"
#include "output/table.h"
#include "platform/request.h"

namespace lumetra::deployments {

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
  // Without a "/" find gives npos and the whole text is kept. "1/2" gives "1"; an empty text or
  // "/2" gives nothing and becomes "0" below.
  std::string running = available.substr(0, available.find('/'));
  if (running.empty()) running = "0";
  const ActiveConfiguration& config = deployment.active_configuration;
  // An unset minimum falls back to the replica count, so "1/2" with a count of 2 shows "1/2/2"; a
  // minimum set to 0 stays 0.
  const std::int64_t minimum = config.min_replica_count.value_or(config.replica_count);
  return running + "/" + std::to_string(minimum) + "/" + std::to_string(config.replica_count);
}

// Cells follow the header order by position. An eleventh value would not compile, but a forgotten
// one would silently leave the last cell empty.
std::array<std::string, 10> DeploymentCells(const DeploymentElement& deployment) {
  const Pipeline& pipeline = deployment.pipeline;
  const ActiveConfiguration& config = deployment.active_configuration;
  return {pipeline.id,
          pipeline.name,
          deployment.id,
          std::to_string(pipeline.version_major) + "." + std::to_string(pipeline.version_minor),
          StatusLabel(deployment.status),
          ReplicasCell(deployment),
          std::to_string(config.actual_consumers),
          SizeWord(config.name),
          config.environment.name,
          deployment.project};
}

void AddDeploymentRow(output::Table& table, const DeploymentElement& deployment) {
  for (const std::string& cell : DeploymentCells(deployment)) table.AddText(cell);
  table.EndRow();
}

ListingResult formatAndPrintDeployments(Context& ctx, const Deployment& deployments, bool as_json) {
  if (as_json) {
    output::JsonListPrinter printer;
    for (const DeploymentElement& deployment : deployments) printer.Add(deployment);
    printer.Print(ctx.out);
    return {};
  }
  output::Table table(DeploymentHeaders(), {});
  for (const DeploymentElement& deployment : deployments) AddDeploymentRow(table, deployment);
  (void)table.Print(ctx.out);
  // back() must not be called on an empty vector; an empty list has printed a table without rows
  // by now.
  if (deployments.empty()) return {};
  const DeploymentElement& last = deployments.back();
  return {StatusLabel(last.status), last.deployment_status.available_replicas};
}

namespace {

// The realm's deployments, read record by record straight into the table (or the JSON list),
// so that neither the records nor a document of the answer are held whole.
ListingResult PrintDeploymentList(Context& ctx, std::string body, bool as_json) {
  // Rows and JSON items only collect here until the whole answer is decoded.
  output::JsonListPrinter printer;
  output::Table table(DeploymentHeaders(), {});
  ListingResult last;
  bool any = false;
  MaybeError error = json::DecodeEach<DeploymentElement>(
      body, DeploymentElement::kTypeName,
      [&](DeploymentElement&& deployment) {
        any = true;
        if (as_json) {
          printer.Add(deployment);
          return;
        }
        AddDeploymentRow(table, deployment);
        // The row must be added first, because this moves the replicas text out of the record.
        // Each record overwrites `last`, so the final one remains.
        last = {StatusLabel(deployment.status),
                std::move(deployment.deployment_status.available_replicas)};
      },
      [&] {
        // `last` needs no reset: either a later record overwrites it, or `any` stays false and the
        // run ends below.
        any = false;
        printer.Clear();
        table = output::Table(DeploymentHeaders(), {});
      });
  OrEnd(ctx, error, "Error parsing response: ", 1);
  // This also holds in JSON mode, where an empty list gives the message and not an empty JSON
  // list.
  if (!any) EndWith(ctx, "No resources found.", 0);
  std::string().swap(body);  // the answer is no longer needed while the output is written
  if (as_json) {
    printer.Print(ctx.out);
    return {};
  }
  (void)table.Print(ctx.out);
  return last;
}

}  // namespace

ListingResult GetDeployment(Context& ctx, const DeploymentQuery& query, bool as_json) {
  const std::string& chosen = query.realm.empty() ? ctx.credentials().realm : query.realm;
  platform::QueryPairs pairs;
  if (!query.environment.empty()) pairs.emplace_back("environment", query.environment);

  // An ID wins over the other filters: only the environment is in `pairs` by now, so project,
  // pipeline and status are not sent.
  if (!query.deployment_id.empty()) {
    Result<std::string> body = platform::Send(
        ctx, {"GET", platform::RuntimePath(chosen, {"deployments", query.deployment_id}), pairs});
    OrEnd(ctx, body, "Error fetching deployment: ", 1);
    Result<DeploymentElement> deployment =
        json::DecodeRecord<DeploymentElement>(*body, DeploymentElement::kTypeName);
    OrEnd(ctx, deployment, "Error parsing response: ", 1);
    return formatAndPrintDeployments(ctx, Deployment{*deployment}, as_json);
  }

  if (!query.project_name.empty()) pairs.emplace_back("projectName", query.project_name);
  if (!query.pipeline_name.empty()) pairs.emplace_back("pipelineName", query.pipeline_name);
  if (!query.status_key.empty()) pairs.emplace_back("status", query.status_key);
  Result<std::string> body =
      platform::Send(ctx, {"GET", platform::RuntimePath(chosen, {"deployments"}), pairs});
  OrEnd(ctx, body, "Error fetching deployments: ", 1);
  return PrintDeploymentList(ctx, std::move(body).value(), as_json);
}

}  // namespace lumetra::deployments
