#include "deployments/records.h"

#include "output/json_writer.h"
#include "util/strings.h"

namespace lumetra::deployments {

void Pipeline::Decode(json::RecordReader& reader) {
  reader.Field("id", id)
      .Field("name", name)
      .Field("versionMajor", version_major)
      .Field("versionMinor", version_minor);
}

void Pipeline::WriteJson(output::JsonObjectWriter& writer) const {
  writer.Member("id", id)
      .Member("name", name)
      .Member("versionMajor", version_major)
      .Member("versionMinor", version_minor);
}

void Environment::Decode(json::RecordReader& reader) {
  reader.Field("name", name);
}

void Environment::WriteJson(output::JsonObjectWriter& writer) const {
  writer.Member("name", name);
}

void ActiveConfiguration::Decode(json::RecordReader& reader) {
  reader.Field("name", name)
      .Field("actualConsumers", actual_consumers)
      .Record("environment", environment)
      .Field("minReplicaCount", min_replica_count)
      .Field("replicaCount", replica_count);
}

void ActiveConfiguration::WriteJson(output::JsonObjectWriter& writer) const {
  writer.Member("name", name)
      .Member("actualConsumers", actual_consumers)
      .Record("environment", environment)
      .Member("minReplicaCount", min_replica_count)
      .Member("replicaCount", replica_count);
}

void DeploymentStatus::Decode(json::RecordReader& reader) {
  reader.Field("availableReplicas", available_replicas);
}

void DeploymentStatus::WriteJson(output::JsonObjectWriter& writer) const {
  writer.Member("availableReplicas", available_replicas);
}

void DeploymentElement::Decode(json::RecordReader& reader) {
  reader.Field("id", id)
      .Record("pipeline", pipeline)
      .Record("activeConfiguration", active_configuration)
      .Field("status", status)
      .Record("deploymentStatus", deployment_status)
      .Field("project", project);
}

void DeploymentElement::WriteJson(output::JsonObjectWriter& writer) const {
  writer.Member("id", id)
      .Record("pipeline", pipeline)
      .Record("activeConfiguration", active_configuration)
      .Member("status", status)
      .Record("deploymentStatus", deployment_status)
      .Member("project", project);
}

std::string SizeWord(const std::string& configuration_name) {
  return util::ToUpper(configuration_name.substr(0, configuration_name.find('-')));
}

}  // namespace lumetra::deployments
