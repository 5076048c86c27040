#include "commands/tree.h"

#include "config/store.h"

namespace lumetra::commands {
namespace {

// Read only: completion never rewrites the account file.
std::vector<std::string> AuthIds(const Context& ctx) {
  std::vector<std::string> ids;
  for (const config::Configuration& account : config::ReadAccounts(ctx.config_dir)) {
    if (!account.auth_id.empty()) ids.push_back(account.auth_id);
  }
  return ids;
}

std::vector<std::string> ActiveAccountRealms(const Context& ctx) {
  std::vector<config::Configuration> accounts = config::ReadAccounts(ctx.config_dir);
  for (const config::Configuration& account : accounts) {
    if (account.active) return account.available_realms.value_or(std::vector<std::string>{});
  }
  if (!accounts.empty()) {
    return accounts.front().available_realms.value_or(std::vector<std::string>{});
  }
  return {};
}

// The values shell completion offers for the flags of `command`, registered as it is built.
void RegisterFlagCompletions(Context& ctx, cli::Command& command) {
  command.RegisterFlagCompletion("environment", [] {
    return std::vector<std::string>{"test", "prod"};
  });
  const std::string path = command.CommandPath();
  if (path == "lumetractl config use" || path == "lumetractl config get" ||
      path == "lumetractl config delete") {
    command.RegisterFlagCompletion("auth-id", [&ctx] { return AuthIds(ctx); });
    if (path == "lumetractl config use") {
      command.RegisterFlagCompletion("realm", [&ctx] { return ActiveAccountRealms(ctx); });
    }
  } else if (path == "lumetractl config set") {
    command.MarkFlagFilename("file");
  }
}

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

CommandPtr NewCommandTree(Context& ctx) {
  CommandPtr root = NewRootCommand(ctx);
  root->OnBuilt([&ctx](cli::Command& command) { RegisterFlagCompletions(ctx, command); });

  root->Declare({.use = "config", .short_help = "Configure lumetractl"},
                [&ctx](cli::Command& config) { DefineConfigGroup(config, ctx); });
  root->Declare({.use = "create", .short_help = "Command to create resources"},
                [&ctx](cli::Command& create) { DefineCreateGroup(create, ctx); });
  root->Declare({.use = "delete", .short_help = "Command to delete resources"},
                [&ctx](cli::Command& remove) { DefineDeleteGroup(remove, ctx); });
  root->Declare({.use = "get", .short_help = "Get all or a specific resource"},
                [&ctx](cli::Command& get) { DefineGetGroup(get, ctx); });
  AddInfoCommand(*root, ctx);
  root->Declare({.use = "set", .short_help = "Set a specific resource"},
                [&ctx](cli::Command& set) { DefineSetGroup(set, ctx); });
  AddUpdateCommand(*root, ctx);
  AddVersionCommand(*root, ctx);
  return root;
}

}  // namespace lumetra::commands
