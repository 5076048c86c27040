#include <ostream>

#include "commands/tree.h"

namespace lumetra::commands {
namespace {

// Writes a name left-aligned and filled with spaces to `width` (a longer name is kept whole).
void WritePadded(std::ostream& out, std::string_view name, std::size_t width) {
  out << name;
  for (std::size_t i = name.size(); i < width; ++i) out.put(' ');
}

void Define(cli::Command& info, Context& ctx) {
  info.Run([&ctx](const cli::Invocation& run) {
    const cli::Command* root = run.command().parent();
    ctx.out << "All commands available:\n\n";
    for (const cli::Subcommand* command : root->SortedChildren()) {
      WritePadded(ctx.out, command->Name(), 17);
      ctx.out << command->short_help() << "\n";
      for (const cli::Subcommand* sub : command->get()->SortedChildren()) {
        ctx.out << "    ";
        WritePadded(ctx.out, sub->Name(), 13);
        ctx.out << sub->short_help() << "\n";
      }
      ctx.out << "\n";
    }
  });
}

}  // namespace

void AddInfoCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "info", .short_help = "Show all commands available"},
                 [&ctx](cli::Command& info) { Define(info, ctx); });
}

}  // namespace lumetra::commands
