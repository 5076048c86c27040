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
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("allowedPipeline", self.allowed_pipeline)
        .Field("usedPipeline", self.used_pipeline);
  }
};

struct RtuFigures {
  std::int32_t allowed_rtu = 0;
  std::int32_t used_rtu = 0;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("allowedRtu", self.allowed_rtu).Field("usedRtu", self.used_rtu);
  }
};

struct SubscriptionEnvironment {
  SubscriptionFigures subscription;
  RtuFigures rtu;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Record("subscription", self.subscription).Record("rtu", self.rtu);
  }
};

// The subscription family (Unbundle and Subscription models): figures per environment.
struct SubscriptionModel {
  std::map<std::string, SubscriptionEnvironment> environment;
  // The entry of an environment; zeros when the answer lacks it.
  SubscriptionEnvironment Environment(const std::string& name) const;
  // Read from a document only: its member list looks members up itself.
  static void Members(json::RecordReader& reader, SubscriptionModel& self);
};

struct CapacityEnvironment {
  std::int32_t used_pipeline = 0;
  std::int32_t licenses_deployed = 0;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("usedPipeline", self.used_pipeline)
        .Field("licensesDeployed", self.licenses_deployed);
  }
};

// The Capacity and Pipeline models share this shape.
struct CapacityModel {
  std::map<std::string, CapacityEnvironment> environment;
  std::int32_t licenses = 0;            // contracted
  std::int32_t licenses_available = 0;  // not yet used
  CapacityEnvironment Environment(const std::string& name) const;
  // Read from a document only: its member list looks members up itself.
  static void Members(json::RecordReader& reader, CapacityModel& self);
};
using PipelineBasedModel = CapacityModel;

struct LicenseResponse {
  static constexpr const char* kTypeName = "LicenseResponse";
  SubscriptionModel subscription_based_model;
  CapacityModel capacity_based_model;
  PipelineBasedModel pipeline_based_model;
  std::string plan_name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Record("subscriptionBasedModel", self.subscription_based_model)
        .Record("capacityBasedModel", self.capacity_based_model)
        .Record("pipelineBasedModel", self.pipeline_based_model)
        .Field("planName", self.plan_name);
  }
};

// One project of the per-project answer, read generically (numbers as the platform's generic
// values hold them: floating point).
struct ProjectsInformation {
  std::vector<json::Json> projects;  // each an object (or null)
  // Read from a document only: its member list looks members up itself.
  static void Members(json::RecordReader& reader, ProjectsInformation& self);
};

struct ProjectsResponse {
  static constexpr const char* kTypeName = "ProjectsResponse";
  ProjectsInformation projects_information;
  std::string plan_name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Record("projectsInformation", self.projects_information)
        .Field("planName", self.plan_name);
  }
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
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("environment", self.environment)
        .Field("pipelineName", self.pipeline_name)
        .Field("size", self.size)
        .Field("replica", self.replica)
        .Field("rtu", self.rtu)
        .Field("projectName", self.project_name)
        .Field("projectDescription", self.project_description)
        .Field("concurrentExecution", self.concurrent_execution)
        .Field("pipelineVersion", self.pipeline_version);
  }
};

struct PipelineResponse {
  static constexpr const char* kTypeName = "PipelineResponse";
  std::vector<PipelineDeployment> deployments;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.List("deployments", self.deployments);
  }
};

// One item of the realm's environment list.
struct EnvironmentName {
  static constexpr const char* kTypeName = "Environments";
  std::string name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.name);
  }
};

}  // namespace lumetra::licenses
