/*
 * Declares the `api-mgmt-credentials` command that creates credentials. Both flags are required,
 * and the handler trims their values before calling apimgmt::CreateApiCredentials.
 */
#include "apimgmt/credentials.h"
#include "commands/commands.h"
#include "util/strings.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"amc"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("username", 'u', "", "username for api credentials (required)");
  flags.String("password", 'p', "", "password for api credentials (required)");
  command.MarkFlagRequired("username");
  command.MarkFlagRequired("password");
  command.Run([&ctx](const cli::Invocation& run) {
    // Surrounding space is dropped from both values, so " bob " is passed on as "bob". A password
    // cannot begin or end with a space when set through this command.
    apimgmt::CreateApiCredentials(ctx, util::TrimSpace(run.GetString("username")),
                                  util::TrimSpace(run.GetString("password")));
  });
}

}  // namespace

void AddCreateApiMgmtCredentialsCommand(cli::Command& parent, Context& ctx) {
  parent.Declare(
      {.use = "api-mgmt-credentials", .short_help = "Create api credentials", .aliases = kAliases},
      [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
