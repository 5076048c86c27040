#include <ostream>

#include "commands/commands.h"
#include "config/accounts.h"

namespace lumetra::commands {

CommandPtr NewConfigUpdateContextCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>(
      "update-context", "Update available realms for the active configuration");
  command->Long("Update the list of available realms for the currently active configuration");
  command->Run([&ctx](const cli::Invocation&) {
    if (MaybeError error = config::UpdateContext(ctx)) {
      ctx.out << "Error: " << error->message() << "\n";
      return;
    }
    ctx.out << "Context updated successfully\n";
  });
  return command;
}

}  // namespace lumetra::commands
