#include "deployments/records.h"

#include "output/json_writer.h"
#include "util/strings.h"

namespace lumetra::deployments {

namespace {

// Each record's members, listed once in the platform's order: json::RecordReader reads them
// (Decode) and output::JsonObjectWriter writes them (WriteJson).

template <class Fields, class Self>
void PipelineFields(Fields& fields, Self& pipeline) {
  fields.Field("id", pipeline.id)
      .Field("name", pipeline.name)
      .Field("versionMajor", pipeline.version_major)
      .Field("versionMinor", pipeline.version_minor);
}

template <class Fields, class Self>
void EnvironmentFields(Fields& fields, Self& environment) {
  fields.Field("name", environment.name);
}

template <class Fields, class Self>
void ActiveConfigurationFields(Fields& fields, Self& config) {
  fields.Field("name", config.name)
      .Field("actualConsumers", config.actual_consumers)
      .Record("environment", config.environment)
      .Field("minReplicaCount", config.min_replica_count)
      .Field("replicaCount", config.replica_count);
}

template <class Fields, class Self>
void DeploymentStatusFields(Fields& fields, Self& status) {
  fields.Field("availableReplicas", status.available_replicas);
}

template <class Fields, class Self>
void DeploymentElementFields(Fields& fields, Self& deployment) {
  fields.Field("id", deployment.id)
      .Record("pipeline", deployment.pipeline)
      .Record("activeConfiguration", deployment.active_configuration)
      .Field("status", deployment.status)
      .Record("deploymentStatus", deployment.deployment_status)
      .Field("project", deployment.project);
}

}  // namespace

void Pipeline::Decode(json::RecordReader& reader) {
  PipelineFields(reader, *this);
}
void Pipeline::WriteJson(output::JsonObjectWriter& writer) const {
  PipelineFields(writer, *this);
}

void Environment::Decode(json::RecordReader& reader) {
  EnvironmentFields(reader, *this);
}
void Environment::WriteJson(output::JsonObjectWriter& writer) const {
  EnvironmentFields(writer, *this);
}

void ActiveConfiguration::Decode(json::RecordReader& reader) {
  ActiveConfigurationFields(reader, *this);
}
void ActiveConfiguration::WriteJson(output::JsonObjectWriter& writer) const {
  ActiveConfigurationFields(writer, *this);
}

void DeploymentStatus::Decode(json::RecordReader& reader) {
  DeploymentStatusFields(reader, *this);
}
void DeploymentStatus::WriteJson(output::JsonObjectWriter& writer) const {
  DeploymentStatusFields(writer, *this);
}

void DeploymentElement::Decode(json::RecordReader& reader) {
  DeploymentElementFields(reader, *this);
}
void DeploymentElement::WriteJson(output::JsonObjectWriter& writer) const {
  DeploymentElementFields(writer, *this);
}

std::string SizeWord(const std::string& configuration_name) {
  return util::ToUpper(configuration_name.substr(0, configuration_name.find('-')));
}

}  // namespace lumetra::deployments
