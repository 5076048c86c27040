/*
 * Holds one metrics answer as plain structs, from MetricsResponse down through Metrics to the
 * usage figures and counts. Each struct lists its JSON keys once in a static Members template,
 * which passes each member by reference to whatever visitor it is given. Self is deduced, so the
 * same list works on a const record as well as on one being filled.
 */
#pragma once

#include <cstdint>
#include <string>

#include "json/decode.h"

// The platform's current metrics of one deployed pipeline. Figures are the texts the platform
// sends; the program neither parses nor converts them.
namespace lumetra::metrics {

struct Figures {
  std::string avg;
  std::string max;
  std::string min;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("avg", self.avg).Field("max", self.max).Field("min", self.min);
  }
};

struct Total {
  // Zero until a value is decoded, so a count is never indeterminate.
  std::int64_t total = 0;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("total", self.total);
  }
};

struct Metrics {
  Figures cpu;
  Figures memory;
  Figures response_time;
  Total executions;
  Total errors;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Record("cpu", self.cpu)
        .Record("memory", self.memory)
        .Record("response_time", self.response_time)
        .Record("executions", self.executions)
        .Record("errors", self.errors);
  }
};

struct MetricsResponse {
  static constexpr const char* kTypeName = "MetricsResponse";
  std::string realm;
  std::string environment;
  std::string pipeline_name;
  // An integer here, although MetricsRequest sends the major version as text cut from the full
  // version.
  std::int64_t pipeline_version_major = 0;
  std::string deployment_id;
  std::string status;  // deployment status key
  Metrics metrics;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("realm", self.realm)
        .Field("environment", self.environment)
        .Field("pipelineName", self.pipeline_name)
        .Field("pipelineVersionMajor", self.pipeline_version_major)
        .Field("deploymentId", self.deployment_id)
        .Field("status", self.status)
        .Record("metrics", self.metrics);
  }
};

}  // namespace lumetra::metrics
