/*
 * Works out which flags a command accepts and finds one by name or shorthand. Own flags come first
 * and the ancestors' persistent flags follow, nearest ancestor first, with one entry per name, so
 * a lookup can take the first match. The lists are built afresh on each call and hold non-owning
 * pointers into the commands' flag sets.
 */
#include "cli/flag_lookup.h"

namespace cli {
namespace {

bool Contains(const std::vector<const Flag*>& flags, const std::string& name) {
  for (const Flag* flag : flags) {
    if (flag->name == name) return true;
  }
  return false;
}

void AppendUnshadowed(std::vector<const Flag*>& flags, const FlagSet& set) {
  for (const auto& flag : set.all()) {
    if (!Contains(flags, flag->name)) flags.push_back(flag.get());
  }
}

}  // namespace

std::vector<const Flag*> OwnFlags(const Command& command) {
  std::vector<const Flag*> flags;
  AppendUnshadowed(flags, command.Flags());
  AppendUnshadowed(flags, command.PersistentFlags());
  return flags;
}

std::vector<const Flag*> InheritedFlags(const Command& command) {
  std::vector<const Flag*> own = OwnFlags(command);
  std::vector<const Flag*> inherited;
  for (const Command* ancestor = command.parent(); ancestor != nullptr;
       ancestor = ancestor->parent()) {
    for (const auto& flag : ancestor->PersistentFlags().all()) {
      if (!Contains(own, flag->name) && !Contains(inherited, flag->name)) {
        inherited.push_back(flag.get());
      }
    }
  }
  return inherited;
}

std::vector<const Flag*> AcceptedFlags(const Command& command) {
  std::vector<const Flag*> flags = OwnFlags(command);
  for (const Flag* flag : InheritedFlags(command)) flags.push_back(flag);
  return flags;
}

const Flag* FindFlag(const Command& command, std::string_view name) {
  for (const Flag* flag : AcceptedFlags(command)) {
    if (flag->name == name) return flag;
  }
  return nullptr;
}

const Flag* FindShorthandFlag(const Command& command, char shorthand) {
  // '\0' marks a flag without a shorthand and would match the first such flag.
  if (shorthand == '\0') return nullptr;
  for (const Flag* flag : AcceptedFlags(command)) {
    // Shadowing goes by name, so two accepted flags may share a letter; the nearer one wins
    // because own flags precede inherited ones.
    if (flag->shorthand == shorthand) return flag;
  }
  return nullptr;
}

}  // namespace cli
