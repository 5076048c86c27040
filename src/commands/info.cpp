#include <ostream>

#include "commands/tree.h"

namespace lumetra::commands {
namespace {

// Writes a name left-aligned and filled with spaces to `width` (a longer name is kept whole).
void WritePadded(std::ostream& out, const std::string& name, std::size_t width) {
  out << name;
  for (std::size_t i = name.size(); i < width; ++i) out.put(' ');
}

}  // namespace

CommandPtr NewInfoCommand(Context& ctx) {
  auto info = std::make_unique<cli::Command>("info", "Show all commands available");
  info->Run([&ctx](const cli::Invocation& run) {
    const cli::Command* root = run.command().parent();
    ctx.out << "All commands available:\n\n";
    for (const cli::Command* command : root->SortedChildren()) {
      WritePadded(ctx.out, command->Name(), 17);
      ctx.out << command->short_help() << "\n";
      for (const cli::Command* sub : command->SortedChildren()) {
        ctx.out << "    ";
        WritePadded(ctx.out, sub->Name(), 13);
        ctx.out << sub->short_help() << "\n";
      }
      ctx.out << "\n";
    }
  });
  return info;
}

}  // namespace lumetra::commands
