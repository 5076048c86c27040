#include <ostream>
#include <vector>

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

void UpdateLayout(Context& ctx, std::vector<config::Configuration>& accounts) {
  if (MaybeError error = config::UpdateConfigStructure(ctx, &accounts)) {
    ctx.out << "Warning: Failed to update config structure: " << error->message() << "\n";
  }
}

}  // namespace

void RunStartupHook(Context& ctx, const cli::Invocation& run) {
  // The account file is read once, here: the request layer checks the account loaded now.
  std::vector<config::Configuration> accounts;
  if (PrintsCompletionScript(run.command())) {
    // The migration's messages go to standard error so the generated script stays intact.
    Context quiet = ctx.WithOutput(ctx.err);
    UpdateLayout(quiet, accounts);
  } else {
    UpdateLayout(ctx, accounts);
  }
  config::LoadConfig(ctx, accounts);
}

}  // namespace lumetra::commands
