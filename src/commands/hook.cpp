#include <ostream>

#include "commands/tree.h"
#include "config/migration.h"
#include "config/store.h"

namespace lumetra::commands {
namespace {

// `completion <shell>` prints a script meant to be sourced: nothing else may reach its output.
bool PrintsCompletionScript(const cli::Command& command) {
  const cli::Command* parent = command.parent();
  return parent != nullptr && parent->Name() == "completion" && parent->parent() != nullptr &&
         parent->parent()->parent() == nullptr;
}

void UpdateLayout(Context& ctx) {
  if (MaybeError error = config::UpdateConfigStructure(ctx)) {
    ctx.out << "Warning: Failed to update config structure: " << error->message() << "\n";
  }
}

}  // namespace

void RunStartupHook(Context& ctx, const cli::Invocation& run) {
  if (PrintsCompletionScript(run.command())) {
    // The migration's messages go to standard error so the generated script stays intact.
    Context quiet = ctx.WithOutput(ctx.err);
    UpdateLayout(quiet);
  } else {
    UpdateLayout(ctx);
  }
  config::LoadConfig(ctx);
}

}  // namespace lumetra::commands
