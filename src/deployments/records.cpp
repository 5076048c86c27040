#include "deployments/records.h"

#include "util/strings.h"

namespace lumetra::deployments {

void Pipeline::Decode(json::RecordReader& reader) {
  reader.Field("id", id)
      .Field("name", name)
      .Field("versionMajor", version_major)
      .Field("versionMinor", version_minor);
}

json::OrderedJson Pipeline::ToJson() const {
  json::OrderedJson out = json::OrderedJson::object();
  out["id"] = id;
  out["name"] = name;
  out["versionMajor"] = version_major;
  out["versionMinor"] = version_minor;
  return out;
}

void Environment::Decode(json::RecordReader& reader) {
  reader.Field("name", name);
}

json::OrderedJson Environment::ToJson() const {
  json::OrderedJson out = json::OrderedJson::object();
  out["name"] = name;
  return out;
}

void ActiveConfiguration::Decode(json::RecordReader& reader) {
  reader.Field("name", name)
      .Field("actualConsumers", actual_consumers)
      .Record("environment", environment)
      .Field("minReplicaCount", min_replica_count)
      .Field("replicaCount", replica_count);
}

json::OrderedJson ActiveConfiguration::ToJson() const {
  json::OrderedJson out = json::OrderedJson::object();
  out["name"] = name;
  out["actualConsumers"] = actual_consumers;
  out["environment"] = environment.ToJson();
  out["minReplicaCount"] =
      min_replica_count ? json::OrderedJson(*min_replica_count) : json::OrderedJson(nullptr);
  out["replicaCount"] = replica_count;
  return out;
}

void DeploymentStatus::Decode(json::RecordReader& reader) {
  reader.Field("availableReplicas", available_replicas);
}

json::OrderedJson DeploymentStatus::ToJson() const {
  json::OrderedJson out = json::OrderedJson::object();
  out["availableReplicas"] = available_replicas;
  return out;
}

void DeploymentElement::Decode(json::RecordReader& reader) {
  reader.Field("id", id)
      .Record("pipeline", pipeline)
      .Record("activeConfiguration", active_configuration)
      .Field("status", status)
      .Record("deploymentStatus", deployment_status)
      .Field("project", project);
}

json::OrderedJson DeploymentElement::ToJson() const {
  json::OrderedJson out = json::OrderedJson::object();
  out["id"] = id;
  out["pipeline"] = pipeline.ToJson();
  out["activeConfiguration"] = active_configuration.ToJson();
  out["status"] = status;
  out["deploymentStatus"] = deployment_status.ToJson();
  out["project"] = project;
  return out;
}

std::string SizeWord(const std::string& configuration_name) {
  return util::ToUpper(configuration_name.substr(0, configuration_name.find('-')));
}

}  // namespace lumetra::deployments
