#include "commands/commands.h"
#include "update/update_version.h"

namespace lumetra::commands {

CommandPtr NewUpdateCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("update", "Update lumetractl to latest version");
  command->Run([&ctx](const cli::Invocation&) { update::UpdateVersion(ctx); });
  return command;
}

}  // namespace lumetra::commands
