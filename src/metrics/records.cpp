/*
 * Binds the members of the metrics records to the keys of the platform's JSON, plain values
 * through Field and nested objects through Record.
 */
#include "metrics/records.h"

namespace lumetra::metrics {

void Figures::Decode(json::RecordReader& reader) {
  reader.Field("avg", avg).Field("max", max).Field("min", min);
}

void Total::Decode(json::RecordReader& reader) {
  reader.Field("total", total);
}

void Metrics::Decode(json::RecordReader& reader) {
  // The key response_time keeps its underscore, while keys of the enclosing answer, such as
  // pipelineName, are camel case.
  reader.Record("cpu", cpu)
      .Record("memory", memory)
      .Record("response_time", response_time)
      .Record("executions", executions)
      .Record("errors", errors);
}

void MetricsResponse::Decode(json::RecordReader& reader) {
  reader.Field("realm", realm)
      .Field("environment", environment)
      .Field("pipelineName", pipeline_name)
      .Field("pipelineVersionMajor", pipeline_version_major)
      .Field("deploymentId", deployment_id)
      .Field("status", status)
      .Record("metrics", metrics);
}

}  // namespace lumetra::metrics
