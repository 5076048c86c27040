#include <ostream>

#include "commands/tree.h"

namespace lumetra::commands {

void DefineGroupCommand(cli::Command& group, Context& ctx) {
  // Words after the group name that name no resource are ignored.
  group.Run([&ctx](const cli::Invocation&) {
    ctx.out << "Resource not specified, see 'lumetractl [command] [resource] -h' for help and "
               "examples\n";
  });
}

}  // namespace lumetra::commands
