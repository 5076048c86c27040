#include <ostream>

#include "commands/tree.h"

namespace lumetra::commands {
namespace {

// Appends a name left-aligned and filled with spaces to `width` (a longer name is kept whole).
void AppendPadded(std::string& text, std::string_view name, std::size_t width) {
  text += name;
  if (name.size() < width) text.append(width - name.size(), ' ');
}

void Define(cli::Command& info, Context& ctx) {
  info.Run([&ctx](const cli::Invocation& run) {
    const cli::Command* root = run.command().parent();
    // Written in one piece: the listing is long, and the stream's work per insertion is not.
    std::string text = "All commands available:\n\n";
    for (const cli::Subcommand* command : root->SortedChildren()) {
      AppendPadded(text, command->Name(), 17);
      text += command->short_help();
      text += '\n';
      for (const cli::Subcommand* sub : command->get()->SortedChildren()) {
        text += "    ";
        AppendPadded(text, sub->Name(), 13);
        text += sub->short_help();
        text += '\n';
      }
      text += '\n';
    }
    ctx.out << text;
  });
}

}  // namespace

void AddInfoCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "info", .short_help = "Show all commands available"},
                 [&ctx](cli::Command& info) { Define(info, ctx); });
}

}  // namespace lumetra::commands
