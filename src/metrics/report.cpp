/*
 * Fetches the current metrics of one pipeline and prints them as a one-row table or as JSON.
 * GetMetrics drives the rest: it settles the window first, so that a refused date costs no
 * request, then sends MetricsRequest and either prints the body generically or decodes it for
 * MetricsRow. The row, the headers and the placeholders share column keys such as CpuAvg, so a
 * renamed key has to change in all of them.
 */
#include "metrics/report.h"

#include <ostream>

#include "app/run_ended.h"
#include "deployments/status.h"
#include "platform/request.h"

namespace lumetra::metrics {

// Without a dot, find gives npos and substr returns the whole text, so "3" stays "3".
std::string VersionMajor(const std::string& pipeline_version) {
  return pipeline_version.substr(0, pipeline_version.find('.'));
}

platform::ApiRequest MetricsRequest(const Context& ctx, const MetricsQuery& query,
                                    const TimeWindow& window) {
  // The window goes out as whole seconds: the default one, 7 days and 1 minute, has its start and
  // end 604860 apart.
  return {"GET",
          platform::RuntimePath(ctx.credentials().realm, {"metrics", "current"}),
          {{"pipelineName", query.pipeline_name},
           {"pipelineVersionMajor", VersionMajor(query.pipeline_version)},
           {"environment", query.environment},
           {"start", std::to_string(EpochSeconds(window.start))},
           {"end", std::to_string(EpochSeconds(window.end))}}};
}

output::Headers MetricsHeaders() {
  return {
      {{"PipelineName", "NAME"}},
      {{"DeploymentId", "DEPLOYMENT-ID"}},
      {{"PipelineVersionMajor", "VERSION"}},
      {{"Status", "STATUS"}},
      {{"CpuAvg", "CPU AVG"}},
      {{"CpuMin", "CPU MIN"}},
      {{"CpuMax", "CPU MAX"}},
      {{"MemoryAvg", "MEM AVG"}},
      {{"MemoryMin", "MEM MIN"}},
      {{"MemoryMax", "MEM MAX"}},
      {{"Executions", "EXECUTIONS"}},
      {{"Errors", "ERRORS"}},
      {{"ResponseTimeAvg", "RESPONSE TIME"}},
  };
}

output::Headers MetricsPlaceholders() {
  return {
      {{"DeploymentId", "n/a"}}, {{"CpuAvg", "n/a"}},    {{"CpuMin", "n/a"}},
      {{"CpuMax", "n/a"}},       {{"MemoryAvg", "n/a"}}, {{"MemoryMin", "n/a"}},
      {{"MemoryMax", "n/a"}},
  };
}

output::Value MetricsRow(const MetricsResponse& response) {
  const Metrics& m = response.metrics;
  // The two totals become text here, while the major version stays an integer.
  return {
      {"PipelineName", response.pipeline_name},
      {"DeploymentId", response.deployment_id},
      {"PipelineVersionMajor", response.pipeline_version_major},
      {"Status", deployments::StatusLabel(response.status)},
      {"CpuAvg", m.cpu.avg},
      {"CpuMin", m.cpu.min},
      {"CpuMax", m.cpu.max},
      {"MemoryAvg", m.memory.avg},
      {"MemoryMin", m.memory.min},
      {"MemoryMax", m.memory.max},
      {"Executions", std::to_string(m.executions.total)},
      {"Errors", std::to_string(m.errors.total)},
      {"ResponseTimeAvg", m.response_time.avg},
  };
}

void GetMetrics(Context& ctx, const MetricsQuery& query) {
  // One reading of the clock for both the window and its check.
  const dates::TimePoint now = ctx.now();
  Result<TimeWindow> window = parseDate(now, query.from, query.to, query.relative_date);
  if (!window) {
    ctx.out << window.error().message() << "\n";
    return;
  }
  // validateDate may pull the window's end back to now, and the request below is built from that
  // changed window.
  if (MaybeError refused = validateDate(now, *window)) {
    ctx.out << refused->message() << "\n";
    return;
  }

  Result<std::string> body = platform::Send(ctx, MetricsRequest(ctx, query, *window));
  OrEnd(ctx, body, 1);
  // JSON output skips MetricsResponse, so what is printed is not limited to the members that
  // record names.
  if (query.as_json) {
    Result<json::Json> generic = json::ParseGeneric(*body);
    OrEnd(ctx, generic, "Error parsing JSON: ", 1);
    (void)output::PrintJson(ctx.out, *generic);
    return;
  }
  Result<MetricsResponse> response =
      json::DecodeRecord<MetricsResponse>(*body, MetricsResponse::kTypeName);
  if (!response) {
    ctx.out << "Error parsing JSON: " << response.error().message() << "\n";
    return;
  }
  (void)output::PrintValues(ctx.out, MetricsHeaders(), MetricsRow(*response), MetricsPlaceholders(),
                            false);
}

}  // namespace lumetra::metrics
