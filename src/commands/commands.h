#pragma once

#include <memory>

#include "cli/command.h"
#include "util/context.h"

// One constructor per command; each declares the command (use line, aliases, helps, flags,
// rules) and its thin handler, which captures the run's context.
namespace lumetra::commands {

using CommandPtr = std::unique_ptr<cli::Command>;

CommandPtr NewConfigDeleteCommand(Context& ctx);
CommandPtr NewConfigGetCommand(Context& ctx);
CommandPtr NewConfigSetCommand(Context& ctx);
CommandPtr NewConfigUpdateContextCommand(Context& ctx);
CommandPtr NewConfigUseCommand(Context& ctx);
CommandPtr NewConfigViewCommand(Context& ctx);
CommandPtr NewCreateApiMgmtCredentialsCommand(Context& ctx);
CommandPtr NewCreateDeploymentCommand(Context& ctx);
CommandPtr NewCreatePipelineCommand(Context& ctx);
CommandPtr NewCreateProjectCommand(Context& ctx);
CommandPtr NewDeleteApiMgmtCredentialsCommand(Context& ctx);
CommandPtr NewDeleteDeploymentCommand(Context& ctx);
CommandPtr NewGetApiMgmtCredentialsCommand(Context& ctx);
CommandPtr NewGetApiMgmtUrlCommand(Context& ctx);
CommandPtr NewGetConfigCommand(Context& ctx);
CommandPtr NewGetDeploymentCommand(Context& ctx);
CommandPtr NewGetDeploymentHistoryCommand(Context& ctx);
CommandPtr NewGetLicenseCommand(Context& ctx);
CommandPtr NewGetMetricsCommand(Context& ctx);
CommandPtr NewGetPipelineCommand(Context& ctx);
CommandPtr NewGetProjectCommand(Context& ctx);
CommandPtr NewGetRealmCommand(Context& ctx);
CommandPtr NewGetUserPermissionsCommand(Context& ctx);
CommandPtr NewGetUsersCommand(Context& ctx);
CommandPtr NewSetDeploymentCommand(Context& ctx);
CommandPtr NewUpdateCommand(Context& ctx);

}  // namespace lumetra::commands
