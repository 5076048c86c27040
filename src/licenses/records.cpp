#include "licenses/records.h"

namespace lumetra::licenses {
namespace {

// Decodes a JSON object from name to entry into `out`. A member that is not an object (nor null)
// is a decoding failure, as for any member of the wrong type.
template <class Entry>
void DecodeEnvironments(json::RecordReader& reader, const std::string& type_name,
                        std::map<std::string, Entry>& out) {
  const json::Json* member = reader.Find("environment");
  if (member == nullptr || member->is_null()) return;
  if (!member->is_object()) {
    reader.Keep(Error("cannot decode " + std::string(json::KindName(*member)) + " into field " +
                      type_name + ".environment of type map"));
    return;
  }
  for (auto it = member->begin(); it != member->end(); ++it) {
    json::RecordReader nested(it.value(), type_name + ".environment");
    Entry entry{};
    entry.Decode(nested);
    reader.Keep(nested.error());
    out[it.key()] = entry;
  }
}

}  // namespace

void SubscriptionFigures::Decode(json::RecordReader& reader) {
  reader.Field("allowedPipeline", allowed_pipeline).Field("usedPipeline", used_pipeline);
}

void RtuFigures::Decode(json::RecordReader& reader) {
  reader.Field("allowedRtu", allowed_rtu).Field("usedRtu", used_rtu);
}

void SubscriptionEnvironment::Decode(json::RecordReader& reader) {
  reader.Record("subscription", subscription).Record("rtu", rtu);
}

SubscriptionEnvironment SubscriptionModel::Environment(const std::string& name) const {
  auto found = environment.find(name);
  return found != environment.end() ? found->second : SubscriptionEnvironment{};
}

void SubscriptionModel::Decode(json::RecordReader& reader) {
  DecodeEnvironments(reader, "SubscriptionModel", environment);
}

void CapacityEnvironment::Decode(json::RecordReader& reader) {
  reader.Field("usedPipeline", used_pipeline).Field("licensesDeployed", licenses_deployed);
}

CapacityEnvironment CapacityModel::Environment(const std::string& name) const {
  auto found = environment.find(name);
  return found != environment.end() ? found->second : CapacityEnvironment{};
}

void CapacityModel::Decode(json::RecordReader& reader) {
  DecodeEnvironments(reader, "CapacityModel", environment);
  reader.Field("licenses", licenses).Field("licensesAvailable", licenses_available);
}

void LicenseResponse::Decode(json::RecordReader& reader) {
  reader.Record("subscriptionBasedModel", subscription_based_model)
      .Record("capacityBasedModel", capacity_based_model)
      .Record("pipelineBasedModel", pipeline_based_model)
      .Field("planName", plan_name);
}

void ProjectsInformation::Decode(json::RecordReader& reader) {
  const json::Json* member = reader.Find("projects");
  if (member == nullptr || member->is_null()) return;
  if (!member->is_array()) {
    reader.Keep(Error("cannot decode " + std::string(json::KindName(*member)) +
                      " into field ProjectsInformation.projects of type array"));
    return;
  }
  projects.clear();
  for (const json::Json& project : *member) {
    if (!project.is_object() && !project.is_null()) {
      reader.Keep(Error("cannot decode " + std::string(json::KindName(project)) +
                        " into field ProjectsInformation.projects of type map"));
      return;
    }
    projects.push_back(project);
  }
}

void ProjectsResponse::Decode(json::RecordReader& reader) {
  reader.Record("projectsInformation", projects_information).Field("planName", plan_name);
}

void PipelineDeployment::Decode(json::RecordReader& reader) {
  reader.Field("environment", environment)
      .Field("pipelineName", pipeline_name)
      .Field("size", size)
      .Field("replica", replica)
      .Field("rtu", rtu)
      .Field("projectName", project_name)
      .Field("projectDescription", project_description)
      .Field("concurrentExecution", concurrent_execution)
      .Field("pipelineVersion", pipeline_version);
}

void PipelineResponse::Decode(json::RecordReader& reader) {
  reader.List("deployments", deployments);
}

void EnvironmentName::Decode(json::RecordReader& reader) {
  reader.Field("name", name);
}

}  // namespace lumetra::licenses
