#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "json/decode.h"

// The platform's licence figures, as the runtime service reports them. Counts are signed 32-bit
// integers: a fraction or a number out of that range makes the answer undecodable.
namespace lumetra::licenses {

struct SubscriptionFigures {
  std::int32_t allowed_pipeline = 0;
  std::int32_t used_pipeline = 0;
  void Decode(json::RecordReader& reader);
};

struct RtuFigures {
  std::int32_t allowed_rtu = 0;
  std::int32_t used_rtu = 0;
  void Decode(json::RecordReader& reader);
};

struct SubscriptionEnvironment {
  SubscriptionFigures subscription;
  RtuFigures rtu;
  void Decode(json::RecordReader& reader);
};

// The subscription family (Unbundle and Subscription models): figures per environment.
struct SubscriptionModel {
  std::map<std::string, SubscriptionEnvironment> environment;
  // The entry of an environment; zeros when the answer lacks it.
  SubscriptionEnvironment Environment(const std::string& name) const;
  void Decode(json::RecordReader& reader);
};

struct CapacityEnvironment {
  std::int32_t used_pipeline = 0;
  std::int32_t licenses_deployed = 0;
  void Decode(json::RecordReader& reader);
};

// The Capacity and Pipeline models share this shape.
struct CapacityModel {
  std::map<std::string, CapacityEnvironment> environment;
  std::int32_t licenses = 0;            // contracted
  std::int32_t licenses_available = 0;  // not yet used
  CapacityEnvironment Environment(const std::string& name) const;
  void Decode(json::RecordReader& reader);
};
using PipelineBasedModel = CapacityModel;

struct LicenseResponse {
  static constexpr const char* kTypeName = "LicenseResponse";
  SubscriptionModel subscription_based_model;
  CapacityModel capacity_based_model;
  PipelineBasedModel pipeline_based_model;
  std::string plan_name;
  void Decode(json::RecordReader& reader);
};

// One project of the per-project answer, read generically (numbers as the platform's generic
// values hold them: floating point).
struct ProjectsInformation {
  std::vector<json::Json> projects;  // each an object (or null)
  void Decode(json::RecordReader& reader);
};

struct ProjectsResponse {
  static constexpr const char* kTypeName = "ProjectsResponse";
  ProjectsInformation projects_information;
  std::string plan_name;
  void Decode(json::RecordReader& reader);
};

struct PipelineDeployment {
  std::string environment;
  std::string pipeline_name;
  std::string size;
  std::int32_t replica = 0;
  std::int32_t rtu = 0;
  std::string project_name;
  std::string project_description;
  std::int32_t concurrent_execution = 0;
  std::string pipeline_version;
  void Decode(json::RecordReader& reader);
};

struct PipelineResponse {
  static constexpr const char* kTypeName = "PipelineResponse";
  std::vector<PipelineDeployment> deployments;
  void Decode(json::RecordReader& reader);
};

// One item of the realm's environment list.
struct EnvironmentName {
  static constexpr const char* kTypeName = "Environments";
  std::string name;
  void Decode(json::RecordReader& reader);
};

}  // namespace lumetra::licenses
