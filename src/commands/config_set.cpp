/*
 * Declares the `set` command, which collects a configuration file, two keys and an optional auth
 * ID and hands them to accounts::SetNewConfigFile. Define sets up the flags and their rules first,
 * and the handler reads the values from the invocation.
 */
#include "accounts/import.h"
#include "commands/commands.h"

namespace lumetra::commands {
namespace {

void Define(cli::Command& command, Context& ctx) {
  command.Long(
      "Set a new configuration file along with authentication parameters.\n"
      "\n"
      "For detailed instructions and examples, please refer to the documentation link below:\n"
      "\n"
      "https://docs.lumetra.io/documentation/platform/lumetractl/getting-started"
      "#download-the-configuration-file");
  cli::FlagSet& flags = command.Flags();
  flags.String("file", 'f', "", "the encrypted file with configuration");
  flags.String("auth-key", 'k', "", "the authentication key");
  flags.String("secret-key", 's', "", "the secret key");
  flags.String("auth-id", 'a', "", "auth ID for the configuration");
  command.MarkFlagFilename("file");
  // These three must be given. The auth ID is not marked, so it can reach the handler as an empty
  // string.
  command.MarkFlagRequired("file");
  command.MarkFlagRequired("auth-key");
  command.MarkFlagRequired("secret-key");
  command.Run([&ctx](const cli::Invocation& run) {
    // The secret key is passed before the authentication key, the reverse of the flag order above.
    // All the values come from GetString, so their types give no help against a swap.
    accounts::SetNewConfigFile(ctx, run.GetString("file"), run.GetString("secret-key"),
                               run.GetString("auth-key"), run.GetString("auth-id"));
  });
}

}  // namespace

void AddConfigSetCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "set", .short_help = "Set configuration to access a realm"},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
