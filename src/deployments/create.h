#pragma once

#include <string>
#include <vector>

#include "app/context.h"
#include "json/decode.h"

namespace lumetra::deployments {

// One detail of a pre-deploy finding; only those of level "ERROR" are shown.
struct ErrorDetail {
  std::string level;
  std::string code;
  std::string message;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("level", self.level).Field("code", self.code).Field("message", self.message);
  }
};

// One finding of the pre-deploy check.
struct Analysis {
  std::string code;
  std::string message;
  std::vector<ErrorDetail> details;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("code", self.code).Field("message", self.message).List("details", self.details);
  }
};

// The answer of the pre-deploy check; HasAnalysis is true when it found problems.
struct ValidationResponse {
  static constexpr const char* kTypeName = "ValidationResponse";
  bool has_analysis = false;
  std::vector<Analysis> analysis;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("hasAnalysis", self.has_analysis).List("analysis", self.analysis);
  }
};

// One size configuration offered for a pipeline in an environment.
struct ConfigurationSizeElement {
  std::string id;
  std::string name;  // the part before the first "-" is the size word, such as small
  std::string description;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("id", self.id).Field("name", self.name).Field("description", self.description);
  }
};

using ConfigurationSize = std::vector<ConfigurationSizeElement>;

struct CreateDeploymentOptions {
  std::string realm;  // empty: the current realm
  std::string pipeline_id;
  std::string environment;
  std::string instance_name;
  std::string size;  // already upper case
  std::string consumers;
  std::string replicas;
  std::string min_replicas;
  std::string max_replicas;
  bool redeploy = false;
  bool wait = false;
};

// Checks the replica options, validates the pipeline, stores its size, replicas and consumers and
// deploys it; with `wait`, polls the new deployment until it ends. Prints the outcome and ends the
// run itself on every failure and on every end of the wait.
void CreateDeployment(Context& ctx, CreateDeploymentOptions options);

// Pieces of the creation, open for tests.
// The findings block of a pre-deploy answer with problems.
std::string ValidationFindingsText(const ValidationResponse& response);
// Size configurations from the platform's answer; parts that do not decode are left out.
ConfigurationSize DecodeConfigurationSizes(const std::string& body);
// The ID of the last configuration whose size word equals `size`, or empty.
std::string RuntimeConfigurationId(const ConfigurationSize& sizes, const std::string& size);
// The consumers of a size when none are given: SMALL 10, MEDIUM 20, LARGE 40, others 0.
std::string DefaultConsumers(const std::string& size);
std::string ReplicaSettingsBody(const std::string& replicas, const std::string& min_replicas,
                                const std::string& max_replicas);
std::string DeployBody(const std::string& pipeline_id, const std::string& runtime_configuration_id,
                       const std::string& instance_name);

}  // namespace lumetra::deployments
