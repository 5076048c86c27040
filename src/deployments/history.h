#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.h"
#include "deployments/records.h"
#include "json/decode.h"
#include "output/printer.h"
#include "output/table.h"

namespace lumetra::deployments {

struct RuntimeConfigurationElement {
  std::int64_t actual_consumers = 0;
  std::int64_t replica_count = 0;
  std::string name;  // size configuration; the part before the first "-" is the size word
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("actualConsumers", self.actual_consumers)
        .Field("replicaCount", self.replica_count)
        .Field("name", self.name);
  }
};

struct StatusDeployElement {
  std::string label;  // a platform status key
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("label", self.label);
  }
};

struct DeployedByElement {
  std::string email;
  std::string name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("email", self.email).Field("name", self.name);
  }
};

struct ProjectElement {
  std::string name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.name);
  }
};

// One entry of the deployment history.
struct DeploymentHistoryElement {
  std::string id;  // what a restore takes
  Pipeline pipeline;
  RuntimeConfigurationElement runtime_configuration;
  std::vector<StatusDeployElement> status;  // the first one is shown
  std::int64_t deployed_at = 0;             // milliseconds since the epoch
  DeployedByElement deployed_by;
  Environment environment;
  ProjectElement project;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("id", self.id)
        .Record("pipeline", self.pipeline)
        .Record("runtimeConfiguration", self.runtime_configuration)
        .List("status", self.status)
        .Field("deployedAt", self.deployed_at)
        .Record("deployedBy", self.deployed_by)
        .Record("environment", self.environment)
        .Record("project", self.project);
  }
};

// One page of the deployment history.
struct HistoryElement {
  static constexpr const char* kTypeName = "HistoryElement";
  std::int64_t total_elements = 0;
  std::int64_t number = 0;
  std::int64_t total_pages = 0;
  bool last = false;
  std::vector<DeploymentHistoryElement> content;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("totalElements", self.total_elements)
        .Field("number", self.number)
        .Field("totalPages", self.total_pages)
        .Field("last", self.last)
        .List("content", self.content);
  }
};

// The eleven table columns and one row per entry (integer cells print "-" for 0).
output::Headers HistoryHeaders();
// One table row of an entry, in the columns of HistoryHeaders (empty texts and counts of 0
// show "-").
void AddHistoryRow(output::Table& table, const DeploymentHistoryElement& entry);

// Reads a history page, turning each entry into its row of `table` (built with HistoryHeaders)
// as soon as it is read, so that the entries are never held; returns the page without them.
// Errors are not reported: beside a type mismatch what decoded is kept (the entry with the
// mismatch included); a text that is not JSON gives an empty page and no rows.
HistoryElement DecodeHistoryRows(std::string_view body, output::Table& table);

// Fetches and prints one page (one-based) of the production history of a pipeline's major
// version in the current realm. A failed request prints its message and ends with status 0.
void GetHistoryDeployment(Context& ctx, const std::string& pipeline_name,
                          std::int64_t major_version, std::int64_t page, std::int64_t size,
                          bool as_json);

}  // namespace lumetra::deployments
