#pragma once

#include <memory>

#include "app/context.h"
#include "cli/command.h"

// One function per command; each declares the command on its parent (use line, aliases, short
// help) with the definition that completes it when a run walks to it (long help, flags,
// rules and its thin handler, which captures the run's context).
namespace lumetra::commands {

using CommandPtr = std::unique_ptr<cli::Command>;

void AddConfigDeleteCommand(cli::Command& parent, Context& ctx);
void AddConfigGetCommand(cli::Command& parent, Context& ctx);
void AddConfigSetCommand(cli::Command& parent, Context& ctx);
void AddConfigUpdateContextCommand(cli::Command& parent, Context& ctx);
void AddConfigUseCommand(cli::Command& parent, Context& ctx);
void AddConfigViewCommand(cli::Command& parent, Context& ctx);
void AddCreateApiMgmtCredentialsCommand(cli::Command& parent, Context& ctx);
void AddCreateDeploymentCommand(cli::Command& parent, Context& ctx);
void AddCreatePipelineCommand(cli::Command& parent, Context& ctx);
void AddCreateProjectCommand(cli::Command& parent, Context& ctx);
void AddDeleteApiMgmtCredentialsCommand(cli::Command& parent, Context& ctx);
void AddDeleteDeploymentCommand(cli::Command& parent, Context& ctx);
void AddGetApiMgmtCredentialsCommand(cli::Command& parent, Context& ctx);
void AddGetApiMgmtUrlCommand(cli::Command& parent, Context& ctx);
void AddGetConfigCommand(cli::Command& parent, Context& ctx);
void AddGetDeploymentCommand(cli::Command& parent, Context& ctx);
void AddGetDeploymentHistoryCommand(cli::Command& parent, Context& ctx);
void AddGetLicenseCommand(cli::Command& parent, Context& ctx);
void AddGetMetricsCommand(cli::Command& parent, Context& ctx);
void AddGetPipelineCommand(cli::Command& parent, Context& ctx);
void AddGetProjectCommand(cli::Command& parent, Context& ctx);
void AddGetRealmCommand(cli::Command& parent, Context& ctx);
void AddGetUserPermissionsCommand(cli::Command& parent, Context& ctx);
void AddGetUsersCommand(cli::Command& parent, Context& ctx);
void AddSetDeploymentCommand(cli::Command& parent, Context& ctx);
void AddUpdateCommand(cli::Command& parent, Context& ctx);

}  // namespace lumetra::commands
