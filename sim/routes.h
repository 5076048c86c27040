#pragma once

#include <string>
#include <vector>

#include "sim/dispatch.h"

namespace lumetra::sim {

struct RouteOptions {
  bool deprecate = false;  // the version check reports this client version as deprecated
};

// Every platform route the client calls, by family.
void AddPlatformRoutes(std::vector<Route>& routes, const RouteOptions& options);
void AddPipelineRoutes(std::vector<Route>& routes);
void AddDeploymentRoutes(std::vector<Route>& routes);
void AddReportRoutes(std::vector<Route>& routes);
void AddUserRoutes(std::vector<Route>& routes);

std::vector<Route> AllRoutes(const RouteOptions& options);

// The name of the runtime configuration (such as small-test) that the configurations route
// offers under `id` in the environment, or "" when it offers none.
std::string RuntimeConfigurationName(const Realm& realm, const std::string& id,
                                     const std::string& environment);

}  // namespace lumetra::sim
