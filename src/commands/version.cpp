#include <ostream>

#include "commands/tree.h"

namespace lumetra::commands {

CommandPtr NewVersionCommand(Context& ctx) {
  auto version =
      std::make_unique<cli::Command>("version", "Show the current version of lumetractl");
  version->Run(
      [&ctx](const cli::Invocation&) { ctx.out << "lumetractl " << kProgramVersion << "\n"; });
  return version;
}

}  // namespace lumetra::commands
