#include <algorithm>
#include <cstdio>
#include <ostream>

#include "commands/tree.h"

namespace lumetra::commands {
namespace {

// The children of a command sorted by name, hidden ones included.
std::vector<const cli::Command*> SortedChildren(const cli::Command& command) {
  std::vector<const cli::Command*> children;
  for (const auto& child : command.children()) children.push_back(child.get());
  std::stable_sort(
      children.begin(), children.end(),
      [](const cli::Command* a, const cli::Command* b) { return a->Name() < b->Name(); });
  return children;
}

// A name left-aligned and filled with spaces to `width` (a longer name is kept whole).
std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

CommandPtr NewInfoCommand(Context& ctx) {
  auto info = std::make_unique<cli::Command>("info", "Show all commands available");
  info->Run([&ctx](const cli::Invocation& run) {
    const cli::Command* root = run.command().parent();
    ctx.out << "All commands available:\n\n";
    for (const cli::Command* command : SortedChildren(*root)) {
      ctx.out << PadRight(command->Name(), 17) << command->short_help() << "\n";
      for (const cli::Command* sub : SortedChildren(*command)) {
        ctx.out << "    " << PadRight(sub->Name(), 13) << sub->short_help() << "\n";
      }
      ctx.out << "\n";
    }
  });
  return info;
}

}  // namespace lumetra::commands
