#pragma once

#include <string>

#include "app/context.h"

namespace lumetra::deployments {

// True when a poll shows the deployment running with all replicas: the label "Deployed" and an
// available-replicas text whose first two "/"-separated parts are equal. A text with fewer than
// two parts is not complete yet.
bool DeploymentComplete(const std::string& label, const std::string& available_replicas);

// Polls one deployment every 10 seconds, redrawing its table on a terminal, until it is
// deployed with all replicas, reports an error or 300 seconds have passed. Always ends the run.
[[noreturn]] void WaitForDeployment(Context& ctx, const std::string& realm,
                                    const std::string& environment,
                                    const std::string& deployment_id);

}  // namespace lumetra::deployments
