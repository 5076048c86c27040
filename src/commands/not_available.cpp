/*
 * Reports a command as unavailable on the error stream, then ends the run with 1.
 */
#include <ostream>

#include "commands/commands.h"
#include "util/run_ended.h"

namespace lumetra::commands {

void NotAvailableYet(Context& ctx, const cli::Command& command) {
  std::string path = command.CommandPath();
  // Drops the 11 characters of "lumetractl ", so `lumetractl get project` is reported as `get
  // project`.
  if (path.rfind("lumetractl ", 0) == 0) path.erase(0, 11);
  ctx.err << "lumetractl: " << path << " is not available yet\n";
  EndRun(1);
}

}  // namespace lumetra::commands
