/*
 * Declares the hidden `realm` subcommand, whose run passes the --output choice on to
 * realms::GetRealm.
 */
#include "commands/commands.h"
#include "realms/realm.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"realms"};

void Define(cli::Command& command, Context& ctx) {
  command.PersistentFlags().Bool("output", 'o', false, "return JSON instead of formatted data");
  // ctx is held by reference and used only when the command runs, so it must outlive the command
  // tree.
  command.Run([&ctx](const cli::Invocation& run) { realms::GetRealm(ctx, run.GetBool("output")); });
}

}  // namespace

void AddGetRealmCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "realm",
                  .short_help = "Get contents from realm",
                  .aliases = kAliases,
                  .hidden = true},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
