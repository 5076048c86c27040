/*
 * Assembles the command tree by attaching the groups and the standalone commands to the root. Each
 * group is declared with its name and help text plus a lambda that fills it in later, first with
 * the shared fallback handler and then with its resource commands. Completion for environment
 * flags is added through one callback on the root instead of in each command.
 */
#include "commands/tree.h"

namespace lumetra::commands {
namespace {

// Every flag named "environment" takes one of the two environments of a realm.
void RegisterEnvironmentCompletion(cli::Command& command) {
  command.RegisterFlagCompletion("environment", [] {
    return std::vector<std::string>{"test", "prod"};
  });
}

// As in the other groups, DefineGroupCommand supplies the handler for a run that names no
// resource, and the Add functions declare the resources with this group as their parent.
void DefineConfigGroup(cli::Command& config, Context& ctx) {
  DefineGroupCommand(config, ctx);
  AddConfigDeleteCommand(config, ctx);
  AddConfigGetCommand(config, ctx);
  AddConfigSetCommand(config, ctx);
  AddConfigUpdateContextCommand(config, ctx);
  AddConfigUseCommand(config, ctx);
  AddConfigViewCommand(config, ctx);
}

void DefineCreateGroup(cli::Command& create, Context& ctx) {
  DefineGroupCommand(create, ctx);
  AddCreateApiMgmtCredentialsCommand(create, ctx);
  AddCreateDeploymentCommand(create, ctx);
  AddCreatePipelineCommand(create, ctx);
  AddCreateProjectCommand(create, ctx);
}

// The parameter is called `remove` because `delete` is a C++ keyword.
void DefineDeleteGroup(cli::Command& remove, Context& ctx) {
  DefineGroupCommand(remove, ctx);
  AddDeleteApiMgmtCredentialsCommand(remove, ctx);
  AddDeleteDeploymentCommand(remove, ctx);
}

void DefineGetGroup(cli::Command& get, Context& ctx) {
  DefineGroupCommand(get, ctx);
  AddGetApiMgmtCredentialsCommand(get, ctx);
  AddGetApiMgmtUrlCommand(get, ctx);
  AddGetConfigCommand(get, ctx);
  AddGetDeploymentCommand(get, ctx);
  AddGetDeploymentHistoryCommand(get, ctx);
  AddGetLicenseCommand(get, ctx);
  AddGetMetricsCommand(get, ctx);
  AddGetPipelineCommand(get, ctx);
  AddGetProjectCommand(get, ctx);
  AddGetRealmCommand(get, ctx);
  AddGetUserPermissionsCommand(get, ctx);
  AddGetUsersCommand(get, ctx);
}

void DefineSetGroup(cli::Command& set, Context& ctx) {
  DefineGroupCommand(set, ctx);
  AddSetDeploymentCommand(set, ctx);
}

}  // namespace

// The lambdas stored in the tree keep a reference to ctx, so ctx must outlive the returned root.
CommandPtr NewCommandTree(Context& ctx) {
  CommandPtr root = NewRootCommand(ctx);
  // Subcommands do not exist yet at this point, so their completion cannot be registered directly;
  // the callback does it as commands are built.
  root->OnBuilt(RegisterEnvironmentCompletion);

  root->Declare({.use = "config", .short_help = "Configure lumetractl"},
                [&ctx](cli::Command& config) { DefineConfigGroup(config, ctx); });
  root->Declare({.use = "create", .short_help = "Command to create resources"},
                [&ctx](cli::Command& create) { DefineCreateGroup(create, ctx); });
  root->Declare({.use = "delete", .short_help = "Command to delete resources"},
                [&ctx](cli::Command& remove) { DefineDeleteGroup(remove, ctx); });
  root->Declare({.use = "get", .short_help = "Get all or a specific resource"},
                [&ctx](cli::Command& get) { DefineGetGroup(get, ctx); });
  // `info` must sit directly under the root: it takes its own parent as the root and lists that
  // command's children.
  AddInfoCommand(*root, ctx);
  root->Declare({.use = "set", .short_help = "Set a specific resource"},
                [&ctx](cli::Command& set) { DefineSetGroup(set, ctx); });
  AddUpdateCommand(*root, ctx);
  AddVersionCommand(*root, ctx);
  return root;
}

}  // namespace lumetra::commands
