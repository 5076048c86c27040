#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/decode.h"

namespace lumetra::output {
class JsonObjectWriter;
}  // namespace lumetra::output

namespace lumetra::deployments {

// Each record's members, listed once in the platform's order: json's visitors read them and
// output::JsonObjectWriter writes them (WriteJson).

// The deployed pipeline as the runtime describes it.
struct Pipeline {
  std::string id;
  std::string name;
  std::int64_t version_major = 0;
  std::int64_t version_minor = 0;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("id", self.id)
        .Field("name", self.name)
        .Field("versionMajor", self.version_major)
        .Field("versionMinor", self.version_minor);
  }
  void WriteJson(output::JsonObjectWriter& writer) const;
};

struct Environment {
  std::string name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.name);
  }
  void WriteJson(output::JsonObjectWriter& writer) const;
};

struct ActiveConfiguration {
  std::string name;  // size configuration; the part before the first "-" is the size word
  std::int64_t actual_consumers = 0;
  Environment environment;
  std::optional<std::int64_t> min_replica_count;  // absent or null: not set
  std::int64_t replica_count = 0;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.name)
        .Field("actualConsumers", self.actual_consumers)
        .Record("environment", self.environment)
        .Field("minReplicaCount", self.min_replica_count)
        .Field("replicaCount", self.replica_count);
  }
  void WriteJson(output::JsonObjectWriter& writer) const;
};

struct DeploymentStatus {
  std::string available_replicas;  // "available/desired", such as 1/2
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("availableReplicas", self.available_replicas);
  }
  void WriteJson(output::JsonObjectWriter& writer) const;
};

// One deployment.
struct DeploymentElement {
  static constexpr const char* kTypeName = "DeploymentElement";
  std::string id;
  Pipeline pipeline;
  ActiveConfiguration active_configuration;
  std::string status;  // platform status key, see StatusAvailable
  DeploymentStatus deployment_status;
  std::string project;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("id", self.id)
        .Record("pipeline", self.pipeline)
        .Record("activeConfiguration", self.active_configuration)
        .Field("status", self.status)
        .Record("deploymentStatus", self.deployment_status)
        .Field("project", self.project);
  }
  void WriteJson(output::JsonObjectWriter& writer) const;
};

using Deployment = std::vector<DeploymentElement>;

// The part of a size configuration's name before its first "-", in upper case.
std::string SizeWord(const std::string& configuration_name);

}  // namespace lumetra::deployments
