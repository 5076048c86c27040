/*
 * Declares the `update-context` command, which takes no flags of its own, calls
 * accounts::UpdateContext and prints the outcome to the context's output.
 */
#include <ostream>

#include "accounts/accounts.h"
#include "commands/commands.h"

namespace lumetra::commands {
namespace {

void Define(cli::Command& command, Context& ctx) {
  command.Long("Update the list of available realms for the currently active configuration");
  command.Run([&ctx](const cli::Invocation&) {
    // A set value means failure. The early return keeps the success line from following the error
    // text.
    if (MaybeError error = accounts::UpdateContext(ctx)) {
      ctx.out << "Error: " << error->message() << "\n";
      return;
    }
    ctx.out << "Context updated successfully\n";
  });
}

}  // namespace

void AddConfigUpdateContextCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "update-context",
                  .short_help = "Update available realms for the active configuration"},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
