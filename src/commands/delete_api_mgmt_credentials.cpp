/*
 * Declares the `api-mgmt-credentials` command that deletes one credential, chosen by its required
 * username, through apimgmt::DeleteCredential.
 */
#include "apimgmt/credentials.h"
#include "commands/commands.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"amc"};

void Define(cli::Command& command, Context& ctx) {
  command.PersistentFlags().String("username", 'u', "", "username to be deleted (required)");
  command.MarkFlagRequired("username");
  command.Run([&ctx](const cli::Invocation& run) {
    // The username is passed on exactly as the flag holds it, without trimming or a confirmation
    // step.
    apimgmt::DeleteCredential(ctx, run.GetString("username"));
  });
}

}  // namespace

void AddDeleteApiMgmtCredentialsCommand(cli::Command& parent, Context& ctx) {
  parent.Declare(
      {.use = "api-mgmt-credentials", .short_help = "Delete credentials", .aliases = kAliases},
      [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
