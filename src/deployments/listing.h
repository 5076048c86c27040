#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/context.h"
#include "deployments/records.h"
#include "output/printer.h"
#include "output/table.h"

namespace lumetra::deployments {

// What a printed table shows of its last deployment: the status label and the available-replicas
// text (both empty in JSON mode).
struct ListingResult {
  std::string label;
  std::string available_replicas;
};

// The ten table columns and one row per deployment, all cells texts.
output::Headers DeploymentHeaders();
// The cells of a deployment's row, in the columns of DeploymentHeaders ("" shows "-").
std::array<std::string, 10> DeploymentCells(const DeploymentElement& deployment);
// One table row of a deployment.
void AddDeploymentRow(output::Table& table, const DeploymentElement& deployment);
// "running/minimum/maximum" of a deployment.
std::string ReplicasCell(const DeploymentElement& deployment);

// Which deployments `get deployment` asks for; an empty member does not filter.
struct DeploymentQuery {
  std::string realm = {};  // empty: the current realm
  std::string environment = {};
  std::string deployment_id = {};  // one deployment: only the environment filters it further
  std::string pipeline_name = {};
  std::string project_name = {};
  std::string status_key = {};  // a key of StatusAvailable
};

// Fetches one deployment (by ID) or the realm's deployments that `query` names, and prints them.
// Ends the run on failure (status 1) and on an empty list ("No resources found.", status 0).
ListingResult GetDeployment(Context& ctx, const DeploymentQuery& query, bool as_json);

// Prints deployments as a table or as JSON.
ListingResult formatAndPrintDeployments(Context& ctx, const Deployment& deployments, bool as_json);

}  // namespace lumetra::deployments
