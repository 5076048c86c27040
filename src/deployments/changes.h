#pragma once

#include <string>

#include "app/context.h"

namespace lumetra::deployments {

// Removes one deployment (empty realm: the current one). A failed request prints its message and
// ends the run with status 0.
void DeleteDeployment(Context& ctx, const std::string& realm, const std::string& environment,
                      const std::string& deployment_id);

// Reads the deployment, then asks the runtime to roll it back to its previous state. Failures
// print their message and end the run with status 1.
void RollbackDeployment(Context& ctx, const std::string& deployment_id,
                        const std::string& environment);

// Puts back the deployment recorded in a history entry. A failed request prints its message and
// ends the run with status 0.
void RestoreDeployment(Context& ctx, const std::string& history_id, const std::string& environment);

// The restore request body: {"deployHistoryId":"<id>"}.
std::string RestoreBody(const std::string& history_id);

}  // namespace lumetra::deployments
