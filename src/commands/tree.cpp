#include "commands/tree.h"

#include "config/store.h"

namespace lumetra::commands {
namespace {

using Values = std::function<std::vector<std::string>()>;

cli::Command* Child(cli::Command& parent, std::string_view name) {
  for (const auto& child : parent.children()) {
    if (child->Name() == name) return child.get();
  }
  return nullptr;
}

// Registers `values` for `flag` on every command of the tree that declares it.
void OfferEverywhere(cli::Command& command, std::string_view flag, const Values& values) {
  command.RegisterFlagCompletion(flag, values);
  for (const auto& child : command.children()) OfferEverywhere(*child, flag, values);
}

// The command at `path` below the root, or null.
cli::Command* Find(cli::Command& root, std::initializer_list<std::string_view> path) {
  cli::Command* command = &root;
  for (std::string_view name : path) {
    command = Child(*command, name);
    if (command == nullptr) return nullptr;
  }
  return command;
}

// Registers `values` for `flag` of the command at `path` below the root, when both exist.
void Offer(cli::Command& root, std::initializer_list<std::string_view> path, std::string_view flag,
           Values values) {
  if (cli::Command* command = Find(root, path)) {
    command->RegisterFlagCompletion(flag, std::move(values));
  }
}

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

void RegisterFlagCompletions(Context& ctx, cli::Command& root) {
  OfferEverywhere(root, "environment", [] { return std::vector<std::string>{"test", "prod"}; });
  Offer(root, {"get", "deployment"}, "status", [] {
    return std::vector<std::string>{"Deployed", "Error",    "Deleting",
                                    "Redeploy", "Starting", "Degraded"};
  });
  Values auth_ids = [&ctx] { return AuthIds(ctx); };
  Offer(root, {"config", "use"}, "auth-id", auth_ids);
  Offer(root, {"config", "get"}, "auth-id", auth_ids);
  Offer(root, {"config", "delete"}, "auth-id", auth_ids);
  Offer(root, {"config", "use"}, "realm", [&ctx] { return ActiveAccountRealms(ctx); });
  if (cli::Command* set = Find(root, {"config", "set"})) set->MarkFlagFilename("file");
}

}  // namespace

CommandPtr NewCommandTree(Context& ctx) {
  CommandPtr root = NewRootCommand(ctx);

  cli::Command* config = root->AddAndGet(NewGroupCommand(ctx, "config", "Configure lumetractl"));
  config->Add(NewConfigDeleteCommand(ctx));
  config->Add(NewConfigGetCommand(ctx));
  config->Add(NewConfigSetCommand(ctx));
  config->Add(NewConfigUpdateContextCommand(ctx));
  config->Add(NewConfigUseCommand(ctx));
  config->Add(NewConfigViewCommand(ctx));

  cli::Command* create =
      root->AddAndGet(NewGroupCommand(ctx, "create", "Command to create resources"));
  create->Add(NewCreateApiMgmtCredentialsCommand(ctx));
  create->Add(NewCreateDeploymentCommand(ctx));
  create->Add(NewCreatePipelineCommand(ctx));
  create->Add(NewCreateProjectCommand(ctx));

  cli::Command* remove =
      root->AddAndGet(NewGroupCommand(ctx, "delete", "Command to delete resources"));
  remove->Add(NewDeleteApiMgmtCredentialsCommand(ctx));
  remove->Add(NewDeleteDeploymentCommand(ctx));

  cli::Command* get =
      root->AddAndGet(NewGroupCommand(ctx, "get", "Get all or a specific resource"));
  get->Add(NewGetApiMgmtCredentialsCommand(ctx));
  get->Add(NewGetApiMgmtUrlCommand(ctx));
  get->Add(NewGetConfigCommand(ctx));
  get->Add(NewGetDeploymentCommand(ctx));
  get->Add(NewGetDeploymentHistoryCommand(ctx));
  get->Add(NewGetLicenseCommand(ctx));
  get->Add(NewGetMetricsCommand(ctx));
  get->Add(NewGetPipelineCommand(ctx));
  get->Add(NewGetProjectCommand(ctx));
  get->Add(NewGetRealmCommand(ctx));
  get->Add(NewGetUserPermissionsCommand(ctx));
  get->Add(NewGetUsersCommand(ctx));

  root->Add(NewInfoCommand(ctx));

  cli::Command* set = root->AddAndGet(NewGroupCommand(ctx, "set", "Set a specific resource"));
  set->Add(NewSetDeploymentCommand(ctx));

  root->Add(NewUpdateCommand(ctx));
  root->Add(NewVersionCommand(ctx));

  RegisterFlagCompletions(ctx, *root);
  return root;
}

}  // namespace lumetra::commands
