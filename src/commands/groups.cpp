#include <ostream>

#include "commands/tree.h"

namespace lumetra::commands {

CommandPtr NewGroupCommand(Context& ctx, const char* name, const char* short_help) {
  auto group = std::make_unique<cli::Command>(name, short_help);
  // Words after the group name that name no resource are ignored.
  group->Run([&ctx](const cli::Invocation&) {
    ctx.out << "Resource not specified, see 'lumetractl [command] [resource] -h' for help and "
               "examples\n";
  });
  return group;
}

}  // namespace lumetra::commands
